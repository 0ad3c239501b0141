// The replay of the picture's run, step by step: its moves, each with its key and its button, the
// slider, the step's text and what the overlay marks for the step.

import * as bridge from './bridge.js';
import { announce, status } from './dialogs.js';
import * as overlay from './overlay.js';
import * as readout from './readout.js';
import { paint } from './view.js';
import { stepLines } from './words.js';

const byId = (id) => document.getElementById(id);

// The replay's moves: the session's name of each, its key and its button.
export const Moves = [
  { move: 'back', key: ',', button: 'StepBack' },
  { move: 'forward', key: '.', button: 'StepForward' },
  { move: 'segmentBack', key: '<', button: 'SegmentBack' },
  { move: 'segmentForward', key: '>', button: 'SegmentForward' },
  { move: 'curveBack', key: '[', button: 'CurveBack' },
  { move: 'curveForward', key: ']', button: 'CurveForward' },
  { move: 'home', key: 'Home', button: 'Home' },
  { move: 'end', key: 'End', button: 'End' },
];

// The move a key makes, or undefined.
export const moveOfKey = (key) => Moves.find((entry) => entry.key === key)?.move;

export const isOpen = () => bridge.replayOpen();

export function open() {
  if (!bridge.openReplay()) {
    status('The replay opens once a run has ended.');
    return;
  }
  byId('Replay').hidden = false;
  byId('ReplayOpen').setAttribute('aria-expanded', 'true');
  showStep();
  byId('ReplayPosition').focus();
}

export function close() {
  if (!bridge.replayOpen()) return;
  bridge.closeReplay();
  byId('Replay').hidden = true;
  byId('ReplayOpen').setAttribute('aria-expanded', 'false');
  readout.lines(byId('StepText'), []);
  paint();
  readout.show();
}

function showStep() {
  const state = bridge.replayState();
  if (state.position === undefined) return;
  const slider = byId('ReplayPosition');
  slider.max = String(state.steps);
  slider.value = String(state.position);
  slider.setAttribute('aria-valuetext', `step ${state.position} of ${state.steps}`);
  stepLines(byId('StepText'), state.lines, state.roles);
  announce(state.lines[0]);
  overlay.setMark(state.mark);
  paint();
  readout.show();
}

export function move(where) {
  if (!bridge.replayOpen()) return;
  bridge.replayMove(where);
  showStep();
}

// Goes to `event` of the run, opening the replay if it is closed.
export function goToEvent(event) {
  if (!bridge.replayOpen()) open();
  if (!bridge.replayOpen()) return;
  bridge.replaySeek(event);
  showStep();
}

export function wire() {
  byId('ReplayOpen').addEventListener('click', open);
  byId('ReplayClose').addEventListener('click', close);
  for (const { move: where, button } of Moves) byId(button).addEventListener('click', () => move(where));
  byId('ReplayPosition').addEventListener('input', (event) => {
    bridge.replaySeek(Number(event.target.value));
    showStep();
  });
  byId('AllDigits').addEventListener('change', (event) => {
    bridge.setAllDigits(event.target.checked);
    if (bridge.replayOpen()) showStep();
    else readout.show();
  });
  readout.onWriteChosen(goToEvent);
}
