// Zoom, the pixel readout and the replay's step text, against the desktop's words for the same
// pixels and steps (kestrune-web-expect).

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  InitialTexts, canvasPixels, decodedPng, enterTexts, linesOf, nativeReadout, nativeSteps, openPage,
  startAndWait, usePage, viewState,
} from './harness.js';

const context = usePage();
const Turned = InitialTexts.map((text, i) => (i === 8 ? '200' : i === 9 ? '60' : text));

// The part of the view that shows, in canvas pixels, and where a pixel's centre is on screen.
async function viewGeometry(page) {
  return page.$eval('#View', (canvas) => {
    const box = canvas.getBoundingClientRect();
    let clip = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
    for (let element = canvas.parentElement; element; element = element.parentElement) {
      if (getComputedStyle(element).overflow === 'visible') continue;
      const r = element.getBoundingClientRect();
      clip = { left: Math.max(clip.left, r.left), top: Math.max(clip.top, r.top),
        right: Math.min(clip.right, r.right), bottom: Math.min(clip.bottom, r.bottom) };
    }
    return { left: box.left, top: box.top, scale: box.width / canvas.width, clip };
  });
}

const centre = (geometry, [column, row]) => ({
  x: geometry.left + (column + 0.5) * geometry.scale,
  y: geometry.top + (row + 0.5) * geometry.scale,
});

function visible(geometry, pixel) {
  const { x, y } = centre(geometry, pixel);
  const { clip, scale } = geometry;
  return x - scale / 2 >= clip.left && x + scale / 2 <= clip.right &&
    y - scale / 2 >= clip.top && y + scale / 2 <= clip.bottom;
}

// A red, a green and a white pixel, among those on screen.
async function chosenPixels(page) {
  const geometry = await viewGeometry(page);
  const { width, height, rgb } = await canvasPixels(page);
  const chosen = [];
  const wanted = [
    (r, g, b) => r > 0 && g === 0 && b === 0,
    (r, g, b) => r === 0 && g > 0 && b === 0,
    (r, g, b) => r === 255 && g === 255 && b === 255,
  ];
  for (const colour of wanted) {
    for (let i = 0; i < width * height; i += 7) {
      const pixel = [i % width, Math.floor(i / width)];
      if (colour(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]) && visible(geometry, pixel)) {
        chosen.push(pixel);
        break;
      }
    }
  }
  return chosen;
}

async function readoutAt(page, pixel) {
  const { x, y } = centre(await viewGeometry(page), pixel);
  await page.mouse.click(x, y);
  await page.waitForFunction(
    ([column, row]) => document.querySelector('#Readout').textContent
      .includes(`column ${column}, row ${row} `), { timeout: 5000 }, pixel);
  return linesOf(page, '#Readout');
}

