// The page: the panel, the view, the readout and the replay over kestrune-web.wasm. Every number is
// read and every sentence is made in the WebAssembly module (web/bindings.cpp); this file only lays
// them out and drives the run, one curve at a time, giving the browser its turn after each curve.

import KestruneWeb from './kestrune-web.js';

const Side = 500;
const LargestZoom = 16;
const GridZoom = 4;

const byId = (id) => document.getElementById(id);
const view = byId('View');
const overlay = byId('ReplayOverlay');
const scroll = byId('ViewScroll');
const clip = byId('ViewClip');

let wasm = null;
let session = null;
let boxes = [];          // the ten inputs in RunEntryTable's order
let entryRows = [];      // what the module says of each
let zoom = 1;
let cursor = null;       // the pixel the readout speaks of, {x, y}
let driving = false;
let driven = Promise.resolve();
let dialogShown = false;
let leavingForStart = false;
let leftForStart = null;

// ---- Yielding to the browser ----------------------------------------------------------------

// A task of its own: not throttled in a hidden tab, as timers and animation frames are.
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => waiting.shift()?.();
function nextTask() {
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(0);
  });
}

// The next frame; in a hidden tab, where frames stop, the next task.
function nextFrame() {
  if (document.hidden) return nextTask();
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      document.removeEventListener('visibilitychange', hidden);
      resolve();
    };
    const frame = requestAnimationFrame(finish);
    const hidden = () => {
      if (!document.hidden) return;
      cancelAnimationFrame(frame);
      nextTask().then(finish);
    };
    document.addEventListener('visibilitychange', hidden);
  });
}

// ---- The view's pixels ----------------------------------------------------------------------

const context = view.getContext('2d', { alpha: false });

function paint() {
  const box = session.takeChanged();
  if (box.width === 0 || box.height === 0) return;
  const bytes = new Uint8ClampedArray(wasm.HEAPU8.buffer, session.rgbaAddress(), Side * Side * 4);
  context.putImageData(new ImageData(bytes, Side, Side), 0, 0, box.x, box.y, box.width, box.height);
}

// ---- Zoom: whole device pixels per raster pixel ----------------------------------------------

function devicePixelsPerPixel() {
  const ratio = window.devicePixelRatio || 1;
  return zoom === 1 ? Math.max(1, Math.round(ratio)) : zoom;
}

// On a screen of two device pixels to one, 2 is what actual pixels already show, and the first
// step in goes to 3.
function zoomedBy(steps) {
  const ratio = window.devicePixelRatio || 1;
  let z = zoom;
  for (let i = 0; i < Math.abs(steps); ++i) {
    if (steps > 0) {
      ++z;
      while (z < LargestZoom && z <= Math.round(ratio)) ++z;
    } else {
      --z;
      if (z <= Math.round(ratio)) z = 1;
    }
  }
  return Math.min(Math.max(z, 1), LargestZoom);
}

function setZoom(z, about) {
  const old = cssPerPixel();
  const focus = about ?? { x: scroll.scrollLeft + scroll.clientWidth / 2, y: scroll.scrollTop + scroll.clientHeight / 2 };
  const rasterX = focus.x / old, rasterY = focus.y / old;
  zoom = z;
  view.dataset.zoom = String(zoom);
  layoutView();
  const now = cssPerPixel();
  scroll.scrollLeft = rasterX * now - (focus.x - scroll.scrollLeft);
  scroll.scrollTop = rasterY * now - (focus.y - scroll.scrollTop);
  drawOverlay();
}

function cssPerPixel() {
  return devicePixelsPerPixel() / (window.devicePixelRatio || 1);
}

// The clip holds the raster from its column and row 1, so its last column and row are out of
// sight, as in the desktop's view; the canvas lands on whole device pixels.
function layoutView() {
  const unit = cssPerPixel();
  const ratio = window.devicePixelRatio || 1;
  clip.style.width = clip.style.height = `${Side * unit}px`;
  view.style.width = view.style.height = `${Side * unit}px`;
  view.style.left = view.style.top = `${unit}px`;
  const rect = clip.getBoundingClientRect();
  const dx = (Math.round(rect.left * ratio) - rect.left * ratio) / ratio;
  const dy = (Math.round(rect.top * ratio) - rect.top * ratio) / ratio;
  view.style.transform = `translate(${dx}px, ${dy}px)`;
  const visible = Math.min(Side * unit, 500);
  scroll.style.width = scroll.style.height = `${Math.max(visible, 1)}px`;
  overlay.style.width = `${scroll.clientWidth}px`;
  overlay.style.height = `${scroll.clientHeight}px`;
  overlay.width = Math.round(scroll.clientWidth * ratio);
  overlay.height = Math.round(scroll.clientHeight * ratio);
}

