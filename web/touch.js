//# allFunctionsCalledOnLoad
// Touch on the view: a tap chooses a pixel, with a loupe that shows the pixels round the finger
// magnified and marks the one that will be chosen; a finger moved before it lifts moves the loupe.
// Two fingers pinch to zoom, in the view's whole steps, about the point between them, and pan the
// view as they move. The page itself neither scrolls nor zooms under the fingers.
//
// A one-finger drag can be handed to another module: onDrag(handler) registers it (see there).

import { Side } from './bridge.js';
import * as overlay from './overlay.js';
import * as view from './view.js';
import * as readout from './readout.js';

const byId = (id) => document.getElementById(id);
const scroll = byId('ViewScroll');
const canvas = byId('View');
const loupe = byId('Loupe');

// Raster pixels a side that the loupe shows, and CSS pixels a side each takes there.
export const LoupePixels = 11;
const LoupeScale = 11;
// CSS pixels a finger may move and still tap; past them it drags.
export const DragThreshold = 10;
// CSS pixels between the finger and the loupe's near edge.
const LoupeGap = 48;

const touches = new Map();   // pointer id -> {x, y}, the fingers on the view
let press = null;            // one finger: {id, startX, startY, pixel, dragging, drag}
let pinch = null;            // two fingers: {distance, mid}
let dragHandler = null;

// Hands a one-finger drag to `handler` once the finger has moved past the tap's threshold:
// handler({x, y, pixel}) is called with where the finger went down and returns either null (the
// finger goes on moving the loupe) or {move(event), end(event)}, called as the drag goes on and
// when it ends; `end` is called with null when the drag is cancelled (a second finger, the
// browser taking the pointer). Null unregisters.
export function onDrag(handler) {
  dragHandler = handler;
}

const isTouch = (event) => event.pointerType === 'touch' || event.pointerType === 'pen';

function midpoint() {
  const [a, b] = [...touches.values()];
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, distance: Math.hypot(a.x - b.x, a.y - b.y) };
}

// The raster pixel under the finger, kept inside the raster.
function pixelUnder(x, y) {
  const pixel = view.pixelAt(x, y);
  return { x: Math.min(Math.max(pixel.x, 0), Side - 1), y: Math.min(Math.max(pixel.y, 0), Side - 1) };
}

// Shows the loupe over the pixels round `pixel`, above the finger at (x, y), or below it where
// there is no room above, and marks the pixel on the view's overlay.
function showLoupe(pixel, x, y) {
  const ratio = window.devicePixelRatio || 1;
  const side = LoupePixels * LoupeScale;
  const block = Math.max(1, Math.round(LoupeScale * ratio));
  loupe.width = loupe.height = LoupePixels * block;
  loupe.style.width = loupe.style.height = `${(LoupePixels * block) / ratio}px`;
  const g = loupe.getContext('2d', { alpha: false });
  g.imageSmoothingEnabled = false;
  g.fillStyle = '#fff';
  g.fillRect(0, 0, loupe.width, loupe.height);
  const half = (LoupePixels - 1) / 2;
  g.drawImage(canvas, pixel.x - half, pixel.y - half, LoupePixels, LoupePixels, 0, 0, loupe.width, loupe.height);
  // The pixel that a lift chooses, framed in black and white so that it shows on any colour.
  const at = half * block;
  g.lineWidth = Math.max(1, Math.round(ratio));
  g.strokeStyle = '#000';
  g.strokeRect(at - g.lineWidth / 2, at - g.lineWidth / 2, block + g.lineWidth, block + g.lineWidth);
  g.strokeStyle = '#fff';
  g.strokeRect(at - 1.5 * g.lineWidth, at - 1.5 * g.lineWidth, block + 3 * g.lineWidth, block + 3 * g.lineWidth);
  loupe.dataset.x = String(pixel.x);
  loupe.dataset.y = String(pixel.y);
  const width = document.documentElement.clientWidth;
  const left = Math.min(Math.max(x - side / 2, 4), width - side - 4);
  const top = y - LoupeGap - side >= 4 ? y - LoupeGap - side : y + LoupeGap;
  loupe.style.left = `${left}px`;
  loupe.style.top = `${top}px`;
  loupe.hidden = false;
  overlay.setCursor(pixel);
  overlay.draw();
}

