//# allFunctionsCalledOnLoad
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
// The scroll box's margin that puts the picture on whole device pixels (layout()).
const margin = { x: 0, y: 0 };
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

// The box the view is laid out in: its content box is the room the view has.
const roomBox = () => byId('ViewRoom') ?? scroll.parentElement;

const px = (value) => parseFloat(value) || 0;

// The room the view has for the picture, in CSS pixels: the content box of its container, less
// the scroll box's borders, measured with the scroll box taking no room. A side the container
// takes from what it holds (a height left to its content) is as long as the other side.
function roomCss() {
  const box = roomBox();
  const { width: savedWidth, height: savedHeight } = scroll.style;
  scroll.style.width = scroll.style.height = '0px';
  const rect = box.getBoundingClientRect();
  const style = getComputedStyle(box);
  const border = getComputedStyle(scroll);
  const width = rect.width - px(style.borderLeftWidth) - px(style.borderRightWidth) -
    px(style.paddingLeft) - px(style.paddingRight);
  const height = rect.height - px(style.borderTopWidth) - px(style.borderBottomWidth) -
    px(style.paddingTop) - px(style.paddingBottom);
  const framesX = px(border.borderLeftWidth) + px(border.borderRightWidth);
  const framesY = px(border.borderTopWidth) + px(border.borderBottomWidth);
  scroll.style.width = savedWidth;
  scroll.style.height = savedHeight;
  const across = Math.max(width - framesX - margin.x, 1);
  const down = height - framesY - margin.y >= 1 ? height - framesY - margin.y : across;
  return { width: across, height: down };
}

// The same room in whole device pixels.
function room() {
  const { width, height } = roomCss();
  return { width: Math.floor(width * ratio() + 1e-6), height: Math.floor(height * ratio() + 1e-6) };
}

// Zoom 1 shows each raster pixel as the largest whole block of device pixels, no larger than the
// screen's scale, with which the whole picture fits the room: 1 at 125 % to 175 %, 2 at 200 % where
// 1000 device pixels fit.
function actualPixelsBlock() {
  const { width, height } = room();
  return bridge.actualPixelsBlock(ratio(), width, height);
}

// How many device pixels a side each raster pixel takes at the current zoom.
export function devicePixelsPerPixel() {
  return zoom === 1 ? actualPixelsBlock() : zoom;
}

// How many device pixels a side each raster pixel would take `steps` zoom steps from here.
export function devicePixelsAfter(steps) {
  const block = actualPixelsBlock();
  const z = bridge.zoomedBy(zoom, block, steps);
  return z === 1 ? block : z;
}

// Where a point of the page is in the scrolled area, in CSS pixels from its top left corner.
export function scrolledPoint(clientX, clientY) {
  const rect = scroll.getBoundingClientRect();
  return { x: clientX - rect.left - scroll.clientLeft + scroll.scrollLeft, y: clientY - rect.top - scroll.clientTop + scroll.scrollTop };
}

// Pans the view by (dx, dy) CSS pixels, as the scroll bars would.
export function panBy(dx, dy) {
  scrollTo(scroll.scrollLeft + dx, scroll.scrollTop + dy);
}

// Scrolls to (left, top), rounded as layout() places the scroll box: to whole CSS pixels where
// they are whole device pixels, else to whole device pixels, so that the pixels stay whole.
function scrollTo(left, top) {
  const grid = Number.isInteger(ratio()) ? 1 : 1 / ratio();
  scroll.scrollLeft = Math.round(left / grid) * grid;
  scroll.scrollTop = Math.round(top / grid) * grid;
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
  scrollTo(rasterX * now - (focus.x - scroll.scrollLeft), rasterY * now - (focus.y - scroll.scrollTop));
  changed();
}

function cssPerPixel() {
  return devicePixelsPerPixel() / ratio();
}

