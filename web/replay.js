//# allFunctionsCalledOnLoad
// The replay of the picture's run, step by step: its moves, each with its key and its button, the
// slider and the event to go to, the player, the step's text, and the view following the step.
//
// For other modules: position() says where the replay stands, goToEvent(event) goes to an event,
// and onPositionChange(callback) is told {position, steps} after every step shown.

import * as bridge from './bridge.js';
import { announce, status } from './dialogs.js';
import * as readout from './readout.js';
import { paint, showRasterPoint } from './view.js';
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

// The key that plays or pauses, as on the desktop's replay.
export const PlayKeys = ['p', 'P'];

// The move a key makes, or undefined.
export const moveOfKey = (key) => Moves.find((entry) => entry.key === key)?.move;

export const isOpen = () => bridge.replayOpen();

const scroll = byId('ViewScroll');
const view = byId('View');
let changeCallbacks = [];
// Where the view stood after the replay last moved it (or the zoom did): a scroll from elsewhere
// is the learner's own, and the view then stays where the learner put it until the step is in
// sight again.
let ownScroll = null;
let pannedByHand = false;

// {position, steps} of the open replay, or null.
export function position() {
  if (!bridge.replayOpen()) return null;
  const { position: at, steps } = bridge.replayState();
  return { position: at, steps };
}

export function onPositionChange(callback) {
  changeCallbacks.push(callback);
}

function noteOwnScroll() {
  ownScroll = { left: scroll.scrollLeft, top: scroll.scrollTop, zoom: view.dataset.zoom };
}

function onScroll() {
  if (ownScroll === null) return noteOwnScroll();
  if (view.dataset.zoom !== ownScroll.zoom) return noteOwnScroll();
  if (scroll.scrollLeft !== ownScroll.left || scroll.scrollTop !== ownScroll.top) pannedByHand = true;
}

// The view follows the step's pixel, unless the learner has panned it elsewhere; once the step is
// in sight again, it follows again.
function follow() {
  const current = bridge.replayMarks(-1, -1).find((shape) => shape.role === 'currentPixel');
  if (!current) return;
  const [x, y] = current.points;
  if (pannedByHand) {
    const rect = scroll.getBoundingClientRect();
    const pixel = view.getBoundingClientRect();
    const unit = pixel.width / bridge.Side;
    const left = pixel.left + x * unit, top = pixel.top + y * unit;
    if (left < rect.left || top < rect.top || left + unit > rect.left + scroll.clientWidth ||
        top + unit > rect.top + scroll.clientHeight) return;
    pannedByHand = false;
  }
  showRasterPoint(x, y);
  noteOwnScroll();
}

export function open() {
  if (!bridge.openReplay()) {
    status(bridge.replayWhy());
    return;
  }
  byId('Replay').hidden = false;
  byId('ReplayOpen').setAttribute('aria-expanded', 'true');
  showStep();
  pannedByHand = false;
  noteOwnScroll();
  byId('ReplayPosition').focus();
}

export function close() {
  if (!bridge.replayOpen()) return;
  pause();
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
  const event = byId('ReplayEvent');
  event.max = String(state.steps);
  if (document.activeElement !== event) event.value = String(state.position);
  stepLines(byId('StepText'), state.lines, state.roles);
  announce(state.lines[0]);
  paint();
  follow();
  readout.show();
  for (const callback of changeCallbacks) callback({ position: state.position, steps: state.steps });
}

// A hook asked before each step forward (predict.js): given the function that takes the step, it
// returns true where it holds the step back to take it later.
let beforeForward = null;
export const onBeforeForward = (hook) => (beforeForward = hook);

export function move(where) {
  if (!bridge.replayOpen()) return;
  const take = () => {
    bridge.replayMove(where);
    showStep();
  };
  if (where === 'forward' && beforeForward?.(take)) return;
  take();
}

// Goes to `event` of the run, opening the replay if it is closed.
export function goToEvent(event) {
  if (!bridge.replayOpen()) open();
  if (!bridge.replayOpen()) return;
  bridge.replaySeek(event);
  showStep();
}

// ---- The player: forward by a pixel, a segment or a curve at a time, so many a second -------

let playing = null;   // the frame asked for, while playing

export const isPlaying = () => playing !== null;

export function playOrPause() {
  if (playing !== null) pause();
  else play();
}

// Play at the end starts again from the white raster.
function play() {
  if (!bridge.replayOpen()) return;
  const state = bridge.replayState();
  if (state.position === state.steps) bridge.replaySeek(0);
  bridge.replayPlayStart();
  let last = performance.now();
  const tick = (now) => {
    const speed = Math.trunc(Number(byId('ReplaySpeed').value));
    const atEnd = bridge.replayPlay(now - last, speed, byId('ReplayPlayBy').value);
    last = now;
    showStep();
    playing = atEnd ? null : requestAnimationFrame(tick);
    if (playing === null) pause();
  };
  playing = requestAnimationFrame(tick);
  byId('ReplayPlay').textContent = 'Pause';
  showStep();
}

function pause() {
  if (playing !== null) cancelAnimationFrame(playing);
  playing = null;
  byId('ReplayPlay').textContent = 'Play';
}

function goToTyped() {
  const box = byId('ReplayEvent');
  const event = Number(box.value);
  if (box.value.trim() === '' || !Number.isInteger(event) || event < 0) {
    showStep();
    return;
  }
  bridge.replaySeek(event);
  showStep();
}

export function wire() {
  scroll.addEventListener('scroll', onScroll);
  byId('ReplayPlay').addEventListener('click', playOrPause);
  byId('ReplayGoTo').addEventListener('click', goToTyped);
  byId('ReplayEvent').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      goToTyped();
    }
  });
  byId('ReplayOpen').addEventListener('click', open);
  byId('ReplayClose').addEventListener('click', close);
  for (const { move: where, button } of Moves) byId(button).addEventListener('click', () => move(where));
  byId('ReplayPosition').addEventListener('input', (event) => {
    bridge.replaySeek(Number(event.target.value));
    showStep();
  });
  // A page of the slider is a twentieth of the run, as on the desktop.
  byId('ReplayPosition').addEventListener('keydown', (event) => {
    if (event.key !== 'PageUp' && event.key !== 'PageDown') return;
    event.preventDefault();
    const { position: at, steps } = bridge.replayState();
    const page = Math.max(1, Math.floor(steps / 20));
    bridge.replaySeek(Math.max(0, event.key === 'PageUp' ? at + page : at - page));
    showStep();
  });
  byId('AllDigits').addEventListener('change', (event) => {
    bridge.setAllDigits(event.target.checked);
    if (bridge.replayOpen()) showStep();
    else readout.show();
  });
  readout.onWriteChosen(goToEvent);
}