function hideLoupe() {
  loupe.hidden = true;
}

// A press that ends without choosing: the overlay's cursor goes back to the chosen pixel.
function cancelPress() {
  if (!press) return;
  press.drag?.end(null);
  press = null;
  hideLoupe();
  overlay.setCursor(readout.chosenPixel());
  overlay.draw();
}

function down(event) {
  if (!isTouch(event)) return;
  event.preventDefault();
  scroll.setPointerCapture?.(event.pointerId);
  touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
  if (touches.size === 1) {
    const pixel = pixelUnder(event.clientX, event.clientY);
    press = { id: event.pointerId, startX: event.clientX, startY: event.clientY, pixel, dragging: false, drag: null };
    showLoupe(pixel, event.clientX, event.clientY);
  } else if (touches.size === 2) {
    cancelPress();
    const { x, y, distance } = midpoint();
    pinch = { distance, anchor: view.rasterPointAt(x, y), scale: view.devicePixelsPerPixel() };
  }
}

function move(event) {
  if (!touches.has(event.pointerId)) return;
  event.preventDefault();
  touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
  if (pinch && touches.size === 2) {
    pinchMoved();
  } else if (press && press.id === event.pointerId) {
    const far = Math.hypot(event.clientX - press.startX, event.clientY - press.startY) > DragThreshold;
    if (far && !press.dragging) {
      press.dragging = true;
      press.drag = dragHandler?.({ x: press.startX, y: press.startY, pixel: press.pixel }) ?? null;
      if (press.drag) hideLoupe();
    }
    if (press.drag) {
      press.drag.move(event);
    } else {
      press.pixel = pixelUnder(event.clientX, event.clientY);
      showLoupe(press.pixel, event.clientX, event.clientY);
    }
  }
}

// The fingers' spread against where the pinch began, in steps of the view's zoom: a step is taken
// once the spread passes halfway (geometrically) to the next step's size. The raster point that was
// between the fingers when they went down stays between them, so moving both pans the view.
function pinchMoved() {
  const { x, y, distance } = midpoint();
  const wanted = pinch.scale * (distance / Math.max(pinch.distance, 1));
  for (let i = 0; i < 64; ++i) {
    const now = view.devicePixelsPerPixel();
    const larger = view.devicePixelsAfter(1);
    const smaller = view.devicePixelsAfter(-1);
    if (larger > now && wanted > Math.sqrt(now * larger)) view.zoomBy(1);
    else if (smaller < now && wanted < Math.sqrt(now * smaller)) view.zoomBy(-1);
    else break;
  }
  view.placeUnder(pinch.anchor, x, y);
}

function up(event) {
  if (!touches.has(event.pointerId)) return;
  event.preventDefault();
  touches.delete(event.pointerId);
  if (pinch) {
    // The pinch ends with its last finger; a finger left on the view chooses nothing.
    if (touches.size === 0) pinch = null;
    return;
  }
  if (!press || press.id !== event.pointerId) return;
  if (event.type === 'pointercancel') {
    cancelPress();
    return;
  }
  const { drag, pixel } = press;
  press = null;
  hideLoupe();
  if (drag) {
    drag.end(event);
    overlay.setCursor(readout.chosenPixel());
    overlay.draw();
    return;
  }
  canvas.focus({ preventScroll: true });
  readout.choosePixel(pixel);
}

export function wire() {
  scroll.addEventListener('pointerdown', down);
  scroll.addEventListener('pointermove', move);
  scroll.addEventListener('pointerup', up);
  scroll.addEventListener('pointercancel', up);
  // No mouse events and no click after a touch: the pointer events above have answered it.
  for (const type of ['touchstart', 'touchmove', 'touchend']) {
    scroll.addEventListener(type, (event) => event.preventDefault(), { passive: false });
  }
}