// The raster pixel under a point of the page.
function pixelAt(clientX, clientY) {
  const rect = view.getBoundingClientRect();
  const unit = rect.width / Side;
  return { x: Math.floor((clientX - rect.left) / unit), y: Math.floor((clientY - rect.top) / unit) };
}

// ---- The panel ------------------------------------------------------------------------------

function buildPanel() {
  const columns = byId('Columns');
  const headings = wasm.headings();
  const entries = wasm.entries();
  // Column by column, as the desktop shows them; a row's label stands left of both its boxes.
  for (let column = 0; column < headings.length; ++column) {
    const fieldset = document.createElement('fieldset');
    const legend = document.createElement('legend');
    legend.textContent = headings[column];
    fieldset.append(legend);
    let row = null, rowLabel = null;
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
        fieldset.append(row);
        rowLabel = entry.label;
      }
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
      description.className = 'visually-hidden';
      description.textContent = entry.description;
      const warning = document.createElement('span');
      warning.id = `${entry.box}-Warning`;
      warning.className = 'visually-hidden';
      const mark = document.createElement('span');
      mark.className = 'mark';
      mark.setAttribute('aria-hidden', 'true');
      mark.textContent = '!';
      input.setAttribute('aria-describedby', description.id);
      const cell = document.createElement('span');
      cell.className = 'cell';
      cell.append(label, input, mark, description, warning);
      row.append(cell);
      boxes[index] = input;
      entryRows[index] = entry;
    });
    columns.append(fieldset);
  }
  const y2 = box('EditY2');
  y2.readOnly = true;
  for (const input of boxes) input.addEventListener('input', () => clearMark(input));
  for (const name of ['EditX1', 'EditX2', 'EditY1']) {
    box(name).addEventListener('blur', (event) => {
      // Not when the window itself loses the focus: the box has not been left.
      if (!document.hasFocus()) return;
      const report = guarded(setY2);
      if (leavingForStart) {
        leftForStart = report;
      } else if (report && event.relatedTarget === byId('Start')) {
        // A press of Start took the focus: the report takes the click, and Start goes on once the
        // report is dismissed.
        report.then(() => {
          if (!dialogShown) startNow();
        });
      }
    });
  }
  const names = wasm.turnNames();
  byId('TurnNote').textContent =
    `Turn keys, anywhere on the page: Alt+Shift+→ ${names.right}, Alt+Shift+← ${names.left}, ` +
    `Alt+Shift+↑ ${names.up}, Alt+Shift+↓ ${names.down}; each turns by 5 degrees and starts a run.`;
}

const box = (name) => byId(name);
const texts = () => boxes.map((input) => input.value);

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

function clearMark(input) {
  if (input.getAttribute('aria-invalid') !== 'true') return;
  input.removeAttribute('aria-invalid');
  input.removeAttribute('title');
  byId(`${input.id}-Warning`).textContent = '';
  input.setAttribute('aria-describedby', `${input.id}-Description`);
  input.parentElement.classList.remove('warned');
  input.parentElement.querySelector('.mark').removeAttribute('title');
}

// Reads a box as the run reads it, marking it as the desktop marks it.
function readBox(input) {
  markBox(input, wasm.reading(input.value));
}

let setY2Runs = 0;
function setY2() {
  ++setY2Runs;
  for (const name of ['EditX1', 'EditX2', 'EditY1']) readBox(box(name));
  const result = session.setY2(box('EditX1').value, box('EditX2').value, box('EditY1').value);
  if (result.fault !== undefined) throw new Report(result.fault);
  if (box('EditY2').value !== result.y2) box('EditY2').value = result.y2;
}

class Report extends Error {}

// A report the handler raises ends it; what it did up to there stays done. Returns the report's
// dismissal, or null where there was none.
function guarded(handler) {
  try {
    handler();
    return null;
  } catch (error) {
    if (!(error instanceof Report)) throw error;
    return showMessage(byId('FaultDialog'), byId('FaultText'), error.message);
  }
}

