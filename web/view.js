// The view: the raster's pixels on the canvas, the zoom in whole device pixels per raster pixel,
// and where on the page a raster pixel is.

import * as bridge from './bridge.js';
import { Side } from './bridge.js';

const byId = (id) => document.getElementById(id);
const view = byId('View');
const scroll = byId('ViewScroll');
const clip = byId('ViewClip');
const overlay = byId('ReplayOverlay');
const context = view.getContext('2d', { alpha: false });

let zoom = 1;
let changed = () => {};

// What to do when the view's zoom, scroll or size changes: the overlay is drawn again.
export function onViewChange(callback) {
  changed = callback;
}

// Puts the pixels written since the last paint on the canvas.
export function paint() {
  const box = bridge.takeChanged();
  if (box.width === 0 || box.height === 0) return;
  context.putImageData(new ImageData(bridge.rgba(), Side, Side), 0, 0, box.x, box.y, box.width, box.height);
}

const ratio = () => window.devicePixelRatio || 1;

export const currentZoom = () => zoom;

// The room the view has for the picture, in device pixels: its box of 500 CSS pixels a side.
function room() {
  const side = Math.floor(500 * ratio());
  return { width: side, height: side };
}

// Zoom 1 shows each raster pixel as the largest whole block of device pixels, no larger than the
// screen's scale, with which the whole picture fits the room: 1 at 125 % and 150 %, 2 at 200 %.
function actualPixelsBlock() {
  const { width, height } = room();
  return bridge.actualPixelsBlock(ratio(), width, height);
}

function devicePixelsPerPixel() {
  return zoom === 1 ? actualPixelsBlock() : zoom;
}

// Zooms `steps` steps in (or out, below 0), or to actual pixels with steps of 0, about a point of
// the scrolled area (its middle unless given).
export function zoomBy(steps, about) {
  // The desktop's step: by whole device pixels, past every zoom no larger than actual pixels.
  setZoom(steps === 0 ? 1 : bridge.zoomedBy(zoom, actualPixelsBlock(), steps), about);
}

function setZoom(z, about) {
  const old = cssPerPixel();
  const focus = about ?? { x: scroll.scrollLeft + scroll.clientWidth / 2, y: scroll.scrollTop + scroll.clientHeight / 2 };
  const rasterX = focus.x / old, rasterY = focus.y / old;
  zoom = z;
  view.dataset.zoom = String(zoom);
  layout();
  const now = cssPerPixel();
  scroll.scrollLeft = rasterX * now - (focus.x - scroll.scrollLeft);
  scroll.scrollTop = rasterY * now - (focus.y - scroll.scrollTop);
  changed();
}

function cssPerPixel() {
  return devicePixelsPerPixel() / ratio();
}

// The clip holds the raster from its column and row 1, so its last column and row are out of
// sight, as in the desktop's view; the canvas lands on whole device pixels.
export function layout() {
  const unit = cssPerPixel();
  clip.style.width = clip.style.height = `${Side * unit}px`;
  view.style.width = view.style.height = `${Side * unit}px`;
  view.style.left = view.style.top = `${unit}px`;
  const rect = clip.getBoundingClientRect();
  const dx = (Math.round(rect.left * ratio()) - rect.left * ratio()) / ratio();
  const dy = (Math.round(rect.top * ratio()) - rect.top * ratio()) / ratio();
  view.style.transform = `translate(${dx}px, ${dy}px)`;
  const visible = Math.min(Side * unit, 500);
  scroll.style.width = scroll.style.height = `${Math.max(visible, 1)}px`;
  overlay.style.width = `${scroll.clientWidth}px`;
  overlay.style.height = `${scroll.clientHeight}px`;
  overlay.width = Math.round(scroll.clientWidth * ratio());
  overlay.height = Math.round(scroll.clientHeight * ratio());
}

// The raster pixel at the middle of the scrolled area.
export function centre() {
  const unit = cssPerPixel();
  const at = (scrolled, room) => Math.min(Math.max(Math.floor((scrolled + room / 2) / unit) - 1, 0), Side - 1);
  return { x: at(scroll.scrollLeft, scroll.clientWidth), y: at(scroll.scrollTop, scroll.clientHeight) };
}

// Shows zoom `z` with raster pixel `middle` (if given) at the middle of the scrolled area.
export function showAt(z, middle) {
  setZoom(z);
  if (!middle) return;
  const unit = cssPerPixel();
  scroll.scrollLeft = (middle.x + 1.5) * unit - scroll.clientWidth / 2;
  scroll.scrollTop = (middle.y + 1.5) * unit - scroll.clientHeight / 2;
  changed();
}

// The raster pixel under a point of the page.
export function pixelAt(clientX, clientY) {
  const rect = view.getBoundingClientRect();
  const unit = rect.width / Side;
  return { x: Math.floor((clientX - rect.left) / unit), y: Math.floor((clientY - rect.top) / unit) };
}

// Scrolls raster pixel (x, y) into sight.
export function keepInSight(x, y) {
  const unit = cssPerPixel();
  const left = x * unit + unit, top = y * unit + unit;
  if (left < scroll.scrollLeft) scroll.scrollLeft = left;
  else if (left + unit > scroll.scrollLeft + scroll.clientWidth) scroll.scrollLeft = left + unit - scroll.clientWidth;
  if (top < scroll.scrollTop) scroll.scrollTop = top;
  else if (top + unit > scroll.scrollTop + scroll.clientHeight) scroll.scrollTop = top + unit - scroll.clientHeight;
}

// Where the replay's step is out of sight, pans the view to put raster pixel (x, y) in its middle.
export function showRasterPoint(x, y) {
  const unit = cssPerPixel();
  const left = x * unit + unit, top = y * unit + unit;
  const inSight = (start, size, shown) => start >= shown && start + unit <= shown + size;
  if (inSight(left, scroll.clientWidth, scroll.scrollLeft) && inSight(top, scroll.clientHeight, scroll.scrollTop)) return;
  scroll.scrollLeft = left + unit / 2 - scroll.clientWidth / 2;
  scroll.scrollTop = top + unit / 2 - scroll.clientHeight / 2;
}

export function wire() {
  byId('ZoomIn').addEventListener('click', () => zoomBy(1));
  byId('ZoomOut').addEventListener('click', () => zoomBy(-1));
  byId('ActualPixels').addEventListener('click', () => zoomBy(0));
  // Ctrl + wheel over the view zooms it, about the pixel under the mouse, and not the page.
  scroll.addEventListener('wheel', (event) => {
    if (!event.ctrlKey || event.deltaY === 0) return;
    event.preventDefault();
    const rect = scroll.getBoundingClientRect();
    zoomBy(event.deltaY < 0 ? 1 : -1, { x: event.clientX - rect.left + scroll.scrollLeft, y: event.clientY - rect.top + scroll.scrollTop });
  }, { passive: false });
  scroll.addEventListener('scroll', () => changed());
  const relaid = () => { layout(); changed(); };
  window.addEventListener('resize', relaid);
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener?.('change', relaid);
}
