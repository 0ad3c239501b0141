//# allFunctionsCalledOnLoad
// The readout of the chosen pixel and the list of its writes, each a button that goes to its
// event in the replay.

import * as bridge from './bridge.js';
import { Side } from './bridge.js';
import { announce } from './dialogs.js';
import * as overlay from './overlay.js';
import { keepInSight } from './view.js';

const byId = (id) => document.getElementById(id);

let cursor = null;   // the pixel the readout speaks of, {x, y}
let goToEvent = () => {};

export const chosenPixel = () => cursor;

// What a write's button does: go to its event in the replay.
export function onWriteChosen(callback) {
  goToEvent = callback;
}

// Lays out `texts` in `element`, one block a line.
export function lines(element, texts) {
  element.replaceChildren(...texts.map((text) => {
    const line = document.createElement('div');
    line.textContent = text;
    return line;
  }));
}

export function show() {
  // A line that names a write carries its event, as the list of writes does.
  const readout = cursor ? bridge.readout(cursor.x, cursor.y) : [];
  lines(byId('Readout'), readout.map((line) => line.text));
  readout.forEach((line, index) => {
    if (line.event) byId('Readout').children[index].dataset.event = String(line.event);
  });
  showWrites();
  overlay.setCursor(cursor);
  overlay.draw();
}

// The chosen pixel's writes in the whole run, every one of them, as the desktop lists them.
function showWrites() {
  const writes = cursor ? bridge.writeList(cursor.x, cursor.y) : [];
  byId('Writes').replaceChildren(...writes.map((write) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'write';
    button.dataset.event = String(write.event);
    const line = document.createElement('span');
    line.className = 'line';
    line.textContent = write.text;
    button.append(line);
    button.setAttribute('aria-label', `Go to ${write.text}`);
    button.addEventListener('click', () => goToEvent(write.event));
    item.append(button);
    return item;
  }));
}

// Chooses a pixel, kept inside the raster and in sight.
export function choosePixel(pixel) {
  const x = Math.min(Math.max(pixel.x, 0), Side - 1);
  const y = Math.min(Math.max(pixel.y, 0), Side - 1);
  cursor = { x, y };
  show();
  announce(byId('Readout').firstElementChild?.textContent);
  keepInSight(x, y);
}
