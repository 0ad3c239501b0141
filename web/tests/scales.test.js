// The view on the screens the page is used on: at zoom 1 the whole picture in sight, each raster
// pixel a whole block of device pixels, at the device pixel ratios of laptops at 100 % to 175 %,
// of Macs and of phones; and the view under fingers: a tap chooses a pixel through the loupe, two
// fingers pinch the zoom about the point between them, and the page itself does not move.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  InitialTexts, canvasPixels, decodedPng, nativePicture, openPage, pictureDifference, removeFolder,
  scratchFolder, usePage, viewState,
} from './harness.js';

const context = usePage();
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

const Laptop = { width: 1024, height: 768 };
const Phone = { width: 390, height: 844 };

// The device pixel ratio, the window, and the block of device pixels a raster pixel takes at
// zoom 1: the largest whole one up to the ratio with which 500 pixels fit the view's room.
const Screens = [
  [1, Laptop, 1], [1.25, Laptop, 1], [1.5, Laptop, 1], [1.75, Laptop, 1], [2, Laptop, 2],
  [2.625, Laptop, 2], [3, Laptop, 3], [3, Phone, 2],
];

// Where the view is on the page, in CSS pixels.
const geometry = (page) => page.evaluate(() => {
  const rect = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width };
  };
  const scroll = document.querySelector('#ViewScroll');
  // The scroll box less its borders, in fractions of a CSS pixel (clientWidth is rounded).
  const outer = scroll.getBoundingClientRect();
  const style = getComputedStyle(scroll);
  const border = (side) => parseFloat(style[`border${side}Width`]);
  return {
    view: rect(document.querySelector('#View')),
    clip: rect(document.querySelector('#ViewClip')),
    shown: { left: outer.left + border('Left'), top: outer.top + border('Top'),
      right: outer.right - border('Right'), bottom: outer.bottom - border('Bottom') },
    scrolls: scroll.scrollWidth > scroll.clientWidth || scroll.scrollHeight > scroll.clientHeight,
    // The screenshot's clip is in the document's coordinates.
    scrollX: window.scrollX, scrollY: window.scrollY,
  };
});

