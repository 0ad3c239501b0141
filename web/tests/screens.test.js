// The page on the screens its learners have: phones, a tablet, a laptop at 150 % and a small
// laptop. On each, no sideways scrolling of the page; after a click on a pixel its readout in
// sight; with the replay open and a step taken, the step's pixel shown by the view and on the
// screen, and the step's words in sight with it, also at 8 × where the view follows each step;
// on phones every button a finger's target. A phone's and a 150 % laptop's screenshots are left
// in the working folder as kestrune-web-phone.png and kestrune-web-laptop150.png (docs/ holds
// copies).

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { clickPixel, closeFault, faultOpen, openPage, startAndWait, typeInto, usePage } from './harness.js';

const context = usePage();

const phone = { isMobile: true, hasTouch: true };
const Screens = [
  { name: '360 × 640 phone', viewport: { width: 360, height: 640, deviceScaleFactor: 2, ...phone }, fingers: true },
  { name: '390 × 844 phone', viewport: { width: 390, height: 844, deviceScaleFactor: 3, ...phone }, fingers: true,
    screenshot: 'kestrune-web-phone.png' },
  { name: '768 × 1024 tablet', viewport: { width: 768, height: 1024, deviceScaleFactor: 2, ...phone }, fingers: true },
  { name: '1280 × 720 laptop at 150 %', viewport: { width: 1280, height: 720, deviceScaleFactor: 1.5 },
    screenshot: 'kestrune-web-laptop150.png' },
  { name: '1366 × 768 laptop', viewport: { width: 1366, height: 768, deviceScaleFactor: 1 } },
];

// How far past the screen the page reaches sideways, and the boxes of what must be in sight.
const layout = (page) => page.evaluate(() => {
  const box = (element) => {
    const { left, top, right, bottom } = element.getBoundingClientRect();
    return { left, top, right, bottom };
  };
  const view = document.querySelector('#ViewWindow');
  return {
    overflow: document.scrollingElement.scrollWidth - window.innerWidth,
    width: window.innerWidth,
    height: window.innerHeight,
    // What the view stays over on a phone: nothing under it is seen.
    covered: getComputedStyle(view).position === 'sticky' ? view.getBoundingClientRect().bottom : 0,
    scroll: box(document.querySelector('#ViewScroll')),
    // The part of the view that shows the picture, inside its borders and scroll bars.
    visible: (() => {
      const scroll = document.querySelector('#ViewScroll');
      const { left, top } = scroll.getBoundingClientRect();
      const x = left + scroll.clientLeft, y = top + scroll.clientTop;
      return { left: x, top: y, right: x + scroll.clientWidth, bottom: y + scroll.clientHeight };
    })(),
    readout: box(document.querySelector('#Readout')),
    readoutLines: document.querySelector('#Readout').children.length,
    words: box(document.querySelector('#StepText')),
    lastWords: box(document.querySelector('#StepText').lastElementChild ?? document.body),
  };
});

// Whether `inner` lies inside the screen, below what covers its top.
const inSight = (inner, shown, covered = 0) =>
  inner.left >= 0 && inner.right <= shown.width + 0.5 && inner.top >= covered - 0.5 && inner.top < shown.height &&
  inner.bottom > inner.top;

// The canvas point of raster pixel (x, y).
const pixelPoint = (page, x, y) => page.$eval('#View', (canvas, column, row) => {
  const box = canvas.getBoundingClientRect();
  const unit = box.width / canvas.width;
  return { x: box.left + (column + 0.5) * unit, y: box.top + (row + 0.5) * unit };
}, x, y);

