//# allFunctionsCalledOnLoad
// The overlay over the view: the pixel cursor, and in the replay the step's segment with its pixel
// grid, the centres written so far, the ideal line and the line between the rounded ends.

import * as bridge from './bridge.js';
import { Side } from './bridge.js';
import { currentZoom } from './view.js';

const byId = (id) => document.getElementById(id);
const view = byId('View');
const overlay = byId('ReplayOverlay');

let cursor = null;   // the pixel the readout speaks of, {x, y}, or null

// A colour of the overlay, as both views name it (session/ViewRules.h), for the canvas.
export function css(name) {
  const { red, green, blue, alpha } = bridge.colour(name);
  return alpha === 255 ? `rgb(${red}, ${green}, ${blue})` : `rgba(${red}, ${green}, ${blue}, ${alpha / 255})`;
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
  // The rectangle one device pixel outside the raster points from (x1, y1) to (x2, y2).
  const around = ([x1, y1, x2, y2]) => {
    const [left, top] = at(x1, y1);
    const [right, bottom] = at(x2, y2);
    return [left - 1, top - 1, right - left + 2, bottom - top + 2];
  };
  if (bridge.replayOpen()) {
    const marks = bridge.replayMarks(-1, -1);
    const detailed = byId('GridShown').checked && bridge.gridDrawnAt(currentZoom());
    if (detailed && marks.length > 0) drawGrid(g, { at, unit, originX, originY });
    for (const shape of marks) {
      if (shape.withGrid && !detailed) continue;
      stroke(g, shape, { at, around, unit, ratio });
    }
  }
  if (cursor) {
    g.strokeStyle = css('hovered');
    g.lineWidth = Math.max(1, Math.round(ratio));
    g.setLineDash([3, 2]);
    g.strokeRect(...around([cursor.x, cursor.y, cursor.x + 1, cursor.y + 1]));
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

// One shape of the step's marks, its raster points mapped to the canvas, stroked as its role is.
function stroke(g, { role, points }, { at, around, unit, ratio }) {
  const radius = Math.max(1.5, unit / 10);
  const mapped = [];
  for (let i = 0; i + 1 < points.length; i += 2) mapped.push(at(points[i], points[i + 1]));
  const dots = (colour) => {
    g.fillStyle = colour;
    for (const [cx, cy] of mapped) {
      g.beginPath();
      g.arc(cx, cy, radius, 0, 2 * Math.PI);
      g.fill();
    }
  };
  const line = (colour, dash) => {
    g.strokeStyle = colour;
    g.lineWidth = 2 * ratio;
    g.lineCap = 'butt';
    g.setLineDash(dash);
    g.beginPath();
    g.moveTo(...mapped[0]);
    g.lineTo(...mapped[1]);
    g.stroke();
    g.setLineDash([]);
  };
  // The ideal line with a ring at each unrounded end.
  const ideal = (colour) => {
    line(colour, []);
    g.lineWidth = 1.5 * ratio;
    for (const [x, y] of mapped) {
      g.beginPath();
      g.arc(x, y, radius + 1, 0, 2 * Math.PI);
      g.stroke();
    }
  };
  switch (role) {
    case 'segmentBox':
      g.setLineDash([4, 3]);
      g.strokeStyle = css('segment');
      g.lineWidth = 1;
      g.strokeRect(...around(points));
      g.setLineDash([]);
      break;
    case 'currentPixel':
      g.strokeStyle = css('pixel');
      g.lineWidth = 2;
      g.strokeRect(...around(points));
      break;
    case 'pixelCentres':
      dots(css('centre'));
      break;
    case 'hoveredPixelCentres':
      dots(css('hovered'));
      break;
    case 'idealLine':
      ideal(css('segment'));
      break;
    case 'hoveredIdealLine':
      ideal(css('hovered'));
      break;
    // The line the decision value measures against, between the centres of the rounded end
    // pixels: dashed over the ideal one, so that where the two meet both still show.
    case 'roundedLine':
      line(css('roundedLine'), [3 * ratio, 2 * ratio]);
      break;
  }
}

export function wire() {
  // The legend's samples in the lines' colours.
  byId('IdealLineSample').setAttribute('stroke', css('segment'));
  byId('RoundedLineSample').setAttribute('stroke', css('roundedLine'));
  byId('GridZoomText').textContent = String(bridge.gridZoom());
  byId('GridShown').addEventListener('change', draw);
}
