// Opens the page ROUNDS times in one headless Chromium (the first visit fills the HTTP cache and
// is not counted) and prints the medians of: load to the initial picture (the page's mark
// "kestrune-initial-picture", from the navigation's start), the initial run's own time (its
// steps in WebAssembly, the browser's turns between curves left out), the painting of its pixels
// into the canvas, and the run from Start to its last curve with the turns.
//   node bench/web/page-bench.mjs URL [ROUNDS]

import { firstVisit, launch, median, newTab, openingTimes } from './cdp.mjs';

const [url, roundsText = '21'] = process.argv.slice(2);
const rounds = Number(roundsText);

const browser = await launch();
const figures = { load: [], run: [], paint: [], wall: [] };
try {
  await firstVisit(browser, url);
  for (let round = 0; round < rounds; ++round) {
    const page = await newTab(browser);
    await page.goto(url);
    const measured = await openingTimes(page);
    await page.close();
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
