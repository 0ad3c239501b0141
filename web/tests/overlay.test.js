// The replay's overlay over a walked segment at 8 × zoom: the ideal line between the unrounded
// ends and, beside it, the line between the centres of the rounded end pixels, each where it must
// be; Save PNG gives the picture without them. And the chosen pixel's writes, each going to its
// event from the keyboard, with All digits for the step text and the readout.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  InitialTexts, canvasPixels, clickPixel, decodedPng, enterTexts, linesOf, openPage, pictureDifference, removeFolder,
  savedPng, scratchFolder, usePage,
} from './harness.js';

const context = usePage();
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

const IdealColour = [0, 90, 255];
const RoundedColour = [0, 150, 140];

// The initial picture's green curve 33, segment 27: from (95, 124) to (111, 118), its first end
// moved by rounding from (95.3494, ...), more than a third of a pixel.
const Segment = { curve: 'green curve 33 of 51', segment: 'segment 27 of ', p: [95, 124] };

const choosePixel = (page, [column, row]) => clickPixel(page, column, row);

const writeButtons = (page) => page.$$eval('#Writes button', (buttons) =>
  buttons.map((button) => ({ event: Number(button.dataset.event), text: button.textContent,
    name: button.getAttribute('aria-label') })));

// The overlay canvas's pixels once the scroll bars stand at (left, top) and it is drawn again.
const overlayAt = (page, left, top) => page.evaluate(async (x, y) => {
  const scroll = document.querySelector('#ViewScroll');
  scroll.scrollLeft = x;
  scroll.scrollTop = y;
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const canvas = document.querySelector('#ReplayOverlay');
  const view = document.querySelector('#View').getBoundingClientRect();
  const box = canvas.getBoundingClientRect();
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  return { width: canvas.width, height: canvas.height, data: [...data],
    originX: view.left - box.left, originY: view.top - box.top, unit: view.width / 500 };
}, left, top);

async function zoomTo8(page) {
  while ((await page.$eval('#View', (view) => Number(view.dataset.zoom))) < 8) await page.click('#ZoomIn');
  assert.equal(await page.$eval('#View', (view) => view.dataset.zoom), '8');
}

// Goes, from the keyboard, to the write of `pixel` that the segment made.
async function goToSegmentsWrite(page, pixel) {
  await choosePixel(page, pixel);
  const writes = await writeButtons(page);
  const index = writes.findIndex((write) => write.text.includes(Segment.curve) &&
    write.text.includes(Segment.segment));
  assert.ok(index >= 0, `no write of ${Segment.curve}, ${Segment.segment} in ${JSON.stringify(writes)}`);
  await page.focus(`#Writes li:nth-child(${index + 1}) button`);
  await page.keyboard.press('Enter');
  await page.waitForSelector('#Replay', { visible: true });
  return writes[index].event;
}

// "pixel (95, 124) from (95.3494, 123.956)" of the step text's P or Q line.
function endsOf(lines, name) {
  const line = lines.find((text) => text.startsWith(`${name} = `));
  const match = /pixel \((-?\d+), (-?\d+)\) from \(([^,]+), ([^)]+)\)/.exec(line);
  return { rounded: [Number(match[1]), Number(match[2])], unrounded: [Number(match[3]), Number(match[4])] };
}

function near(data, i, colour) {
  return data[i + 3] >= 160 && colour.every((value, k) => Math.abs(data[i + k] - value) <= 40);
}

// How far point (x, y) is from the segment a-b.
function distance([x, y], [ax, ay], [bx, by]) {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(x - (ax + t * dx), y - (ay + t * dy));
}

