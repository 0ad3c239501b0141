//# allFunctionsCalledOnLoad
// Dragging the view turns the sphere, as on the desktop: the mouse at actual pixels, or with Shift
// at any zoom (a plain drag pans the zoomed view), and one finger at actual pixels (touch.js hands
// the drag over; zoomed in, one finger moves the loupe and two pan and pinch). The angles are
// worked below from the boxes' texts when the drag began; the boxes follow the pointer at once and
// the picture as fast as frames are shown, each frame a Start with the latest angles, never runs
// queued behind the pointer. The last frame, once the drag ends, is the run the readout and the
// replay explain; its fault, if it faulted, is reported then, once.

import * as bridge from './bridge.js';
import { dialogShown, showFault } from './dialogs.js';
import { nextFrame } from './pacing.js';
import * as panel from './panel.js';
import * as readout from './readout.js';
import * as run from './run.js';
import * as touch from './touch.js';
import * as view from './view.js';

const byId = (id) => document.getElementById(id);
const scroll = byId('ViewScroll');
const canvas = byId('View');

// The most a frame steps its run for, in milliseconds: a run is drawn whole in one frame, and one
// that takes longer (or never ends) goes on in the next, the browser having its turn between.
const FrameBudget = 100;

// The drag that turns the sphere: the angles' texts when it began, whether a turn failed, whether
// new angles wait for a frame, whether the drag's own run is drawing, the last frame's fault and
// whether the pointer has let go.
let turning = null;
let framing = false;

function beginTurn() {
  if (dialogShown()) return null;
  turning = {
    alfa: panel.box('EditAlfa').value, beta: panel.box('EditBeta').value,
    stopped: false, pending: false, own: false, fault: '', released: false,
  };
  canvas.dataset.turning = 'true';
  return turning;
}

// The pointer is (dx, dy) CSS pixels from where the drag began.
function turnTo(dx, dy) {
  const drag = turning;
  if (!drag || drag.stopped || drag.released || dialogShown()) return;
  const turned = bridge.dragTurn(drag.alfa, drag.beta, Math.round(dx), Math.round(dy));
  if (turned.why !== undefined) {
    drag.stopped = true;
    showFault(turned.why);
    return;
  }
  const alfa = panel.box('EditAlfa'), beta = panel.box('EditBeta');
  if (alfa.value === turned.alfa && beta.value === turned.beta) return;
  alfa.value = turned.alfa;
  beta.value = turned.beta;
  panel.clearMark(alfa);
  panel.clearMark(beta);
  drag.pending = true;
  frames();
}

function endTurn() {
  if (!turning) return;
  turning.released = true;
  frames();
}

// A frame each time the browser shows one, while new angles wait or the drag's run draws: drawn
// when the frame is due, so that pointer moves between two frames draw no picture never shown. A
// run is started only once the one before has ended, with the angles the boxes show then. Start's
// own runs, drawn by run.js, go first: the drag's frames wait for them.
async function frames() {
  if (framing) return;
  framing = true;
  try {
    for (;;) {
      await nextFrame();
      const drag = turning;
      if (!drag) break;
      // A run that Start or Exit has ended is not the drag's to step.
      if (drag.own && bridge.runsInProgress() === 0) drag.own = false;
      if (!run.drawingStarted() && !dialogShown()) {
        if (!drag.own && drag.pending && bridge.runsInProgress() === 0) {
          drag.pending = false;
          drag.own = run.startFrame();
        }
        if (drag.own) {
          const ended = run.stepFrame(FrameBudget);
          if (ended) {
            drag.own = false;
            drag.fault = ended.fault;
          }
        }
      }
      if (!drag.pending && !drag.own) {
        if (drag.released) await finish(drag);
        break;
      }
    }
  } finally {
    framing = false;
  }
}

// The drag has let go and its last angles are drawn: the readout explains that picture, and its
// fault, if it faulted, is reported.
async function finish(drag) {
  turning = null;
  try {
    await run.runsDriven();
    readout.show();
    if (drag.fault && !dialogShown()) await showFault(drag.fault);
  } finally {
    if (!turning) delete canvas.dataset.turning;
  }
}

// ---- The mouse ------------------------------------------------------------------------------

let mouse = null;       // the left button's press: {id, x, y, shift, left, top, mode}
let dragged = false;    // the press became a drag: its click chooses no pixel

function mouseDown(event) {
  if (event.pointerType !== 'mouse' || event.button !== 0) return;
  dragged = false;
  // A press on a scroll bar is the scroll bar's.
  const box = scroll.getBoundingClientRect();
  const x = event.clientX - box.left - scroll.clientLeft, y = event.clientY - box.top - scroll.clientTop;
  if (x < 0 || y < 0 || x >= scroll.clientWidth || y >= scroll.clientHeight) return;
  mouse = {
    id: event.pointerId, x: event.clientX, y: event.clientY, shift: event.shiftKey,
    left: scroll.scrollLeft, top: scroll.scrollTop, mode: 'pressed',
  };
}

// Offsets are counted from where the button went down, in CSS pixels: a pan moves the picture
// under the pointer, and a turn of so many pixels does not depend on the zoom.
function mouseMove(event) {
  if (!mouse || event.pointerId !== mouse.id) return;
  // A release the view never saw, as when a report came up in the middle of the drag.
  if ((event.buttons & 1) === 0) {
    mouseEnd();
    return;
  }
  const dx = Math.round(event.clientX - mouse.x), dy = Math.round(event.clientY - mouse.y);
  if (mouse.mode === 'pressed') {
    if (Math.abs(dx) + Math.abs(dy) < touch.DragThreshold) return;
    mouse.mode = view.currentZoom() === 1 || mouse.shift ? 'turning' : 'panning';
    if (mouse.mode === 'turning' && !beginTurn()) {
      mouse = null;
      return;
    }
    dragged = true;
    scroll.setPointerCapture?.(event.pointerId);
  }
  event.preventDefault();
  if (mouse.mode === 'panning') {
    view.panBy(mouse.left - dx - scroll.scrollLeft, mouse.top - dy - scroll.scrollTop);
  } else {
    turnTo(dx, dy);
  }
}

function mouseUp(event) {
  if (!mouse || event.pointerId !== mouse.id) return;
  mouseEnd();
}

function mouseEnd() {
  const turned = mouse?.mode === 'turning';
  mouse = null;
  if (turned) endTurn();
}

export function wire() {
  scroll.addEventListener('pointerdown', mouseDown);
  scroll.addEventListener('pointermove', mouseMove);
  scroll.addEventListener('pointerup', mouseUp);
  scroll.addEventListener('pointercancel', mouseUp);
  // The click that ends a drag chooses no pixel; a click that did not move still does.
  scroll.addEventListener('click', (event) => {
    if (!dragged) return;
    dragged = false;
    event.stopPropagation();
    event.preventDefault();
  }, { capture: true });
  touch.onDrag(({ x, y }) => {
    if (view.currentZoom() !== 1 || !beginTurn()) return null;
    return {
      move: (event) => turnTo(event.clientX - x, event.clientY - y),
      end: (event) => {
        if (event) turnTo(event.clientX - x, event.clientY - y);
        endTurn();
      },
    };
  });
}