// ---- Start, the run, Exit -----------------------------------------------------------------------

function setState(state) {
  view.dataset.state = state;
  byId('Start').setAttribute('aria-busy', state === 'drawing' ? 'true' : 'false');
}

function runEnded(count = 1) {
  view.dataset.runs = String(Number(view.dataset.runs) + count);
}

// Start: as on the desktop, a report of leaving the box comes first, and the run once it is
// dismissed.
async function start() {
  if (dialogShown) return;
  // Leaving a box by another route than the mouse: the focus goes to Start, and the box's exit
  // works out y to; in a window without the focus it is worked out here.
  const focus = document.activeElement;
  if (['EditX1', 'EditX2', 'EditY1'].includes(focus?.id)) {
    const before = setY2Runs;
    leavingForStart = true;
    byId('Start').focus();
    leavingForStart = false;
    const report = setY2Runs === before ? guarded(setY2) : leftForStart;
    leftForStart = null;
    if (report) await report;
  }
  if (dialogShown) return;
  startNow();
}

function startNow() {
  boxes.forEach(readBox);
  if (!session.start(texts())) return;
  if (session.replayOpen()) closeReplay();
  byId('ViewWindow').hidden = false;
  setState('drawing');
  if (!driving) driven = drive();
}

// Steps the runs in progress, the newest first, to their ends. A fault is reported in the dialog,
// over the picture as it stands, and the run it interrupted (if any) goes on once it is closed.
// After each curve the browser takes its turn: a task, so that input is handled, and a frame
// whenever one is due, with the curves drawn since the last one painted, so that the picture is
// seen building up.
async function drive() {
  if (driving) return;
  driving = true;
  // The time the runs take between the browser's turns, for the benchmark (bench/web-page).
  let working = 0, painting = 0;
  const began = performance.now();
  let lastFrame = began;
  const timedPaint = () => {
    const paintBegan = performance.now();
    paint();
    painting += performance.now() - paintBegan;
  };
  try {
    while (session.runsInProgress() > 0) {
      const stepBegan = performance.now();
      const result = session.step();
      working += performance.now() - stepBegan;
      if (result.state !== 'drawing') {
        timedPaint();
        runEnded();
        const faulted = result.state === 'faulted';
        if (result.runs === 0) {
          performance.mark('kestrune-runs-ended', { detail: { working, painting, began } });
          setState(faulted ? 'faulted' : 'done');
          showReadout();
        }
        if (faulted) await showMessage(byId('FaultDialog'), byId('FaultText'), result.fault);
      }
      if (session.runsInProgress() === 0) break;
      if (performance.now() - lastFrame >= 12) {
        timedPaint();
        await nextFrame();
        lastFrame = performance.now();
      } else {
        await nextTask();
      }
    }
  } finally {
    driving = false;
  }
}

function exit() {
  const stopped = session.runsInProgress();
  session.stop();
  if (stopped > 0) {
    runEnded(stopped);
    setState('stopped');
  }
  paint();
  closeReplay();
  byId('ViewWindow').hidden = true;
  status('The view is closed; Start draws it again.');
}

function status(text) {
  byId('Status').textContent = text;
}

// ---- Dialogs ----------------------------------------------------------------------------------

// One modal dialog at a time: a report that comes while another is shown waits for it.
let messages = Promise.resolve();
let messagesWaiting = 0;
function showMessage(dialog, textElement, text) {
  ++messagesWaiting;
  dialogShown = true;
  messages = messages.then(() => present(dialog, textElement, text)).then(() => {
    dialogShown = --messagesWaiting > 0;
  });
  return messages;
}

function present(dialog, textElement, text) {
  textElement.textContent = text;
  const returnTo = document.activeElement;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => {
      if (returnTo && document.contains(returnTo)) returnTo.focus();
      resolve();
    }, { once: true });
    dialog.showModal();
    dialog.querySelector('button').focus();
  });
}

// ---- Readout ----------------------------------------------------------------------------------

function lines(element, texts) {
  element.replaceChildren(...texts.map((text) => {
    const line = document.createElement('div');
    line.textContent = text;
    return line;
  }));
}

function showReadout() {
  lines(byId('Readout'), cursor ? session.readout(cursor.x, cursor.y).map((line) => line.text) : []);
  showWrites();
  drawOverlay();
}