describe('the view at every screen scale', () => {
  test('at zoom 1 shows the whole picture, pixel for pixel in whole device pixels', async () => {
    const expected = await nativePicture(InitialTexts, folder);
    for (const [ratio, viewport, block] of Screens) {
      const what = `device pixel ratio ${ratio} in ${viewport.width} x ${viewport.height}`;
      const page = await openPage(context, { deviceScaleFactor: ratio, viewport });
      assert.equal((await viewState(page)).zoom, 1, what);
      const raster = await canvasPixels(page);
      assert.equal(pictureDifference(raster, expected), '', what);
      // In the window, for its screenshot below.
      await page.$eval('#ViewScroll', (scroll) => scroll.scrollIntoView({ block: 'nearest' }));
      const box = await geometry(page);
      // Each raster pixel `block` device pixels a side.
      const devicePixels = box.view.width * ratio;
      assert.ok(Math.abs(devicePixels - 500 * block) < 0.1, `${what}: ${devicePixels} device pixels for 500`);
      // Columns and rows 0 to 498 in sight without scrolling, the last ones out of it: in CSS
      // lengths, which are in 64ths of a pixel, to a tenth of a device pixel.
      const unit = box.view.width / 500;
      const notAfter = (a, b) => (a - b) * ratio < 0.1;
      assert.equal(box.scrolls, false, `${what}: the view scrolls`);
      assert.ok(notAfter(box.shown.left, box.view.left) && notAfter(box.shown.top, box.view.top), what);
      assert.ok(notAfter(box.view.left + 499 * unit, box.shown.right), `${what}: column 498 cut`);
      assert.ok(notAfter(box.view.top + 499 * unit, box.shown.bottom), `${what}: row 498 cut`);
      assert.ok(notAfter(box.clip.right, box.view.left + 499 * unit), `${what}: column 499 shows`);
      assert.ok(notAfter(box.clip.bottom, box.view.top + 499 * unit), `${what}: row 499 shows`);

      // The window's device pixels over the view, each the colour of the raster pixel under it.
      const shot = await decodedPng(page, await page.screenshot({ captureBeyondViewport: false }));
      assert.equal(shot.width, Math.round(viewport.width * ratio), what);
      const originX = Math.round(box.view.left * ratio), originY = Math.round(box.view.top * ratio);
      const first = [Math.ceil(box.shown.left * ratio), Math.ceil(box.shown.top * ratio)];
      const last = [Math.floor(box.shown.right * ratio), Math.floor(box.shown.bottom * ratio)];
      // The screenshot may put the view a device pixel or two off where its box says (the box is
      // in 64ths of a CSS pixel, the scrolled area is put on whole device pixels); the blocks
      // must match at one such offset, every device pixel of them.
      const wrongAt = (dx, dy) => {
        let wrong = 0, example = '';
        for (let y = first[1] + 2; y < last[1] - 2; y++) {
          for (let x = first[0] + 2; x < last[0] - 2; x++) {
            const column = Math.floor((x - originX - dx) / block), row = Math.floor((y - originY - dy) / block);
            if (column < 0 || row < 0 || column > 498 || row > 498) continue;
            const r = 3 * (row * 500 + column), s = 3 * (y * shot.width + x);
            if (shot.rgb[s] !== raster.rgb[r] || shot.rgb[s + 1] !== raster.rgb[r + 1] || shot.rgb[s + 2] !== raster.rgb[r + 2]) {
              if (!example) example = `device pixel (${x}, ${y}) is ${[...shot.rgb.subarray(s, s + 3)]}, raster pixel (${column}, ${row}) ${[...raster.rgb.subarray(r, r + 3)]}`;
              wrong++;
            }
          }
        }
        return { wrong, example };
      };
      let best = null;
      for (const dy of [0, 1, -1, 2, -2]) {
        for (const dx of [0, 1, -1, 2, -2]) {
          const tried = wrongAt(dx, dy);
          if (!best || tried.wrong < best.wrong) best = { ...tried, dx, dy };
        }
      }
      assert.equal(best.wrong, 0, `${what}: ${best.wrong} device pixels differ at best (${best.dx}, ${best.dy}) off; ${best.example}`);
      assert.deepEqual(page.errors, [], what);
      await page.close();
    }
  });

  test('follows the room when the window or the scale changes', async () => {
    const page = await openPage(context, { deviceScaleFactor: 2 });
    const block = async () => (await geometry(page)).view.width * (await page.evaluate(() => devicePixelRatio)) / 500;
    assert.equal(await block(), 2);
    // Narrower than 1000 device pixels: one device pixel a raster pixel, and still all in sight.
    await page.setViewport({ width: 420, height: 900, deviceScaleFactor: 2 });
    await page.waitForFunction(() => document.querySelector('#View').getBoundingClientRect().width === 250);
    assert.equal((await geometry(page)).scrolls, false);
    // Another scale in the same window.
    await page.setViewport({ width: 1400, height: 1200, deviceScaleFactor: 3 });
    await page.waitForFunction(() => Math.abs(document.querySelector('#View').getBoundingClientRect().width - 500) < 0.01);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// Touches through the browser's own touch input, as a touch screen gives them.
async function touch(page) {
  const session = await page.createCDPSession();
  const send = (type, points) => session.send('Input.dispatchTouchEvent',
    { type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })) });
  return {
    start: (points) => send('touchStart', points),
    move: (points) => send('touchMove', points),
    end: () => send('touchEnd', []),
  };
}

// The middle of raster pixel (column, row) on the page.
const pixelCentre = (page, [column, row]) => page.$eval('#View', (canvas, x, y) => {
  const box = canvas.getBoundingClientRect();
  const unit = box.width / canvas.width;
  return [box.left + (x + 0.5) * unit, box.top + (y + 0.5) * unit];
}, column, row);

// A pixel of the picture with white pixels on both sides of it in its row: a line one pixel wide.
function thinLinePixel(raster) {
  const white = (x, y) => raster.rgb.subarray(3 * (y * 500 + x), 3 * (y * 500 + x) + 3).every((v) => v === 255);
  for (let y = 200; y < 300; y++) {
    for (let x = 200; x < 300; x++) if (!white(x, y) && white(x - 1, y) && white(x + 1, y)) return [x, y];
  }
  throw new Error('no one-pixel line');
}

const pageUnmoved = (page) => page.evaluate(() => ({
  x: window.scrollX, y: window.scrollY, scale: window.visualViewport.scale }));

describe('the view under fingers', () => {
  test('a tap chooses a pixel: the loupe shows it, a moved finger moves it, the lift chooses it', async () => {
    const page = await openPage(context, { deviceScaleFactor: 3, viewport: { ...Phone, hasTouch: true } });
    const line = thinLinePixel(await canvasPixels(page));
    await page.$eval('#View', (view) => view.scrollIntoView());
    const before = await pageUnmoved(page);
    const fingers = await touch(page);
    // The finger goes down a pixel to the left of the line and moves onto it.
    const [x, y] = await pixelCentre(page, [line[0] - 1, line[1]]);
    await fingers.start([[x, y]]);
    const loupe = await page.$eval('#Loupe', (element) => ({ hidden: element.hidden, x: Number(element.dataset.x),
      y: Number(element.dataset.y), bottom: element.getBoundingClientRect().bottom }));
    assert.deepEqual([loupe.hidden, loupe.x, loupe.y], [false, line[0] - 1, line[1]]);
    assert.ok(loupe.bottom < y - 20, 'the loupe is under the finger');
    const [onLine] = await pixelCentre(page, line);
    await fingers.move([[onLine, y]]);
    assert.deepEqual(await page.$eval('#Loupe', (element) => [Number(element.dataset.x), Number(element.dataset.y)]), line);
    await fingers.end();
    await page.waitForFunction((column, row) => window.kestrune.readoutText()[0]?.includes(`column ${column}, row ${row} `),
      { timeout: 5000 }, line[0], line[1]);
    assert.equal(await page.$eval('#Loupe', (element) => element.hidden), true);
    assert.deepEqual(await pageUnmoved(page), before);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('two fingers pinch the zoom about the point between them and pan the view', async () => {
    const page = await openPage(context, { deviceScaleFactor: 1, viewport: { ...Laptop, hasTouch: true } });
    const before = await pageUnmoved(page);
    const fingers = await touch(page);
    const target = [250, 250];
    const [x, y] = await pixelCentre(page, target);
    await fingers.start([[x - 20, y], [x + 20, y]]);
    // Spread to four times the distance: about four times the zoom, and the pixel between the
    // fingers stays between them.
    for (let spread = 25; spread <= 80; spread += 5) await fingers.move([[x - spread, y], [x + spread, y]]);
    await fingers.end();
    const zoom = (await viewState(page)).zoom;
    assert.ok(zoom >= 3 && zoom <= 5, `zoom ${zoom} after spreading the fingers four times as far apart`);
    const under = await page.evaluate((px, py) => {
      const box = document.querySelector('#View').getBoundingClientRect();
      const unit = box.width / 500;
      return [Math.floor((px - box.left) / unit), Math.floor((py - box.top) / unit)];
    }, x, y);
    assert.ok(Math.abs(under[0] - target[0]) <= 1 && Math.abs(under[1] - target[1]) <= 1,
      `pixel (${under}) between the fingers, not (${target})`);
    // Two fingers moved together pan the view with them.
    const scrolled = () => page.$eval('#ViewScroll', (scroll) => [scroll.scrollLeft, scroll.scrollTop]);
    const [left, top] = await scrolled();
    await fingers.start([[x - 40, y], [x + 40, y]]);
    for (let moved = 5; moved <= 30; moved += 5) await fingers.move([[x - 40 - moved, y - moved], [x + 40 - moved, y - moved]]);
    await fingers.end();
    assert.deepEqual(await scrolled(), [left + 30, top + 30], 'panned');
    assert.equal((await viewState(page)).zoom, zoom);
    // Closing the fingers again goes back to zoom 1; nothing was chosen.
    await fingers.start([[x - 80, y], [x + 80, y]]);
    for (let spread = 70; spread >= 10; spread -= 10) await fingers.move([[x - spread, y], [x + spread, y]]);
    await fingers.end();
    assert.equal((await viewState(page)).zoom, 1);
    assert.deepEqual(await page.evaluate(() => window.kestrune.readoutText()), []);
    assert.deepEqual(await pageUnmoved(page), before);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
