// The overlay over the view: the pixel cursor, and in the replay the step's segment with its pixel
// grid, the centres written so far, the ideal line and the line between the rounded ends.

import * as bridge from './bridge.js';
import { Side } from './bridge.js';
import { currentZoom } from './view.js';

const byId = (id) => document.getElementById(id);
const view = byId('View');
const overlay = byId('ReplayOverlay');

let mark = null;     // what the replay's step marks, or null
let cursor = null;   // the pixel the readout speaks of, {x, y}, or null

// A colour of the overlay, as both views name it (session/ViewRules.h), for the canvas.
export function css(name) {
  const { red, green, blue, alpha } = bridge.colour(name);
  return alpha === 255 ? `rgb(${red}, ${green}, ${blue})` : `rgba(${red}, ${green}, ${blue}, ${alpha / 255})`;
}

export function setMark(shown) {
  mark = shown ?? null;
}

export function setCursor(pixel) {
  cursor = pixel;
}

export function draw() {
  const ratio = window.devicePixelRatio || 1;
  const g = overlay.getContext('2d');
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.clearRect(0, 0, overlay.width, overlay.height);
  const viewRect = view.getBoundingClientRect();
  const overlayRect = overlay.getBoundingClientRect();
  const unit = (viewRect.width / Side) * ratio;
  const originX = (viewRect.left - overlayRect.left) * ratio;
  const originY = (viewRect.top - overlayRect.top) * ratio;
  const at = (x, y) => [originX + x * unit, originY + y * unit];
  const box = (x1, y1, x2, y2) => {
    const [left, top] = at(Math.min(x1, x2), Math.min(y1, y2));
    const [right, bottom] = at(Math.max(x1, x2) + 1, Math.max(y1, y2) + 1);
    return [left - 1, top - 1, right - left + 2, bottom - top + 2];
  };
  if (bridge.replayOpen() && mark) {
    const detailed = byId('GridShown').checked && currentZoom() >= bridge.gridZoom();
    if (detailed) drawGrid(g, { at, unit, originX, originY });
    g.setLineDash([4, 3]);
    g.strokeStyle = css('segment');
    g.lineWidth = 1;
    g.strokeRect(...box(mark.px, mark.py, mark.qx, mark.qy));
    g.setLineDash([]);
    if (detailed) drawLines(g, { at, unit, ratio });
    if (mark.written.length >= 2) {
      const n = mark.written.length;
      g.strokeStyle = css('pixel');
      g.lineWidth = 2;
      g.strokeRect(...box(mark.written[n - 2], mark.written[n - 1], mark.written[n - 2], mark.written[n - 1]));
    }
  }
  if (cursor) {
    g.strokeStyle = css('hovered');
    g.lineWidth = Math.max(1, Math.round(ratio));
    g.setLineDash([3, 2]);
    g.strokeRect(...box(cursor.x, cursor.y, cursor.x, cursor.y));
    g.setLineDash([]);
  }
}

// The pixel grid over the part of the raster in sight.
function drawGrid(g, { at, unit, originX, originY }) {
  g.strokeStyle = css('grid');
  g.lineWidth = 1;
  const first = { x: Math.max(0, Math.floor(-originX / unit)), y: Math.max(0, Math.floor(-originY / unit)) };
  const last = { x: Math.min(Side, Math.ceil((overlay.width - originX) / unit)), y: Math.min(Side, Math.ceil((overlay.height - originY) / unit)) };
  g.beginPath();
  for (let x = first.x; x <= last.x; ++x) {
    const [px] = at(x, 0);
    g.moveTo(Math.round(px) + 0.5, at(0, first.y)[1]);
    g.lineTo(Math.round(px) + 0.5, at(0, last.y)[1]);
  }
  for (let y = first.y; y <= last.y; ++y) {
    const [, py] = at(0, y);
    g.moveTo(at(first.x, 0)[0], Math.round(py) + 0.5);
    g.lineTo(at(last.x, 0)[0], Math.round(py) + 0.5);
  }
  g.stroke();
}

// The centres written so far, the ideal line with its unrounded ends, and the line between the
// rounded ends.
function drawLines(g, { at, unit, ratio }) {
  const radius = Math.max(1.5, unit / 10);
  g.fillStyle = css('centre');
  for (let i = 0; i + 1 < mark.written.length; i += 2) {
    const [cx, cy] = at(mark.written[i] + 0.5, mark.written[i + 1] + 0.5);
    g.beginPath();
    g.arc(cx, cy, radius, 0, 2 * Math.PI);
    g.fill();
  }
  if (mark.idealPx !== undefined) {
    const p = at(mark.idealPx, mark.idealPy), q = at(mark.idealQx, mark.idealQy);
    g.strokeStyle = css('segment');
    g.lineWidth = 2 * ratio;
    g.beginPath();
    g.moveTo(...p);
    g.lineTo(...q);
    g.stroke();
    g.lineWidth = 1.5 * ratio;
    for (const [x, y] of [p, q]) {
      g.beginPath();
      g.arc(x, y, radius + 1, 0, 2 * Math.PI);
      g.stroke();
    }
  }
  // The line the decision value measures against, between the centres of the rounded end
  // pixels: dashed over the ideal one, so that where the two meet both still show.
  if (mark.walked) {
    g.strokeStyle = css('roundedLine');
    g.lineWidth = 2 * ratio;
    g.lineCap = 'butt';
    g.setLineDash([3 * ratio, 2 * ratio]);
    g.beginPath();
    g.moveTo(...at(mark.px + 0.5, mark.py + 0.5));
    g.lineTo(...at(mark.qx + 0.5, mark.qy + 0.5));
    g.stroke();
    g.setLineDash([]);
  }
}

export function wire() {
  // The legend's samples in the lines' colours.
  byId('IdealLineSample').setAttribute('stroke', css('segment'));
  byId('RoundedLineSample').setAttribute('stroke', css('roundedLine'));
  byId('GridZoomText').textContent = String(bridge.gridZoom());
  byId('GridShown').addEventListener('change', draw);
}
