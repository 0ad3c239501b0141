//# allFunctionsCalledOnLoad
// The keys: the turn keys anywhere on the page, the replay's keys in the replay and on the view,
// and the view's own keys (the pixel cursor and the zoom).

import * as bridge from './bridge.js';
import { dialogShown, showFault } from './dialogs.js';
import * as panel from './panel.js';
import * as readout from './readout.js';
import * as replay from './replay.js';
import { start } from './run.js';
import { zoomBy } from './view.js';

const byId = (id) => document.getElementById(id);
const view = byId('View');

// Turns the sphere by the desktop's step and draws it; an angle that cannot be turned says why.
function turn(which) {
  if (dialogShown()) return;
  const angle = which === 'left' || which === 'right' ? panel.box('EditAlfa') : panel.box('EditBeta');
  const result = bridge.turn(which, angle.value);
  if (result.why !== undefined) {
    showFault(result.why);
    return;
  }
  angle.value = result.text;
  panel.clearMark(angle);
  start();
}

const turnKeys = { ArrowRight: 'right', ArrowLeft: 'left', ArrowUp: 'up', ArrowDown: 'down' };

function onKey(event) {
  if (dialogShown()) return;
  const target = event.target;
  // In a text or number box the keys edit text: Alt+Shift+Left selects a word on a Mac.
  const typing = target instanceof HTMLInputElement && (target.type === 'text' || target.type === 'number');
  if (typing) return;
  if (event.altKey && event.shiftKey && !event.ctrlKey && !event.metaKey && turnKeys[event.key]) {
    event.preventDefault();
    turn(turnKeys[event.key]);
    return;
  }
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const move = replay.moveOfKey(event.key);
  const inReplay = replay.isOpen() && (byId('Replay').contains(target) || target === view);
  if (inReplay && replay.PlayKeys.includes(event.key)) {
    event.preventDefault();
    replay.playOrPause();
    return;
  }
  if (inReplay && move) {
    if (target.type === 'range' && (event.key === 'Home' || event.key === 'End')) return;
    event.preventDefault();
    replay.move(move);
  }
}

function onViewKey(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const step = event.shiftKey ? 10 : 1;
  const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
  const zooms = { '+': 1, '=': 1, '-': -1, 0: 0 };
  if (moves[event.key]) {
    event.preventDefault();
    const from = readout.chosenPixel() ?? { x: 0, y: 0 };
    readout.choosePixel({ x: from.x + moves[event.key][0], y: from.y + moves[event.key][1] });
  } else if (zooms[event.key] !== undefined) {
    event.preventDefault();
    zoomBy(zooms[event.key]);
  }
}

export function wire() {
  document.addEventListener('keydown', onKey);
  view.addEventListener('keydown', onViewKey);
}