// The clip holds the raster from its column and row 1, so its last column and row are out of
// sight, as in the desktop's view; the canvas lands on whole device pixels. CSS lengths are whole
// 64ths of a pixel, which a device pixel at 1.25, 1.5 or 1.75 is not: the canvas is scaled and
// moved by a transform there, which is exact, and the clip is the 64th larger.
export function layout() {
  const unit = cssPerPixel();
  const side = Math.ceil(Side * unit * 64 - 1e-6) / 64;
  clip.style.width = clip.style.height = `${side}px`;
  if (side === Side * unit) {
    view.style.width = view.style.height = `${side}px`;
    view.style.left = view.style.top = `${unit}px`;
    view.style.transform = '';
  } else {
    view.style.width = view.style.height = `${Side}px`;
    view.style.left = view.style.top = '0px';
    view.style.transformOrigin = '0 0';
    view.style.transform = `translate(${unit}px, ${unit}px) scale(${unit})`;
  }
  // The scroll box is moved down and right by a margin, the overlay with it, so that what it
  // scrolls starts on a whole CSS pixel that is a whole number of device pixels (2 CSS pixels at
  // 1.5, 4 at 1.25 and 1.75, 8 at 2.625). A box is laid out in 64ths of a CSS pixel and put on the
  // screen rounded to whole device pixels: laid out on whole ones, nothing is rounded, each device
  // pixel shows one raster pixel, the clip's edges fall between them, and a click's point, which
  // the browser gives in whole CSS pixels, falls in the pixel it is on.
  scroll.style.marginLeft = scroll.style.marginTop = '0px';
  const rect = clip.getBoundingClientRect();
  const left = rect.left + scroll.scrollLeft, top = rect.top + scroll.scrollTop;
  const grid = [1, 2, 4, 8, 16, 32, 64].find((n) => Number.isInteger(n * ratio())) ?? 1;
  margin.x = Math.ceil(left / grid - 1e-6) * grid - left;
  margin.y = Math.ceil(top / grid - 1e-6) * grid - top;
  scroll.style.marginLeft = `${margin.x}px`;
  scroll.style.marginTop = `${margin.y}px`;
  const frame = getComputedStyle(scroll);
  overlay.style.left = `${margin.x + px(frame.borderLeftWidth)}px`;
  overlay.style.top = `${margin.y + px(frame.borderTopWidth)}px`;
  const { width, height } = roomCss();
  scroll.style.width = `${Math.max(Math.min(side, width), 1)}px`;
  scroll.style.height = `${Math.max(Math.min(side, height), 1)}px`;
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

// The point of the raster under a point of the page, in raster pixels (not rounded).
export function rasterPointAt(clientX, clientY) {
  const rect = view.getBoundingClientRect();
  const unit = rect.width / Side;
  return { x: (clientX - rect.left) / unit, y: (clientY - rect.top) / unit };
}

// Pans the view so that raster point `point` is under the point of the page (clientX, clientY),
// as near as the scroll bars go.
export function placeUnder(point, clientX, clientY) {
  const rect = view.getBoundingClientRect();
  const unit = rect.width / Side;
  panBy(rect.left + point.x * unit - clientX, rect.top + point.y * unit - clientY);
}

// Scrolls raster pixel (x, y) into sight.
export function keepInSight(x, y) {
  const unit = cssPerPixel();
  const left = x * unit + unit, top = y * unit + unit;
  let { scrollLeft, scrollTop } = scroll;
  if (left < scrollLeft) scrollLeft = left;
  else if (left + unit > scrollLeft + scroll.clientWidth) scrollLeft = left + unit - scroll.clientWidth;
  if (top < scrollTop) scrollTop = top;
  else if (top + unit > scrollTop + scroll.clientHeight) scrollTop = top + unit - scroll.clientHeight;
  if (scrollLeft !== scroll.scrollLeft || scrollTop !== scroll.scrollTop) scrollTo(scrollLeft, scrollTop);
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
    zoomBy(event.deltaY < 0 ? 1 : -1, scrolledPoint(event.clientX, event.clientY));
  }, { passive: false });
  scroll.addEventListener('scroll', () => changed());
  // The room and the screen's scale decide the zoom 1 block: laid out again when either changes.
  const relaid = () => { layout(); changed(); };
  window.addEventListener('resize', relaid);
  watchRatio(relaid);
  // A change of the room's size is laid out in the next frame, not in the observer's own call,
  // where changing the observed box's height would be a loop the browser reports.
  let last = '';
  new ResizeObserver(() => {
    const now = JSON.stringify(roomCss());
    if (now === last) return;
    last = now;
    requestAnimationFrame(relaid);
  }).observe(roomBox());
}

// Calls `callback` whenever the device pixel ratio changes (a zoom of the browser, a window moved
// to another screen): each query matches one ratio, so a new one is asked after each change.
function watchRatio(callback) {
  const query = matchMedia(`(resolution: ${ratio()}dppx)`);
  query.addEventListener('change', () => {
    watchRatio(callback);
    callback();
  }, { once: true });
}
