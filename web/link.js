//# allFunctionsCalledOnLoad
// The link that holds the view: the page's address fragment carries the entries, the replay's
// event, the zoom and its centre, the chosen pixel, All digits and an exercise. Opening the page
// on such a link fills the boxes, draws and goes there, as if the learner had typed, clicked
// Start and gone there; Copy link writes it; and the address follows the view as the learner
// works, without a step of the browser's history for each change. The fragment never reaches a
// server. embed=1 in it chooses the compact layout for a course page's frame.

import * as bridge from './bridge.js';
import { showNotice, status } from './dialogs.js';
import * as panel from './panel.js';
import * as readout from './readout.js';
import * as replay from './replay.js';
import * as run from './run.js';
import * as view from './view.js';

const byId = (id) => document.getElementById(id);

// The layout's part of the fragment, which the page reads itself and the view link never holds.
const EmbedPart = 'embed=1';
const parts = (fragment) => fragment.replace(/^#/, '').split('&');
const withoutEmbed = (fragment) => parts(fragment).filter((part) => part !== EmbedPart).join('&');

// Inside a course page: chosen before the page is laid out.
export const embedded = parts(location.hash).includes(EmbedPart);
if (embedded) document.body.classList.add('embed');

let exercise = '';
let linkOpened = () => {};
let opening = false;
let following = null;

// The exercise the link holds ('' for none), as its own text.
export const exerciseText = () => exercise;
export function setExerciseText(text) {
  exercise = text;
  follow();
}

// What to do once a link has been opened, with what it gave ({exercise, ...}, readLink's answer).
export function onLinkOpened(callback) {
  linkOpened = callback;
}

// The fragment's text of the view as it stands, without the '#'.
export function currentText() {
  const state = replay.isOpen() ? bridge.replayState() : {};
  const zoom = view.currentZoom();
  const text = bridge.linkText(panel.texts(), {
    event: state.position,
    zoom: zoom > 1 ? zoom : undefined,
    centre: zoom > 1 ? view.centre() : undefined,
    pixel: readout.chosenPixel() ?? undefined,
    allDigits: byId('AllDigits').checked,
    exercise,
  });
  return embedded ? `${text}&${EmbedPart}` : text;
}

// The page's address for the view: where the page is, without a fragment, and the view's.
export const currentLink = () => `${location.href.replace(/#.*$/, '')}#${currentText()}`;

// The address follows the view a moment after the learner's last change, in the place of the
// address there was.
function follow() {
  if (opening) return;
  clearTimeout(following);
  following = setTimeout(() => {
    following = null;
    if (opening) return;
    const link = currentLink();
    if (link !== location.href) history.replaceState(history.state, '', link);
  }, 250);
}

async function copyLink() {
  const link = currentLink();
  try {
    await navigator.clipboard.writeText(link);
    status(`Copied: ${link}`);
  } catch {
    // No clipboard here (an insecure origin, a frame not let to, or refused): shown to copy by hand.
    await showNotice(link);
  }
}

// Opens the view the address's fragment holds; without one, the initial picture, as if Start had
// been pressed. Nothing in a link is run but the boxes' entries, as Start runs them.
export async function open() {
  const fragment = withoutEmbed(location.hash);
  if (fragment === '') {
    await run.start();
    await run.runsDriven();
    return;
  }
  await openLink(fragment);
}

async function openLink(fragment) {
  opening = true;
  const notices = [];
  let link;
  try {
    link = bridge.readLink(fragment);
    if (link.notice) notices.push(link.notice);
    panel.setTexts(link.texts);
    await run.start();
    await run.runsDriven();
    if (link.allDigits !== byId('AllDigits').checked) {
      byId('AllDigits').checked = link.allDigits;
      byId('AllDigits').dispatchEvent(new Event('change'));
    }
    if (link.event !== undefined) {
      replay.open();
      if (replay.isOpen()) {
        const where = bridge.linkEvent(link.event, bridge.replayState().steps);
        if (where.notice) notices.push(where.notice);
        replay.goToEvent(where.position);
      }
    }
    if (link.pixel) readout.choosePixel(link.pixel);
    const zoom = link.zoom ?? 1;
    if (zoom > 1 || view.currentZoom() !== 1) view.showAt(zoom, zoom > 1 ? link.centre : undefined);
    exercise = link.exercise;
  } finally {
    opening = false;
  }
  linkOpened(link);
  if (notices.length > 0) showNotice(notices.join(' '));
}

export function wire() {
  byId('CopyLink').addEventListener('click', copyLink);
  // L on the view copies the link, as the button does.
  byId('View').addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey || (event.key !== 'l' && event.key !== 'L')) return;
    event.preventDefault();
    copyLink();
  });
  // Whatever the learner does may change the view: the address follows once it settles.
  for (const type of ['click', 'keyup', 'input', 'change', 'wheel']) {
    document.addEventListener(type, follow, { capture: true, passive: true });
  }
  byId('ViewScroll').addEventListener('scroll', follow, { passive: true });
  // A link put in the address bar of the page as it stands opens as on a load. (The address
  // that follows the view replaces itself without this event.)
  window.addEventListener('hashchange', () => {
    const fragment = withoutEmbed(location.hash);
    if (fragment !== '' && !opening) openLink(fragment);
  });
  new MutationObserver(follow).observe(byId('View'), { attributes: true, attributeFilter: ['data-runs', 'data-zoom'] });
}
