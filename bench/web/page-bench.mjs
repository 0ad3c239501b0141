// Opens the page ROUNDS times in one headless Chromium (the first visit fills the HTTP cache and
// is not counted) and prints the medians of: load to the initial picture (the page's mark
// "kestrune-initial-picture", from the navigation's start), the initial run's own time (its
// steps in WebAssembly, the browser's turns between curves left out), the painting of its pixels
// into the canvas, and the run from Start to its last curve with the turns.
//   node bench/web/page-bench.mjs URL [ROUNDS]

import { launch } from './cdp.mjs';

const [url, roundsText = '21'] = process.argv.slice(2);
const rounds = Number(roundsText);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const browser = await launch();
const figures = { load: [], run: [], paint: [], wall: [] };
try {
  for (let round = 0; round <= rounds; ++round) {
    const page = await browser.newPage();
    await page.goto(url);
    const measured = await page.evaluate(`(async () => {
      await window.kestrune.ready;
      const picture = performance.getEntriesByName('kestrune-initial-picture')[0];
      const ended = performance.getEntriesByName('kestrune-runs-ended')[0];
      return { load: picture.startTime, run: ended.detail.working, paint: ended.detail.painting, wall: ended.startTime - ended.detail.began };
    })()`);
    if (round === 0) {
      // A visit of some seconds with a few runs, as a user's: long enough for Chromium to cache
      // the module's compiled code with the HTTP cache (V8 writes it once the hot functions have
      // been optimized and two seconds have passed).
      await page.evaluate(`(async () => {
        const view = document.getElementById('View');
        for (let i = 0; i < 10; ++i) {
          const runs = Number(view.dataset.runs);
          document.getElementById('Start').click();
          while (Number(view.dataset.runs) === runs) await new Promise((r) => setTimeout(r, 5));
        }
        await new Promise((r) => setTimeout(r, 3000));
      })()`);
    }
    await page.close();
    if (round === 0) continue;
    for (const key of Object.keys(figures)) figures[key].push(measured[key]);
  }
} finally {
  await browser.close();
}
const show = (values) =>
  `median ${median(values).toFixed(1)} ms (fastest ${Math.min(...values).toFixed(1)}, slowest ${Math.max(...values).toFixed(1)})`;
console.log(`load to the initial picture (warm):  ${show(figures.load)}`);
console.log(`initial run, its own time:            ${show(figures.run)}`);
console.log(`painting its pixels into the canvas:  ${show(figures.paint)}`);
console.log(`initial run, Start to the last curve: ${show(figures.wall)}`);
