//# allFunctionsCalledOnLoad
// The control panel: the ten boxes in RunEntryTable's order, each with its label, its description
// and its warning written under its row, and its warning mark, and the upper y limit worked out when X1, X2 or Y1 is left.

import * as bridge from './bridge.js';
import { Report } from './dialogs.js';

const byId = (id) => document.getElementById(id);

const boxes = [];

export const box = (name) => byId(name);
export const texts = () => boxes.map((input) => input.value);

// The ten boxes' texts in RunEntryTable's order, as an opened picture's settings give them.
export function setTexts(values) {
  values.forEach((text, i) => {
    boxes[i].value = text;
    clearMark(boxes[i]);
  });
}

export function build() {
  const columns = byId('Columns');
  const headings = bridge.headings();
  const entries = bridge.entries();
  // Column by column, as the desktop shows them; a row's label stands left of both its boxes.
  for (let column = 0; column < headings.length; ++column) {
    const fieldset = document.createElement('fieldset');
    const legend = document.createElement('legend');
    legend.textContent = headings[column];
    fieldset.append(legend);
    let row = null, notes = null, rowLabel = null;
    entries.forEach((entry, index) => {
      if (entry.column !== column) return;
      if (rowLabel !== entry.label) {
        row = document.createElement('div');
        row.className = 'row';
        const shown = document.createElement('span');
        shown.className = 'row-label';
        shown.setAttribute('aria-hidden', 'true');
        shown.textContent = entry.label;
        row.append(shown);
        notes = document.createElement('div');
        notes.className = 'row-notes';
        fieldset.append(row, notes);
        rowLabel = entry.label;
      }
      row.append(cell(entry, index, notes));
    });
    columns.append(fieldset);
  }
  box('EditY2').readOnly = true;
  for (const input of boxes) input.addEventListener('input', () => clearMark(input));
  const names = bridge.turnNames();
  byId('TurnNote').textContent =
    `Turn keys, anywhere on the page but in a box: Alt+Shift+→ ${names.right}, Alt+Shift+← ${names.left}, ` +
    `Alt+Shift+↑ ${names.up}, Alt+Shift+↓ ${names.down}; each turns by 5 degrees and starts a run.`;
}

// A box with its hidden label and its mark; its description and warning, shown to everyone, go to
// `notes`, under the box's row.
function cell(entry, index, notes) {
  const label = document.createElement('label');
  label.htmlFor = entry.box;
  label.className = 'visually-hidden';
  label.textContent = entry.name;
  const input = document.createElement('input');
  input.type = 'text';
  input.id = entry.box;
  input.value = entry.initialText;
  input.spellcheck = false;
  input.autocomplete = 'off';
  input.inputMode = 'decimal';
  input.maxLength = 32767;
  const description = document.createElement('span');
  description.id = `${entry.box}-Description`;
  description.className = 'description';
  description.textContent = entry.description;
  const warning = document.createElement('span');
  warning.id = `${entry.box}-Warning`;
  warning.className = 'warning';
  const mark = document.createElement('span');
  mark.className = 'mark';
  mark.setAttribute('aria-hidden', 'true');
  mark.textContent = '!';
  input.setAttribute('aria-describedby', description.id);
  const shown = document.createElement('span');
  shown.className = 'cell';
  shown.append(label, input, mark);
  notes.append(warning, description);
  boxes[index] = input;
  return shown;
}

function markBox(input, reading) {
  if (reading.mark === 'clear') clearMark(input);
  else if (reading.mark === 'set') setMark(input, reading.warning);
}

function setMark(input, warning) {
  input.setAttribute('aria-invalid', 'true');
  input.title = warning;
  const element = byId(`${input.id}-Warning`);
  element.textContent = warning;
  input.setAttribute('aria-describedby', `${element.id} ${input.id}-Description`);
  input.parentElement.classList.add('warned');
  input.parentElement.querySelector('.mark').title = warning;
}

export function clearMark(input) {
  if (input.getAttribute('aria-invalid') !== 'true') return;
  input.removeAttribute('aria-invalid');
  input.removeAttribute('title');
  byId(`${input.id}-Warning`).textContent = '';
  input.setAttribute('aria-describedby', `${input.id}-Description`);
  input.parentElement.classList.remove('warned');
  input.parentElement.querySelector('.mark').removeAttribute('title');
}

// Reads every box as the run reads it, marking each as the desktop marks it.
export function readBoxes() {
  boxes.forEach(readBox);
}

function readBox(input) {
  markBox(input, bridge.reading(input.value));
}

// The boxes whose exit works out the upper y limit.
export const Y2Boxes = ['EditX1', 'EditX2', 'EditY1'];

let setY2Runs = 0;
// How many times the upper y limit has been worked out, to tell whether a box's exit did it.
export const y2Worked = () => setY2Runs;

// Works out the upper y limit from X1, X2 and Y1; a fault is raised as a Report.
export function setY2() {
  ++setY2Runs;
  for (const name of Y2Boxes) readBox(box(name));
  const result = bridge.setY2(box('EditX1').value, box('EditX2').value, box('EditY1').value);
  if (result.fault !== undefined) throw new Report(result.fault);
  if (box('EditY2').value !== result.y2) box('EditY2').value = result.y2;
}
