// The page's first picture and the replay's step, in one headless Chromium, for each CPU speed
// (full, and slowed 4 x with Emulation.setCPUThrottlingRate, as a low-end Chromebook):
// - navigation to the first full picture (the page's mark "kestrune-initial-picture"), ROUNDS
//   visits after one that fills the HTTP cache and the module's code cache, with the initial
//   run's own time and its painting;
// - one step forward of the open replay from event 20000, as pressing "." makes it (the key on the replay's
//   slider), STEPS times: from the key to its words laid out and its overlay painted into the
//   canvas (the step's script, style and layout, the key taken at the start of a frame), and the
//   frames while a step is taken each frame, as playing does (the time between frames; 16.7 ms
//   is the screen's rate).
// Prints the medians.
//   node bench/web/replay-bench.mjs URL [ROUNDS] [STEPS]

import { firstVisit, launch, median, newTab, openingTimes } from './cdp.mjs';

const [url, roundsText = '11', stepsText = '301'] = process.argv.slice(2);
const rounds = Number(roundsText), steps = Number(stepsText);
const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))];

const browser = await launch();
const results = [];
const newPage = (rate) => newTab(browser, { width: 1366, height: 768, rate });
try {
  // The visit that fills the caches, as page-bench's.
  await firstVisit(browser, url, { width: 1366, height: 768 });
  for (const rate of [1, 4]) {
    const load = [], run = [], paint = [];
    for (let round = 0; round < rounds; ++round) {
      const page = await newPage(rate);
      await page.goto(url);
      const measured = await openingTimes(page);
      load.push(measured.load);
      run.push(measured.run);
      paint.push(measured.paint);
      await page.close();
    }
    const page = await newPage(rate);
    await page.goto(url);
    const stepped = await page.evaluate(`(async () => {
      await window.kestrune.ready;
      const byId = (id) => document.getElementById(id);
      byId('ReplayOpen').click();
      if (byId('Replay').hidden) throw new Error('the replay did not open');
      // The replay opens at the run's end: from an event in the middle of the run.
      byId('ReplayEvent').value = '20000';
      byId('ReplayGoTo').click();
      const slider = byId('ReplayPosition');
      slider.focus();
      const words = byId('StepText');
      const press = () => slider.dispatchEvent(new KeyboardEvent('keydown', { key: '.', bubbles: true, cancelable: true }));
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      const before = Number(slider.value);
      // One step a frame, timed from the frame's start to its words laid out.
      const step = [];
      for (let i = 0; i < ${steps}; ++i) {
        await frame();
        const began = performance.now();
        press();
        words.getBoundingClientRect();
        step.push(performance.now() - began);
      }
      const moved = Number(slider.value) - before;
      // Playing's way: a step in each frame's callback, the time between frames.
      const between = [];
      let last = await frame();
      for (let i = 0; i < ${steps}; ++i) {
        const now = await new Promise((resolve) => requestAnimationFrame((time) => {
          press();
          resolve(time);
        }));
        between.push(now - last);
        last = now;
      }
      return { step, between, moved };
    })()`);
    if (stepped.moved !== steps) throw new Error(`the replay moved ${stepped.moved} steps of ${steps}`);
    await page.close();
    results.push({ rate, load, run, paint, ...stepped });
  }
} finally {
  await browser.close();
}
const show = (values) =>
  `median ${median(values).toFixed(1)} ms (fastest ${Math.min(...values).toFixed(1)}, 90 % within ${quantile(values, 0.9).toFixed(1)}, slowest ${Math.max(...values).toFixed(1)})`;
for (const { rate, load, run, paint, step, between } of results) {
  const speed = rate === 1 ? 'CPU at full speed' : `CPU slowed ${rate} x`;
  console.log(`${speed}:`);
  console.log(`  navigation to the first full picture:     ${show(load)}`);
  console.log(`    of it the initial run's own time:       ${show(run)}`);
  console.log(`    and painting its pixels into the canvas: ${show(paint)}`);
  console.log(`  a replay step (".") to its words drawn:   ${show(step)}`);
  console.log(`  frame to frame, stepping each frame:      ${show(between)}`);
}