describe('the overlay over a walked segment', () => {
  test('at 8 × zoom both lines are drawn where they must be, and Save PNG gives only the picture',
    async () => {
      const page = await openPage(context);
      const picture = await canvasPixels(page);
      const event = await goToSegmentsWrite(page, Segment.p);
      const steps = await linesOf(page, '#StepText');
      assert.equal(steps[0].split(' ')[1], String(event));
      assert.ok(steps[1].includes(Segment.curve) && steps[1].includes(Segment.segment), steps[1]);
      const p = endsOf(steps, 'P'), q = endsOf(steps, 'Q');
      assert.deepEqual(p.rounded, Segment.p);

      await zoomTo8(page);
      // The scroll bars bring the segment into sight.
      const { width, height, data, originX, originY, unit } = await overlayAt(page, 85 * 8, 110 * 8);
      assert.equal(unit, 8);
      const at = ([x, y]) => [originX + x * unit, originY + y * unit];
      const idealP = at(p.unrounded.map((c) => c + 0.5)), idealQ = at(q.unrounded.map((c) => c + 0.5));
      const roundedP = at(p.rounded.map((c) => c + 0.5)), roundedQ = at(q.rounded.map((c) => c + 0.5));
      assert.ok(Math.hypot(idealP[0] - roundedP[0], idealP[1] - roundedP[1]) > unit / 3);
      for (const point of [idealP, idealQ, roundedP, roundedQ])
        assert.ok(point[0] > 5 && point[1] > 5 && point[0] < width - 5 && point[1] < height - 5, 'in sight');

      // Along each line, away from its ends' rings: the solid line covers its path but where the
      // dashed one crosses it on top, the dashed one about three fifths of its own.
      const colourAt = ([x, y]) => 4 * (Math.floor(y) * width + Math.floor(x));
      const covered = (a, b, colour) => {
        let hit = 0, seen = 0;
        for (let t = 0.1; t <= 0.9; t += 0.005) {
          const point = [a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])];
          seen++;
          if (near(data, colourAt(point), colour)) hit++;
        }
        return hit / seen;
      };
      const ideal = covered(idealP, idealQ, IdealColour);
      const rounded = covered(roundedP, roundedQ, RoundedColour);
      assert.ok(ideal > 0.8, `the ideal line covers ${ideal} of its path`);
      assert.ok(rounded > 0.4 && rounded < 0.9, `the dashed line covers ${rounded} of its path`);

      // No stray pixel of either colour: the rounded line's colour only along it, and the ideal
      // line's inside the segment's box (whose dashed frame has that colour too) only along it,
      // off the rings round its ends.
      const [left, top] = at([Math.min(p.rounded[0], q.rounded[0]), Math.min(p.rounded[1], q.rounded[1])]);
      const [right, bottom] = at([Math.max(p.rounded[0], q.rounded[0]) + 1, Math.max(p.rounded[1], q.rounded[1]) + 1]);
      let strayRounded = 0, strayIdeal = 0;
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          const centre = [x + 0.5, y + 0.5], i = 4 * (y * width + x);
          if (near(data, i, RoundedColour) && distance(centre, roundedP, roundedQ) > 2.5) strayRounded++;
          const inside = x > left + 3 && x < right - 3 && y > top + 3 && y < bottom - 3;
          const ring = Math.hypot(centre[0] - idealP[0], centre[1] - idealP[1]) < 5 ||
            Math.hypot(centre[0] - idealQ[0], centre[1] - idealQ[1]) < 5;
          if (inside && !ring && near(data, i, IdealColour) && distance(centre, idealP, idealQ) > 2.5) strayIdeal++;
        }
      }
      assert.equal(strayRounded, 0, 'pixels of the rounded line away from it');
      assert.equal(strayIdeal, 0, 'pixels of the ideal line away from it');

      // The legend names the two lines.
      const legends = await page.$$eval('#LineLegend li', (items) => items.map((item) => item.textContent.trim()));
      assert.equal(legends.length, 2);
      assert.ok(legends.every((text) => text.length > 0) && legends[0] !== legends[1], String(legends));

      // The PNG holds the picture as the run drew it, not the replay's step nor the overlay.
      const png = await decodedPng(page, await readFile(await savedPng(page, join(folder, 'downloads'))));
      assert.equal(pictureDifference(png, picture), '');
      assert.deepEqual(page.errors, []);
      await page.close();
    });

  // The pixel grid from the desktop's grid zoom on, at any device pixel ratio: not at zoom 1 on a
  // screen of four device pixels to one, where a raster pixel is four by four of them.
  test('draws the pixel grid from the grid zoom on', async () => {
    for (const [deviceScaleFactor, zoom, grid] of [[1, 3, false], [1, 4, true], [4, 1, false], [4, 5, true]]) {
      const what = `device pixel ratio ${deviceScaleFactor}, zoom ${zoom}`;
      const page = await openPage(context, { deviceScaleFactor });
      await goToSegmentsWrite(page, Segment.p);
      while ((await page.$eval('#View', (view) => Number(view.dataset.zoom))) < zoom) await page.click('#ZoomIn');
      assert.equal(await page.$eval('#View', (view) => Number(view.dataset.zoom)), zoom, what);
      const unit = zoom === 1 ? deviceScaleFactor : zoom;
      const { width, data } = await overlayAt(page, 85 * unit / deviceScaleFactor, 110 * unit / deviceScaleFactor);
      // Grid lines: black, faint.
      let gridPixels = 0;
      for (let i = 0; i < data.length; i += 4)
        if (data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 0 && data[i + 3] > 20 && data[i + 3] < 120) gridPixels++;
      if (grid) assert.ok(gridPixels > 4 * width, `${what}: ${gridPixels} grid pixels`);
      else assert.equal(gridPixels, 0, what);
      await page.close();
    }
  });

  test('each write of a pixel goes to its event from the keyboard; All digits shows every digit',
    async () => {
      const page = await openPage(context);
      await choosePixel(page, Segment.p);
      const writes = await writeButtons(page);
      assert.ok(writes.length >= 2, JSON.stringify(writes));
      // In the run's order, each named for screen readers by its words.
      for (let i = 1; i < writes.length; i++) assert.ok(writes[i].event > writes[i - 1].event);
      for (const write of writes) assert.ok(write.name.includes(`event ${write.event} of `), write.name);
      for (const [index, write] of writes.entries()) {
        await page.focus(`#Writes li:nth-child(${index + 1}) button`);
        await page.keyboard.press(index % 2 === 0 ? 'Enter' : 'Space');
        await page.waitForSelector('#Replay', { visible: true });
        assert.equal(await page.$eval('#ReplayPosition', (slider) => Number(slider.value)), write.event);
        const steps = await linesOf(page, '#StepText');
        assert.equal(steps[0].split(' ')[1], String(write.event));
        // The step's write is the chosen pixel's.
        assert.ok(steps.some((line) => line.includes(`(${Segment.p[0]}, ${Segment.p[1]})`)), steps.join('\n'));
      }

      // The last write again, with All digits: P's unrounded column of six digits grows to the
      // double's, which begins with them; off, the lines are those of before.
      const sixDigits = await linesOf(page, '#StepText');
      const readout = await linesOf(page, '#Readout');
      await page.click('#AllDigits');
      const allDigits = await linesOf(page, '#StepText');
      const before = endsOf(sixDigits, 'P'), now = endsOf(allDigits, 'P');
      assert.deepEqual(now.rounded, before.rounded);
      const columnText = (lines) => /from \(([^,]+),/.exec(lines.find((line) => line.startsWith('P = ')))[1];
      assert.ok(columnText(allDigits).length > columnText(sixDigits).length, columnText(allDigits));
      assert.ok(Math.abs(now.unrounded[0] - before.unrounded[0]) < 1e-3);
      assert.notDeepEqual(await linesOf(page, '#Readout'), readout);
      await page.click('#AllDigits');
      assert.deepEqual(await linesOf(page, '#StepText'), sixDigits);
      assert.deepEqual(await linesOf(page, '#Readout'), readout);
      assert.deepEqual(page.errors, []);
      await page.close();
    });

  // A segment left out was never walked: no line between its rounded ends is drawn over it.
  test('a segment left out gets no line between rounded ends', async () => {
    const page = await openPage(context);
    const texts = InitialTexts.map((text, i) => ['-1', '5', '-2'][i] ?? text);
    await enterTexts(page, texts);
    await page.click('#Start');
    await page.waitForFunction(() => document.querySelector('#View').dataset.runs === '2');
    await page.click('#ReplayOpen');
    await page.waitForSelector('#Replay', { visible: true });
    // The first segment left out that crosses the raster, found by the slider.
    const found = await page.evaluate(() => {
      const slider = document.querySelector('#ReplayPosition');
      const pixel = (lines, name) => {
        const match = /pixel \((-?\d+), (-?\d+)\)/.exec(lines.find((line) => line.startsWith(`${name} = `)) ?? '');
        return match && [Number(match[1]), Number(match[2])];
      };
      for (let position = 1; position <= Number(slider.max); position++) {
        slider.value = String(position);
        slider.dispatchEvent(new Event('input', { bubbles: true }));
        const lines = window.kestrune.stepText();
        if (!lines.some((line) => line.startsWith('left out whole'))) continue;
        const p = pixel(lines, 'P'), q = pixel(lines, 'Q');
        if (!p || !q) continue;
        for (let t = 0.1; t <= 0.9; t += 0.1) {
          const x = p[0] + t * (q[0] - p[0]), y = p[1] + t * (q[1] - p[1]);
          if (x >= 1 && y >= 1 && x < 498 && y < 498) return { position, inside: [x, y], lines };
        }
      }
      return null;
    });
    assert.ok(found, 'no segment left out crosses the raster');
    const steps = await linesOf(page, '#StepText');
    assert.deepEqual(steps, found.lines);
    const { inside } = found;
    await zoomTo8(page);
    const { width, height, data } = await overlayAt(page, (inside[0] - 30) * 8, (inside[1] - 30) * 8);
    let rounded = 0, ideal = 0;
    for (let i = 0; i < width * height * 4; i += 4) {
      if (near(data, i, RoundedColour)) rounded++;
      if (near(data, i, IdealColour)) ideal++;
    }
    assert.ok(ideal > 0, 'the segment is marked');
    assert.equal(rounded, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