// The chosen pixel's writes in the whole run, each a button that goes to its event in the replay.
function showWrites() {
  const writes = cursor ? session.writes(cursor.x, cursor.y) : [];
  byId('Writes').replaceChildren(...writes.map((write) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'write';
    button.dataset.event = String(write.event);
    for (const text of write.lines) {
      const line = document.createElement('span');
      line.className = 'line';
      line.textContent = text;
      button.append(line);
    }
    button.setAttribute('aria-label', `Go to ${write.lines.join(' ')}`);
    button.addEventListener('click', () => goToEvent(write.event));
    item.append(button);
    return item;
  }));
}

function goToEvent(event) {
  if (!session.replayOpen()) openReplay();
  if (!session.replayOpen()) return;
  session.replaySeek(event);
  showStep();
}

function choosePixel(pixel) {
  const x = Math.min(Math.max(pixel.x, 0), Side - 1);
  const y = Math.min(Math.max(pixel.y, 0), Side - 1);
  cursor = { x, y };
  showReadout();
  // Keep the cursor in sight.
  const unit = cssPerPixel();
  const left = x * unit + unit, top = y * unit + unit;
  if (left < scroll.scrollLeft) scroll.scrollLeft = left;
  else if (left + unit > scroll.scrollLeft + scroll.clientWidth) scroll.scrollLeft = left + unit - scroll.clientWidth;
  if (top < scroll.scrollTop) scroll.scrollTop = top;
  else if (top + unit > scroll.scrollTop + scroll.clientHeight) scroll.scrollTop = top + unit - scroll.clientHeight;
}

// ---- Replay -----------------------------------------------------------------------------------

function openReplay() {
  if (!session.openReplay()) {
    status('The replay opens once a run has ended.');
    return;
  }
  byId('Replay').hidden = false;
  byId('ReplayOpen').setAttribute('aria-expanded', 'true');
  showStep();
  byId('ReplayPosition').focus();
}

function closeReplay() {
  if (!session.replayOpen()) return;
  session.closeReplay();
  byId('Replay').hidden = true;
  byId('ReplayOpen').setAttribute('aria-expanded', 'false');
  lines(byId('StepText'), []);
  paint();
  showReadout();
}

let replayMark = null;
function showStep() {
  const state = session.replayState();
  if (state.position === undefined) return;
  const slider = byId('ReplayPosition');
  slider.max = String(state.steps);
  slider.value = String(state.position);
  slider.setAttribute('aria-valuetext', `step ${state.position} of ${state.steps}`);
  lines(byId('StepText'), state.lines);
  replayMark = state.mark ?? null;
  paint();
  showReadout();
}

function replayMove(where) {
  if (!session.replayOpen()) return;
  session.replayMove(where);
  showStep();
}

// ---- Overlay: the pixel cursor, and the replay's segment with its grid and ideal line ---------