test('every screen: nothing sideways, the readout and the step with the picture', async () => {
  for (const screen of Screens) {
    const page = await openPage(context, { viewport: screen.viewport });
    const what = screen.name;
    // A learner who has read the guide; the guide is reachable again from its button.
    if (await page.$eval('#Guide', (guide) => !guide.hidden)) await page.click('#GuideClose');
    let shown = await layout(page);
    assert.ok(shown.overflow <= 0, `${what}: the page is ${shown.overflow} px wider than the screen`);
    assert.ok(shown.scroll.right <= shown.width + 0.5, `${what}: the view reaches past the screen`);

    // A pixel on the sphere's outline the view shows at zoom 1 on every screen.
    await clickPixel(page, 100, 200);
    await page.waitForFunction(() => document.querySelector('#Readout').children.length > 0);
    shown = await layout(page);
    assert.ok(inSight(shown.readout, shown, shown.covered), `${what}: the readout at ${JSON.stringify(shown.readout)}`);
    // A phone as a learner holds it: the picture, and the readout of the pixel tapped.
    if (screen.screenshot === 'kestrune-web-phone.png') await page.screenshot({ path: screen.screenshot });

    await page.click('#ReplayOpen');
    await page.waitForFunction(() => !document.querySelector('#Replay').hidden);
    await page.click('#Home');
    for (let i = 0; i < 3; i++) await page.click('#SegmentForward');
    await page.waitForFunction(() => document.querySelector('#StepText').children.length > 2);
    if (screen.screenshot === 'kestrune-web-laptop150.png') await page.screenshot({ path: screen.screenshot });
    const step = await page.$eval('#StepText', (text) => text.textContent);
    const pixel = /step \d+ of \d+[^(]*\((\d+), (\d+)\)/.exec(step);
    assert.ok(pixel, `${what}: no pixel in the step's words: ${step}`);
    const at = await pixelPoint(page, Number(pixel[1]), Number(pixel[2]));
    shown = await layout(page);
    assert.ok(shown.overflow <= 0, `${what}, the replay open: ${shown.overflow} px wider than the screen`);
    // The step's pixel shown by the view, which follows the step, and on the screen.
    const inView = at.x >= shown.visible.left && at.x <= shown.visible.right &&
      at.y >= shown.visible.top && at.y <= shown.visible.bottom;
    assert.ok(inView, `${what}: the step's pixel ${pixel[1]}, ${pixel[2]} at ${at.x}, ${at.y} is outside the view ${JSON.stringify(shown.visible)}`);
    const onScreen = at.x >= 0 && at.x <= shown.width && at.y >= 0 && at.y <= shown.height;
    assert.ok(onScreen, `${what}: the step's pixel ${pixel[1]}, ${pixel[2]} at ${at.x}, ${at.y} is out of sight`);
    assert.ok(inSight(shown.words, shown, shown.covered), `${what}: the step's words at ${JSON.stringify(shown.words)}`);
    // Where the view does not stay over the page, the whole step and the readout are in sight
    // with it.
    if (!shown.covered) {
      assert.ok(shown.lastWords.bottom <= shown.height, `${what}: the step's last words at ${shown.lastWords.bottom}`);
      assert.ok(inSight(shown.readout, shown), `${what}, the replay open: the readout at ${JSON.stringify(shown.readout)}`);
    }

    if (screen.fingers) {
      const small = await page.$$eval('button', (buttons) => buttons
        .filter((button) => button.getClientRects().length > 0)
        .map((button) => ({ id: button.id || button.textContent.trim().slice(0, 30), ...button.getBoundingClientRect().toJSON() }))
        .filter((box) => box.width < 44 || box.height < 44)
        .map((box) => `${box.id} ${box.width} × ${box.height}`));
      assert.deepEqual(small, [], `${what}: buttons smaller than a finger`);
    }
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
});

// The page's own Zoom in, up to `most` device pixels a raster pixel or as far as it goes if less;
// returns the zoom reached.
async function zoomIn(page, most) {
  const zoom = () => page.$eval('#View', (view) => Number(view.dataset.zoom));
  for (let now = await zoom(), before = 0; now < most && now !== before; before = now, now = await zoom())
    await page.click('#ZoomIn');
  return zoom();
}

// The box on the page of raster pixel (x, y), one raster pixel a side, once the browser has drawn.
const pixelBox = (page, x, y) => page.evaluate(async (column, row) => {
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const canvas = document.querySelector('#View');
  const box = canvas.getBoundingClientRect();
  const unit = box.width / canvas.width;
  const left = box.left + column * unit, top = box.top + row * unit;
  return { left, top, right: left + unit, bottom: top + unit };
}, x, y);

const within = (inner, outer) => inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 &&
  inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;

// Zoomed in, the view shows a part of the picture: a replay that did not follow its step would
// leave it out of sight. On every screen each step's pixel, the first far from the middle the zoom
// kept in view, is brought into the view and is on the screen with the step's words.
test('every screen zoomed in: the view follows the replay\'s step', async () => {
  for (const screen of Screens) {
    const page = await openPage(context, { viewport: screen.viewport });
    const what = `${screen.name} zoomed in`;
    if (await page.$eval('#Guide', (guide) => !guide.hidden)) await page.click('#GuideClose');
    await page.click('#ReplayOpen');
    await page.waitForFunction(() => !document.querySelector('#Replay').hidden);
    const zoom = await zoomIn(page, 8);
    assert.equal(zoom, 8, `${what}: zoom ${zoom}`);
    await page.click('#Home');
    // The first write, at the lower pole, is out of the view before the step.
    const first = await pixelBox(page, 250, 451);
    assert.equal(within(first, (await layout(page)).visible), false, `${what}: the first write in view before the step`);
    // The lower pole, the upper pole at the curve's end, the lower again, the curve's middle and the
    // upper pole: each step far from the one before.
    const pixels = [];
    for (const moves of [['#StepForward'], ['#CurveForward'], ['#StepForward'], Array(25).fill('#SegmentForward'),
      ['#CurveForward']]) {
      for (const move of moves) await page.click(move);
      // The pixel the step wrote, from its last line.
      const line = await page.$eval('#StepText', (text) => text.lastElementChild?.textContent ?? '');
      const pixel = /\((\d+), (\d+)\)/.exec(line);
      assert.ok(pixel, `${what}: no pixel in the step's last words: ${line}`);
      const [x, y] = [Number(pixel[1]), Number(pixel[2])];
      pixels.push([x, y]);
      const at = await pixelBox(page, x, y);
      const shown = await layout(page);
      assert.ok(within(at, shown.visible),
        `${what}: the step's pixel ${x}, ${y} at ${JSON.stringify(at)} is outside the view ${JSON.stringify(shown.visible)}`);
      assert.ok(within(at, { left: 0, top: 0, right: shown.width, bottom: shown.height }),
        `${what}: the step's pixel ${x}, ${y} at ${JSON.stringify(at)} is out of sight`);
      assert.ok(inSight(shown.words, shown, shown.covered), `${what}: the step's words at ${JSON.stringify(shown.words)}`);
      assert.ok(shown.overflow <= 0, `${what}: ${shown.overflow} px wider than the screen`);
    }
    assert.deepEqual(pixels, [[250, 451], [262, 51], [250, 451], [421, 294], [261, 52]], what);
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
});

// The guide shows on a first visit, stays dismissed once dismissed, and comes back from its button.
test('the guide of a first visit', async () => {
  const browser = await context.browser.createBrowserContext();
  try {
    const page = await openPage({ ...context, browser }, {});
    assert.equal(await page.$eval('#Guide', (guide) => guide.hidden), false);
    assert.match(await page.$eval('#Guide', (guide) => guide.textContent), /click or tap a pixel/i);
    await page.click('#GuideClose');
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.kestrune.ready);
    assert.equal(await page.$eval('#Guide', (guide) => guide.hidden), true);
    await page.click('#GuideOpen');
    assert.equal(await page.$eval('#Guide', (guide) => guide.hidden), false);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

// What a box is for, and what is wrong with its text, are written beside it for everyone, not
// only in a tooltip or for a screen reader.
test('each box says what it is for, and its warning beside it', async () => {
  const page = await openPage(context, { viewport: { width: 390, height: 844, deviceScaleFactor: 3, ...phone } });
  const shown = (id) => page.$eval(`#${id}`, (element) => {
    const box = element.getBoundingClientRect();
    return box.width > 1 && box.height > 1 && getComputedStyle(element).visibility === 'visible' ? element.textContent : '';
  });
  assert.match(await shown('EditX1-Description'), /x range/);
  assert.match(await shown('EditBeta-Description'), /angle/);
  assert.equal(await shown('EditFi1-Warning'), '');
  await typeInto(page, 'EditFi1', 'abc');
  await startAndWait(page);
  if (await faultOpen(page)) await closeFault(page);
  const warning = await shown('EditFi1-Warning');
  assert.match(warning, /not a number/);
  assert.equal(warning, await page.$eval('#EditFi1', (input) => input.title));
  assert.deepEqual(page.errors, []);
});

// Printed: the picture, the ten entries and the readout, and no button; presenting: larger text.
test('the page printed and presented', async () => {
  const page = await openPage(context, { viewport: { width: 1366, height: 768 } });
  await clickPixel(page, 100, 200);
  const seen = () => page.evaluate(() => {
    const visible = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility === 'visible';
    return {
      buttons: [...document.querySelectorAll('button')].filter(visible).map((button) => button.id || button.textContent),
      shown: ['View', 'EditX1', 'EditBeta', 'Readout'].filter((id) => visible(document.getElementById(id))),
      text: parseFloat(getComputedStyle(document.body).fontSize),
    };
  });
  const screen = await seen();
  await page.emulateMediaType('print');
  const printed = await seen();
  assert.deepEqual(printed.buttons, []);
  assert.deepEqual(printed.shown, ['View', 'EditX1', 'EditBeta', 'Readout']);
  await page.emulateMediaType('screen');
  await page.click('#Present');
  await page.waitForFunction(() => document.body.classList.contains('presenting'));
  assert.ok((await seen()).text > screen.text * 1.2, 'presenting: larger text');
  assert.equal(await page.$eval('#Present', (button) => button.getAttribute('aria-pressed')), 'true');
  assert.deepEqual(page.errors, []);
});