describe('the instrument', () => {
  test('the readout says what the desktop says of a pixel, at every zoom', async () => {
    const page = await openPage(context);
    await enterTexts(page, Turned);
    assert.equal((await startAndWait(page)).state, 'done');
    const zoom = async () => (await viewState(page)).zoom;
    assert.equal(await zoom(), 1);
    const size = async () => (await viewGeometry(page)).scale;

    const steps = [
      // control, zoom after it
      ['#ZoomIn', 2], ['#ZoomIn', 3], ['#ZoomOut', 2], ['#ZoomIn', 3], ['#ZoomIn', 4],
      ['#ActualPixels', 1],
    ];
    for (const [control, expected] of [[null, 1], ...steps]) {
      if (control) await page.click(control);
      assert.equal(await zoom(), expected, `after ${control}`);
      // Whole canvas pixels to a block of `zoom` by `zoom` device pixels.
      const dpr = await page.evaluate(() => window.devicePixelRatio);
      assert.equal(Math.round((await size()) * dpr * 1000) / 1000, expected, 'shown scale');
      const pixels = await chosenPixels(page);
      assert.ok(pixels.length >= 2, `too few pixels on screen at zoom ${expected}`);
      const expectedLines = await nativeReadout(Turned, pixels);
      for (const [i, pixel] of pixels.entries()) {
        assert.deepEqual(await readoutAt(page, pixel), expectedLines[i], `pixel ${pixel}`);
      }
    }
    // The four corners of a 2 by 2 block at zoom 2 are one pixel.
    await page.click('#ZoomIn');
    const geometry = await viewGeometry(page);
    const [pixel] = await chosenPixels(page);
    const { x, y } = centre(geometry, pixel);
    for (const [dx, dy] of [[-0.9, -0.9], [0.9, -0.9], [-0.9, 0.9], [0.9, 0.9]]) {
      await page.mouse.click(x + dx * geometry.scale / 2, y + dy * geometry.scale / 2);
      assert.match((await linesOf(page, '#Readout'))[0], new RegExp(`^column ${pixel[0]}, row ${pixel[1]} `));
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The desktop's rule: a step goes by whole device pixels, past every zoom no larger than what
  // actual pixels show. At 1.5 device pixels to one, actual pixels show 2 by 2 device pixels, and
  // the first step in goes to 2.
  test('steps by the desktop\'s rule at a device pixel ratio of 1.5', async () => {
    const page = await openPage(context, { deviceScaleFactor: 1.5 });
    const steps = [['#ZoomIn', 2], ['#ZoomIn', 3], ['#ZoomOut', 2], ['#ZoomOut', 1], ['#ZoomIn', 2],
      ['#ActualPixels', 1]];
    for (const [control, expected] of steps) {
      await page.click(control);
      assert.equal((await viewState(page)).zoom, expected, `after ${control}`);
      const devicePixels = (await viewGeometry(page)).scale * 1.5;
      assert.ok(Math.abs(devicePixels - Math.round(devicePixels)) < 0.001, `${devicePixels} device pixels a pixel`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The screen's pixels themselves: each raster pixel a block of whole device pixels of its own
  // colour, no smoothing, at any device pixel ratio; the raster's last column and row hidden. A
  // window just wider than the sphere has lines in the raster's last column and row.
  test('the view shows the raster pixel for pixel on the screen', async () => {
    const edges = InitialTexts.map((text, i) => ['-3.01', '3.01', '-3.01'][i] ?? text);
    // Whole device pixel ratios only: at 1.5 CSS lengths in 64ths of a pixel cannot make the
    // canvas exactly 1000 device pixels wide, and the screenshot cannot tell the page's
    // resampling from its own.
    for (const [deviceScaleFactor, zoom] of [[1, 1], [2, 1], [1, 3], [2, 3]]) {
      const page = await openPage(context, { deviceScaleFactor });
      const what = `device pixel ratio ${deviceScaleFactor}, zoom ${zoom}`;
      await enterTexts(page, edges);
      assert.equal((await startAndWait(page)).state, 'done');
      while ((await viewState(page)).zoom < zoom) await page.click('#ZoomIn');
      assert.equal((await viewState(page)).zoom, zoom, what);
      const raster = await canvasPixels(page);
      const box = await page.evaluate(() => {
        const view = document.querySelector('#View').getBoundingClientRect();
        const scroll = document.querySelector('#ViewScroll');
        const shown = scroll.getBoundingClientRect();
        const left = shown.left + scroll.clientLeft, top = shown.top + scroll.clientTop;
        return { left: view.left, top: view.top, width: view.width, shownLeft: left,
          shownTop: top, right: left + scroll.clientWidth, bottom: top + scroll.clientHeight };
      });
      const unit = box.width / raster.width;
      const block = unit * deviceScaleFactor;
      assert.equal(block, Math.round(block), `${what}: ${block} device pixels a raster pixel`);
      // The whole raster pixels in sight, but for the last column and row.
      const c0 = Math.max(0, Math.ceil((box.shownLeft - box.left) / unit - 1e-6));
      const r0 = Math.max(0, Math.ceil((box.shownTop - box.top) / unit - 1e-6));
      const c1 = Math.min(raster.width - 1, Math.floor((box.right - box.left) / unit + 1e-6));
      const r1 = Math.min(raster.height - 1, Math.floor((box.bottom - box.top) / unit + 1e-6));
      // Screenshots are taken of whole CSS pixels; the page puts the view on whole device
      // pixels. Each of the screen's device pixels is compared with the raster pixel under it.
      const viewLeft = Math.round(box.left * deviceScaleFactor);
      const viewTop = Math.round(box.top * deviceScaleFactor);
      const shot = async (x, y, width, height) => {
        const left = Math.ceil(box.left + x * unit), top = Math.ceil(box.top + y * unit);
        // At least one CSS pixel, for a strip of one raster pixel that starts at a half.
        const right = Math.max(left + 1, Math.floor(box.left + (x + width) * unit));
        const bottom = Math.max(top + 1, Math.floor(box.top + (y + height) * unit));
        const picture = await decodedPng(page, await page.screenshot({
          clip: { x: left, y: top, width: right - left, height: bottom - top } }));
        assert.equal(picture.width, (right - left) * deviceScaleFactor, what);
        // The raster column and row of the picture's device pixel (x, y).
        picture.at = (px, py) => [
          Math.floor((left * deviceScaleFactor + px - viewLeft) / block),
          Math.floor((top * deviceScaleFactor + py - viewTop) / block)];
        return picture;
      };
      const screen = await shot(c0, r0, c1 - c0, r1 - r0);
      // The compositor may put the view a device pixel off where its box says; the blocks must
      // match at one such offset.
      const differences = (dx, dy) => {
        let wrong = 0, first = '';
        for (let y = 2; y < screen.height - 2; y++) {
          for (let x = 2; x < screen.width - 2; x++) {
            const [column, row] = screen.at(x - dx, y - dy);
            const r = 3 * (row * raster.width + column);
            const s = 3 * (y * screen.width + x);
            if (screen.rgb[s] !== raster.rgb[r] || screen.rgb[s + 1] !== raster.rgb[r + 1] ||
                screen.rgb[s + 2] !== raster.rgb[r + 2]) {
              if (!first) {
                first = `device pixel (${x}, ${y}) is ${[...screen.rgb.subarray(s, s + 3)]}, ` +
                  `its raster pixel (${column}, ${row}) ${[...raster.rgb.subarray(r, r + 3)]}`;
              }
              wrong++;
            }
          }
        }
        return { wrong, first };
      };
      let best = null;
      for (const dy of [0, 1, -1]) {
        for (const dx of [0, 1, -1]) {
          const tried = differences(dx, dy);
          if (!best || tried.wrong < best.wrong) best = tried;
        }
      }
      assert.equal(best.wrong, 0, `${what}: ${best.wrong} device pixels differ; ${best.first}`);
      if (zoom === 1) {
        // The last column and row have lines in them, and none of them shows.
        const last = (at) => [...raster.rgb.subarray(3 * at, 3 * at + 3)].some((v) => v !== 255);
        const inked = (count, at) => Array.from({ length: count }, (_, i) => at(i)).some(last);
        assert.ok(inked(raster.height, (i) => i * raster.width + raster.width - 1), 'no ink');
        assert.ok(inked(raster.width, (i) => (raster.height - 1) * raster.width + i), 'no ink');
        for (const [strip, name] of [[await shot(raster.width - 1, 0, 1, raster.height - 1), 'column'],
          [await shot(0, raster.height - 1, raster.width - 1, 1), 'row']]) {
          // Whatever is there instead, a border or the background, is of one colour.
          const colours = new Set();
          for (let i = 0; i < strip.rgb.length; i += 3) colours.add(strip.rgb.subarray(i, i + 3).join());
          assert.equal(colours.size, 1, `${what}: the last ${name} shows: ${[...colours].join(' ')}`);
        }
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  // A plain wheel scrolls; Ctrl + wheel zooms about the pixel under the mouse.
  test('Ctrl + wheel over the view zooms in and out, about the pixel under the mouse', async () => {
    const page = await openPage(context);
    const zoom = async () => (await viewState(page)).zoom;
    const pixel = [180, 120];
    const { x, y } = centre(await viewGeometry(page), pixel);
    await page.mouse.move(x, y);
    await page.mouse.wheel({ deltaY: -120 });
    assert.equal(await zoom(), 1);
    await page.keyboard.down('Control');
    for (const expected of [2, 3]) {
      await page.mouse.wheel({ deltaY: -120 });
      await page.waitForFunction((z) => Number(document.querySelector('#View').dataset.zoom) === z,
        { timeout: 5000 }, expected);
      // The pixel stays under the mouse.
      const now = centre(await viewGeometry(page), pixel);
      assert.ok(Math.abs(now.x - x) <= expected && Math.abs(now.y - y) <= expected,
        `at zoom ${expected} the pixel moved from (${x}, ${y}) to (${now.x}, ${now.y})`);
    }
    await page.mouse.wheel({ deltaY: 120 });
    await page.waitForFunction(() => Number(document.querySelector('#View').dataset.zoom) === 2,
      { timeout: 5000 });
    await page.keyboard.up('Control');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the replay\'s step text is the desktop\'s for the same steps', async () => {
    const page = await openPage(context);
    await enterTexts(page, Turned);
    assert.equal((await startAndWait(page)).state, 'done');
    await page.click('#ReplayOpen');
    await page.waitForSelector('#Replay', { visible: true });
    const buttons = {
      '#Home': 'home', '#StepForward': 'forward', '#SegmentForward': 'segment-forward',
      '#CurveForward': 'curve-forward', '#StepBack': 'back', '#SegmentBack': 'segment-back',
      '#CurveBack': 'curve-back', '#End': 'end',
    };
    const clicks = ['#Home', '#StepBack', '#StepForward', '#StepForward', '#SegmentForward',
      '#StepForward', '#CurveForward', '#CurveForward', '#SegmentForward', '#StepBack',
      '#SegmentBack', '#CurveBack', '#CurveBack', '#End', '#StepForward', '#StepBack',
      '#SegmentBack', '#Home'];
    const expected = await nativeSteps(Turned, clicks.map((id) => buttons[id]));
    for (const [i, id] of clicks.entries()) {
      await page.click(id);
      assert.deepEqual(await linesOf(page, '#StepText'), expected[i], `after ${clicks.slice(0, i + 1).join(' ')}`);
      // The test hook tells the same.
      assert.deepEqual(await page.evaluate(() => window.kestrune.stepText()), expected[i]);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // While the replay shows a step, the readout speaks of the picture as it stood then.
  test('the readout during the replay is the desktop\'s for the step shown', async () => {
    const page = await openPage(context);
    await enterTexts(page, Turned);
    assert.equal((await startAndWait(page)).state, 'done');
    await page.click('#ReplayOpen');
    await page.waitForSelector('#Replay', { visible: true });
    await page.click('#Home');
    // Pixels the first segments write, and one no line touches.
    const early = await nativeSteps(Turned, ['home', 'segment-forward', 'segment-forward']);
    const ends = early.slice(1).flatMap((lines) => lines.filter((line) => line.startsWith('P = ') ||
      line.startsWith('Q = ')).map((line) => /pixel \((\d+), (\d+)\)/.exec(line).slice(1).map(Number)));
    const pixels = [...ends.slice(0, 3), [5, 5]];
    const script = [['#Home', 'home'], ['#SegmentForward', 'segment-forward'],
      ['#SegmentForward', 'segment-forward'], ['#CurveForward', 'curve-forward'],
      ['#StepBack', 'back'], ['#End', 'end']];
    const actions = script.flatMap(([, action]) => [action, ...pixels.map((p) => `readout:${p}`)]);
    const expected = await nativeSteps(Turned, actions);
    let at = 0;
    for (const [id] of script) {
      await page.click(id);
      at++;
      for (const pixel of pixels) {
        assert.deepEqual(await readoutAt(page, pixel), expected[at], `${id}, pixel ${pixel}`);
        at++;
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