function drawOverlay() {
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
  const replaying = session?.replayOpen() && replayMark;
  if (replaying) {
    const mark = replayMark;
    const detailed = byId('GridShown').checked && devicePixelsPerPixel() >= GridZoom;
    if (detailed) {
      g.strokeStyle = 'rgba(0, 0, 0, 0.24)';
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
    g.setLineDash([4, 3]);
    g.strokeStyle = 'rgb(0, 90, 255)';
    g.lineWidth = 1;
    g.strokeRect(...box(mark.px, mark.py, mark.qx, mark.qy));
    g.setLineDash([]);
    if (detailed) {
      const radius = Math.max(1.5, unit / 10);
      g.fillStyle = 'rgb(0, 0, 0)';
      for (let i = 0; i + 1 < mark.written.length; i += 2) {
        const [cx, cy] = at(mark.written[i] + 0.5, mark.written[i + 1] + 0.5);
        g.beginPath();
        g.arc(cx, cy, radius, 0, 2 * Math.PI);
        g.fill();
      }
      if (mark.idealPx !== undefined) {
        const p = at(mark.idealPx, mark.idealPy), q = at(mark.idealQx, mark.idealQy);
        g.strokeStyle = 'rgb(0, 90, 255)';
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
        g.strokeStyle = 'rgb(0, 150, 140)';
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
    if (mark.written.length >= 2) {
      const n = mark.written.length;
      g.strokeStyle = 'rgb(255, 140, 0)';
      g.lineWidth = 2;
      g.strokeRect(...box(mark.written[n - 2], mark.written[n - 1], mark.written[n - 2], mark.written[n - 1]));
    }
  }
  if (cursor) {
    g.strokeStyle = 'rgb(170, 0, 200)';
    g.lineWidth = Math.max(1, Math.round(ratio));
    g.setLineDash([3, 2]);
    g.strokeRect(...box(cursor.x, cursor.y, cursor.x, cursor.y));
    g.setLineDash([]);
  }
}

// ---- Save, open, copy -------------------------------------------------------------------------

// The PNG of the browser's encoder with the settings chunk put in after IHDR, which is always the
// first chunk: 8 bytes of signature, then 8 + 13 + 4.
async function savePng() {
  const settings = session.settingsChunk();
  const rgb = session.rgb();
  const rgba = new Uint8ClampedArray(Side * Side * 4);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    rgba[j] = rgb[i];
    rgba[j + 1] = rgb[i + 1];
    rgba[j + 2] = rgb[i + 2];
    rgba[j + 3] = 255;
  }
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = Side;
  canvas.getContext('2d').putImageData(new ImageData(rgba, Side, Side), 0, 0);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) {
    await showMessage(byId('MessageDialog'), byId('MessageText'), 'The browser could not make the PNG.');
    return;
  }
  let parts = [blob];
  if (settings.chunk) {
    const png = new Uint8Array(await blob.arrayBuffer());
    const afterIhdr = 8 + 8 + 13 + 4;
    parts = [png.subarray(0, afterIhdr), settings.chunk, png.subarray(afterIhdr)];
  }
  const url = URL.createObjectURL(new Blob(parts, { type: 'image/png' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = 'kestrune.png';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  status(settings.why ?? 'The picture is saved as kestrune.png, with its settings.');
}

async function openSettingsFile(file) {
  const tooLarge = wasm.tooLargeToOpen(file.name, file.size);
  if (tooLarge) {
    await showMessage(byId('MessageDialog'), byId('MessageText'), tooLarge);
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    await showMessage(byId('MessageDialog'), byId('MessageText'), `Cannot open the settings of ${file.name}: ${error.message}`);
    return;
  }
  const result = wasm.openSettings(bytes, file.name);
  if (result.why !== undefined) {
    await showMessage(byId('MessageDialog'), byId('MessageText'), result.why);
    return;
  }
  result.texts.forEach((text, i) => {
    boxes[i].value = text;
    clearMark(boxes[i]);
  });
  status('The settings are in the boxes; Start draws them.');
  if (result.notice) await showMessage(byId('MessageDialog'), byId('MessageText'), result.notice);
}

async function copyCommand() {
  const command = session.command();
  if (command.why !== undefined) {
    await showMessage(byId('MessageDialog'), byId('MessageText'), command.why);
    return;
  }
  try {
    await navigator.clipboard.writeText(command.text);
    status(`Copied: ${command.text}`);
  } catch {
    // No clipboard here (an insecure origin, or refused): the command is shown to copy by hand.
    await showMessage(byId('MessageDialog'), byId('MessageText'), command.text);
  }
}

// ---- Keys -------------------------------------------------------------------------------------

function turn(which) {
  if (dialogShown) return;
  const angle = which === 'left' || which === 'right' ? box('EditAlfa') : box('EditBeta');
  const result = wasm.turn(which, angle.value);
  if (result.why !== undefined) {
    showMessage(byId('FaultDialog'), byId('FaultText'), result.why);
    return;
  }
  angle.value = result.text;
  clearMark(angle);
  start();
}

const turnKeys = { ArrowRight: 'right', ArrowLeft: 'left', ArrowUp: 'up', ArrowDown: 'down' };
const replayKeys = { ',': 'back', '.': 'forward', '<': 'segmentBack', '>': 'segmentForward', '[': 'curveBack', ']': 'curveForward', Home: 'home', End: 'end' };

function onKey(event) {
  if (dialogShown) return;
  if (event.altKey && event.shiftKey && !event.ctrlKey && !event.metaKey && turnKeys[event.key]) {
    event.preventDefault();
    turn(turnKeys[event.key]);
    return;
  }
  const target = event.target;
  const typing = target instanceof HTMLInputElement && target.type === 'text';
  if (typing || event.ctrlKey || event.metaKey || event.altKey) return;
  if (session.replayOpen() && replayKeys[event.key] && (byId('Replay').contains(target) || target === view)) {
    if (target.type === 'range' && (event.key === 'Home' || event.key === 'End')) return;
    event.preventDefault();
    replayMove(replayKeys[event.key]);
  }
}

function onViewKey(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const step = event.shiftKey ? 10 : 1;
  const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
  if (moves[event.key]) {
    event.preventDefault();
    const from = cursor ?? { x: 0, y: 0 };
    choosePixel({ x: from.x + moves[event.key][0], y: from.y + moves[event.key][1] });
  } else if (event.key === '+' || event.key === '=') {
    event.preventDefault();
    setZoom(zoomedBy(1));
  } else if (event.key === '-') {
    event.preventDefault();
    setZoom(zoomedBy(-1));
  } else if (event.key === '0') {
    event.preventDefault();
    setZoom(1);
  }
}

// ---- Start-up -----------------------------------------------------------------------------------

function wire() {
  byId('Start').addEventListener('click', start);
  byId('Exit').addEventListener('click', exit);
  byId('FaultOk').addEventListener('click', () => byId('FaultDialog').close());
  byId('MessageOk').addEventListener('click', () => byId('MessageDialog').close());
  byId('ZoomIn').addEventListener('click', () => setZoom(zoomedBy(1)));
  byId('ZoomOut').addEventListener('click', () => setZoom(zoomedBy(-1)));
  byId('ActualPixels').addEventListener('click', () => setZoom(1));
  byId('ReplayOpen').addEventListener('click', openReplay);
  byId('ReplayClose').addEventListener('click', closeReplay);
  byId('SavePng').addEventListener('click', savePng);
  byId('CopyCommand').addEventListener('click', copyCommand);
  byId('OpenSettings').addEventListener('click', () => byId('OpenSettingsFile').click());
  byId('OpenSettingsFile').addEventListener('change', async (event) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file) await openSettingsFile(file);
  });
  const moves = { StepBack: 'back', StepForward: 'forward', SegmentBack: 'segmentBack', SegmentForward: 'segmentForward', CurveBack: 'curveBack', CurveForward: 'curveForward', Home: 'home', End: 'end' };
  for (const [id, where] of Object.entries(moves)) byId(id).addEventListener('click', () => replayMove(where));
  byId('ReplayPosition').addEventListener('input', (event) => {
    session.replaySeek(Number(event.target.value));
    showStep();
  });
  byId('GridShown').addEventListener('change', drawOverlay);
  byId('AllDigits').addEventListener('change', (event) => {
    session.setAllDigits(event.target.checked);
    if (session.replayOpen()) showStep();
    else showReadout();
  });
  view.addEventListener('click', (event) => {
    view.focus();
    choosePixel(pixelAt(event.clientX, event.clientY));
  });
  view.addEventListener('keydown', onViewKey);
  document.addEventListener('keydown', onKey);
  // Ctrl + wheel over the view zooms it, about the pixel under the mouse, and not the page.
  scroll.addEventListener('wheel', (event) => {
    if (!event.ctrlKey || event.deltaY === 0) return;
    event.preventDefault();
    const rect = scroll.getBoundingClientRect();
    setZoom(zoomedBy(event.deltaY < 0 ? 1 : -1), { x: event.clientX - rect.left + scroll.scrollLeft, y: event.clientY - rect.top + scroll.scrollTop });
  }, { passive: false });
  scroll.addEventListener('scroll', drawOverlay);
  window.addEventListener('resize', () => { layoutView(); drawOverlay(); });
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener?.('change', () => { layoutView(); drawOverlay(); });
}

async function load() {
  wasm = await KestruneWeb();
  session = new wasm.Session();
  buildPanel();
  const legends = wasm.lineLegends();
  byId('IdealLineLegend').textContent = legends.ideal;
  byId('RoundedLineLegend').textContent = legends.rounded;
  wire();
  layoutView();
  paint();
  // The page opens with the picture of the initial texts, as if Start had been pressed.
  start();
  await driven;
  performance.mark('kestrune-initial-picture');
}

// For tests, and harmless: when the page is ready, the raster and the texts it shows.
const ready = load();
window.kestrune = {
  ready,
  raster: () => ({ width: Side, height: Side, rgb: session.rgb() }),
  stepText: () => [...byId('StepText').children].map((line) => line.textContent),
  readoutText: () => [...byId('Readout').children].map((line) => line.textContent),
};
