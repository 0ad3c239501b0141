// The page: the panel, the view, the readout and the replay over kestrune-web.wasm. Every number is
// read and every sentence is made in the WebAssembly module, reached through bridge.js; the other
// modules lay them out and drive the run, one curve at a time, giving the browser its turn after
// each curve.

import * as bridge from './bridge.js';
import * as dialogs from './dialogs.js';
import * as files from './files.js';
import * as keys from './keys.js';
import * as overlay from './overlay.js';
import * as panel from './panel.js';
import * as readout from './readout.js';
import * as replay from './replay.js';
import * as run from './run.js';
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
  for (const module of [dialogs, run, view, overlay, replay, files, keys, touch]) module.wire();
  view.onViewChange(overlay.draw);
  byId('View').addEventListener('click', (event) => {
    // A finger's tap is touch.js's.
    if (event.pointerType === 'touch') return;
    byId('View').focus();
    readout.choosePixel(view.pixelAt(event.clientX, event.clientY));
  });
  view.layout();
  view.paint();
  // The page opens with the picture of the initial texts, as if Start had been pressed.
  run.start();
  await run.runsDriven();
  performance.mark('kestrune-initial-picture');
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
