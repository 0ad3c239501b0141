//# allFunctionsCalledOnLoad
// Start, the runs in progress and Exit. The runs go one curve at a time, the browser taking its
// turn after each curve.

import * as bridge from './bridge.js';
import { dialogShown, guarded, showFault, status } from './dialogs.js';
import { nextFrame, nextTask } from './pacing.js';
import * as panel from './panel.js';
import * as readout from './readout.js';
import * as replay from './replay.js';
import { paint } from './view.js';

const byId = (id) => document.getElementById(id);
const view = byId('View');

let curves = 0;          // the curves the runs have drawn since the page loaded
let driving = false;
let driven = Promise.resolve();
let leavingForStart = false;
let leftForStart = null;

// The curves the runs have drawn since the page loaded, one a step.
export const curvesDrawn = () => curves;

// The drive of the runs in progress, settled once they have all ended.
export const runsDriven = () => driven;

function setState(state) {
  view.dataset.state = state;
  byId('Start').setAttribute('aria-busy', state === 'drawing' ? 'true' : 'false');
}

function runEnded(count = 1) {
  view.dataset.runs = String(Number(view.dataset.runs) + count);
}

// Start: as on the desktop, a report of leaving the box comes first, and the run once it is
// dismissed.
export async function start() {
  if (dialogShown()) return;
  // Leaving a box by another route than the mouse: the focus goes to Start, and the box's exit
  // works out y to; in a window without the focus it is worked out here.
  const focus = document.activeElement;
  if (panel.Y2Boxes.includes(focus?.id)) {
    const before = panel.y2Worked();
    leavingForStart = true;
    byId('Start').focus();
    leavingForStart = false;
    const report = panel.y2Worked() === before ? guarded(panel.setY2) : leftForStart;
    leftForStart = null;
    if (report) await report;
  }
  if (dialogShown()) return;
  startNow();
}

function startNow() {
  panel.readBoxes();
  if (!bridge.start(panel.texts())) return;
  if (replay.isOpen()) replay.close();
  byId('ViewWindow').hidden = false;
  setState('drawing');
  if (!driving) driven = drive();
}

// ---- The frames of a drag (drag.js) --------------------------------------------------------

// Whether Start's runs are being drawn here: a drag's frame waits for them.
export const drawingStarted = () => driving;

// A frame of a drag: a Start with the boxes as they stand (no box is being left), its run then
// stepped by stepFrame(). False where it starts no run.
export function startFrame() {
  panel.readBoxes();
  if (!bridge.start(panel.texts())) return false;
  if (replay.isOpen()) replay.close();
  byId('ViewWindow').hidden = false;
  setState('drawing');
  return true;
}

// Steps the frame's run, curve after curve, for up to `budget` milliseconds, and paints what it
// drew: null while it is drawing, or once it has ended {fault} ('' where it ended without one).
export function stepFrame(budget) {
  const began = performance.now();
  let ended = null;
  while (bridge.runsInProgress() > 0) {
    const result = bridge.step();
    ++curves;
    if (result.state !== 'drawing') {
      runEnded();
      ended = { fault: result.state === 'faulted' ? result.fault : '' };
      if (result.runs === 0) setState(ended.fault ? 'faulted' : 'done');
      break;
    }
    if (performance.now() - began >= budget) break;
  }
  paint();
  return ended;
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
    while (bridge.runsInProgress() > 0) {
      const stepBegan = performance.now();
      const result = bridge.step();
      ++curves;
      working += performance.now() - stepBegan;
      if (result.state !== 'drawing') {
        timedPaint();
        runEnded();
        const faulted = result.state === 'faulted';
        if (result.runs === 0) {
          performance.mark('kestrune-runs-ended', { detail: { working, painting, began } });
          setState(faulted ? 'faulted' : 'done');
          readout.show();
        }
        if (faulted) await showFault(result.fault);
      }
      if (bridge.runsInProgress() === 0) break;
      if (performance.now() - lastFrame >= 12) {
        timedPaint();
        await nextFrame();
        // The 12 ms are the run's, counted once the browser has done the frame's own work
        // (style, layout, painting), which follows the frame's callback: on a slow machine
        // that work would otherwise take the run's time, and nearly every curve get a frame.
        await nextTask();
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
  const stopped = bridge.runsInProgress();
  bridge.stop();
  if (stopped > 0) {
    runEnded(stopped);
    setState('stopped');
  }
  paint();
  replay.close();
  byId('ViewWindow').hidden = true;
  status('The view is closed; Start draws it again.');
}

export function wire() {
  byId('Start').addEventListener('click', start);
  byId('Exit').addEventListener('click', exit);
  for (const name of panel.Y2Boxes) {
    panel.box(name).addEventListener('blur', (event) => {
      // Not when the window itself loses the focus: the box has not been left.
      if (!document.hasFocus()) return;
      const report = guarded(panel.setY2);
      if (leavingForStart) {
        leftForStart = report;
      } else if (report && event.relatedTarget === byId('Start')) {
        // A press of Start took the focus: the report takes the click, and Start goes on once the
        // report is dismissed.
        report.then(() => {
          if (!dialogShown()) startNow();
        });
      }
    });
  }
}
