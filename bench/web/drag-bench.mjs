// Frames a second while the mouse drags the view and turns the sphere, in one headless Chromium:
// for each CPU speed (full, and slowed 4 x with Emulation.setCPUThrottlingRate, as a low-end
// Chromebook), ROUNDS drags of SECONDS each, the mouse moved by the browser's own input a pixel
// at a time back and forth; a frame is a picture drawn whole and shown (the view's count of
// ended runs). Prints the medians, with the frames the browser showed (requestAnimationFrame).
//   node bench/web/drag-bench.mjs URL [ROUNDS] [SECONDS]

import { launch, median, tenStarts } from './cdp.mjs';

const [url, roundsText = '7', secondsText = '3'] = process.argv.slice(2);
const rounds = Number(roundsText), seconds = Number(secondsText);

const browser = await launch();
const results = [];
try {
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride',
    { width: 1400, height: 1200, deviceScaleFactor: 1, mobile: false });
  await page.goto(url);
  const from = await page.evaluate(`(async () => {
    ${tenStarts}
    const view = document.getElementById('View');
    view.scrollIntoView();
    const box = view.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  })()`);
  const mouse = (type, x, y, buttons) => page.send('Input.dispatchMouseEvent',
    { type, x, y, button: 'left', buttons, clickCount: type === 'mouseMoved' ? 0 : 1 });
  for (const rate of [1, 4]) {
    await page.send('Emulation.setCPUThrottlingRate', { rate });
    const fps = [], shown = [];
    const start = await page.evaluate(`(async () => {
      const view = document.getElementById('View');
      const times = [];
      for (let i = 0; i < 5; ++i) {
        const runs = Number(view.dataset.runs);
        document.getElementById('Start').click();
        while (Number(view.dataset.runs) === runs) await new Promise((r) => setTimeout(r, 5));
        times.push(performance.getEntriesByName('kestrune-runs-ended').at(-1).detail.working);
      }
      return times;
    })()`);
    for (let round = 0; round < rounds; ++round) {
      await page.evaluate(`(() => {
        window.benchFrames = 0;
        const round = (window.benchRound = (window.benchRound ?? 0) + 1);
        const count = () => {
          if (window.benchRound !== round) return;
          ++window.benchFrames;
          requestAnimationFrame(count);
        };
        requestAnimationFrame(count);
        window.benchRuns = Number(document.getElementById('View').dataset.runs);
      })()`);
      await mouse('mouseMoved', from.x, from.y, 0);
      await mouse('mousePressed', from.x, from.y, 1);
      const began = performance.now();
      // Past the drag's threshold, then back and forth over 120 pixels, a pixel a move.
      let dx = 0, step = 1;
      while (performance.now() - began < seconds * 1000) {
        dx += step;
        if (Math.abs(dx) >= 120) step = -step;
        await mouse('mouseMoved', from.x + 20 + dx, from.y + dx / 4, 1);
      }
      const counted = await page.evaluate(`(() => {
        ++window.benchRound;
        return { runs: Number(document.getElementById('View').dataset.runs) - window.benchRuns, frames: window.benchFrames };
      })()`);
      const elapsed = (performance.now() - began) / 1000;
      await mouse('mouseReleased', from.x + 20 + dx, from.y + dx / 4, 0);
      await page.evaluate(`(async () => {
        const view = document.getElementById('View');
        while (view.dataset.turning !== undefined || view.dataset.state === 'drawing')
          await new Promise((r) => setTimeout(r, 5));
      })()`);
      fps.push(counted.runs / elapsed);
      shown.push(counted.frames / elapsed);
    }
    results.push({ rate, fps, shown, start });
  }
  await page.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await page.close();
} finally {
  await browser.close();
}
const show = (values) =>
  `median ${median(values).toFixed(1)} (slowest ${Math.min(...values).toFixed(1)}, fastest ${Math.max(...values).toFixed(1)})`;
for (const { rate, fps, shown, start } of results) {
  const speed = rate === 1 ? 'CPU at full speed' : `CPU slowed ${rate} x`;
  console.log(`${speed}: pictures a second while dragging ${show(fps)}; frames shown a second ${show(shown)};` +
    ` a Start's steps median ${median(start).toFixed(1)} ms`);
}
