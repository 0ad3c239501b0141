//# allFunctionsCalledOnLoad
// The page: the panel, the view, the readout and the replay over kestrune-web.wasm. Every number is
// read and every sentence is made in the WebAssembly module, reached through bridge.js; the other
// modules lay them out and drive the run, one curve at a time, giving the browser its turn after
// each curve.
//
// The first line of each of the page's modules (and of kestrune-web.js, from compile-hint.js) asks
// the browser to compile all of the module's functions at once, while it loads the module away
// from the page's thread, rather than each one there when it is first called: most are called
// while the page opens, where on a slow machine compiling them one by one took a good part of the
// time to the first picture.

import * as bridge from './bridge.js';
import * as dialogs from './dialogs.js';
import * as drag from './drag.js';
import * as files from './files.js';
import * as keys from './keys.js';
import * as link from './link.js';
import * as overlay from './overlay.js';
import * as panel from './panel.js';
import * as predict from './predict.js';
import * as readout from './readout.js';
import * as replay from './replay.js';
import * as run from './run.js';
import * as trace from './trace.js';
import * as screen from './screen.js';
import * as touch from './touch.js';
import * as view from './view.js';

const byId = (id) => document.getElementById(id);

async function load() {
  await bridge.load();
  // The page has started: the word of what to do when it does not goes.
  byId('NotStarted').remove();
  panel.build();
  const legends = bridge.lineLegends();
  byId('IdealLineLegend').textContent = legends.ideal;
  byId('RoundedLineLegend').textContent = legends.rounded;
  for (const module of [dialogs, run, view, overlay, replay, files, keys, link, trace, predict, screen, touch, drag]) module.wire();
  view.onViewChange(overlay.draw);
  byId('View').addEventListener('click', (event) => {
    // A finger's tap is touch.js's.
    if (event.pointerType === 'touch') return;
    byId('View').focus();
    readout.choosePixel(view.pixelAt(event.clientX, event.clientY));
    // The readout in sight, under a view that stays at the top of a phone's screen.
    const shown = byId('ReadoutWindow').getBoundingClientRect();
    if (shown.top > window.innerHeight - 60) byId('ReadoutWindow').scrollIntoView({ block: 'nearest' });
  });
  view.layout();
  view.paint();
  // The page opens with the picture of the initial texts, as if Start had been pressed, or with
  // the view its link holds.
  // An exercise set the link carries opens on the picture it is asked of.
  link.onLinkOpened((opened) => {
    if (opened.exercise) predict.openExercise(opened.exercise);
  });
  await link.open();
  performance.mark('kestrune-initial-picture');
  linkManifest();
  keepForOffline();
}

// The page's manifest, which makes it an app to install, is linked once the first picture is
// drawn: linked in the HTML, Chromium fetched and decoded its icon in the middle of the first run
// (13 ms on a CPU slowed 4 x).
function linkManifest() {
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
}

// Once served, the page keeps its files for use without a network (sw.js); a page opened as a
// file, or where the browser keeps no service workers, goes on without. A new version, once its
// files are all kept, is told to take over: this page has all of its own, and the next load is
// the new version's.
function keepForOffline() {
  if (!['http:', 'https:'].includes(location.protocol) || !navigator.serviceWorker) return;
  const takeOverOnce = (worker) => {
    if (!worker) return;
    const installed = () => worker.state === 'installed' && worker.postMessage('take over');
    if (worker.state === 'installed') installed();
    else worker.addEventListener('statechange', installed);
  };
  navigator.serviceWorker.register('sw.js').then((registration) => {
    takeOverOnce(registration.installing);
    takeOverOnce(registration.waiting);
    registration.addEventListener('updatefound', () => takeOverOnce(registration.installing));
  }).catch(() => {});
}

// For tests, and harmless: when the page is ready, the raster and the texts it shows, and the
// curves drawn.
const ready = load();
window.kestrune = {
  ready,
  raster: () => ({ width: bridge.Side, height: bridge.Side, rgb: bridge.rgb() }),
  stepText: () => [...byId('StepText').children].map((line) => line.textContent),
  readoutText: () => [...byId('Readout').children].map((line) => line.textContent),
  curves: run.curvesDrawn,
};
