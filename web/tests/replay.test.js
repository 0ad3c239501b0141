// The replay on the page held to the desktop's: a pixel's writes listed in full as the desktop's
// replay lists them, each reached from the keyboard and going to its event; the words for a replay
// that cannot open; and the replay that plays by itself, goes to an event and follows its step.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  InitialTexts, clickPixel, enterTexts, linesOf, nativeNoReplay, nativeSteps, nativeWrites, openPage, usePage,
  viewState,
} from './harness.js';

const context = usePage();

// A pixel of the initial picture near its lower pole, where 99 lines meet.
const Crowded = [250, 451];

const Fi2 = 5;

const writeButtons = (page) => page.$$eval('#Writes button', (buttons) =>
  buttons.map((button) => ({ event: Number(button.dataset.event), text: button.textContent })));

const position = (page) => page.$eval('#ReplayPosition', (slider) => Number(slider.value));

describe('the writes of a pixel', () => {
  test('are every one of them, as the desktop lists them, each going to its event', async () => {
    const page = await openPage(context);
    await clickPixel(page, ...Crowded);
    const [expected] = await nativeWrites(InitialTexts, [Crowded]);
    assert.ok(expected.length > 8, `${expected.length} writes`);
    assert.deepEqual(await writeButtons(page), expected);
    // The last, far past the first eight, from the keyboard.
    await page.focus(`#Writes li:nth-child(${expected.length}) button`);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#Replay', { visible: true });
    assert.equal(await position(page), expected.at(-1).event);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('a replay that cannot open', () => {
  test('says why in the desktop\'s words', async () => {
    const page = await openPage(context);
    const words = await nativeNoReplay();
    // A family that never ends: the run draws until stopped.
    const endless = [...InitialTexts];
    endless[Fi2] = '0';
    await enterTexts(page, endless);
    await page.click('#Start');
    await page.waitForFunction(() => document.querySelector('#View').dataset.state === 'drawing');
    await page.click('#ReplayOpen');
    assert.equal(await page.$eval('#Replay', (replay) => replay.hidden), true);
    assert.equal(await page.$eval('#Status', (status) => status.textContent), words.runDrawing);
    await page.click('#Exit');
    await page.waitForFunction(() => document.querySelector('#View').dataset.state === 'stopped');
    assert.equal((await viewState(page)).state, 'stopped');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

async function openReplay(page) {
  await page.click('#ReplayOpen');
  await page.waitForSelector('#Replay', { visible: true });
}

async function zoomTo8(page) {
  while ((await viewState(page)).zoom < 8) await page.click('#ZoomIn');
  assert.equal((await viewState(page)).zoom, 8);
}

// The pixel the step wrote, from its last line: "step 3 of 12 to (252, 451): ..." or "step 0 of
// 12, the first end, P (250, 451): ...".
async function stepPixel(page) {
  const lines = await linesOf(page, '#StepText');
  const match = /\((\d+), (\d+)\)/.exec(lines.at(-1));
  assert.ok(match, lines.at(-1));
  return [Number(match[1]), Number(match[2])];
}

// Whether raster pixel (x, y) is wholly inside the view's scroll box, after the browser has drawn.
const inScrollBox = (page, [x, y]) => page.evaluate(async (column, row) => {
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const scroll = document.querySelector('#ViewScroll');
  const box = scroll.getBoundingClientRect();
  const view = document.querySelector('#View').getBoundingClientRect();
  const unit = view.width / 500;
  const left = view.left + column * unit, top = view.top + row * unit;
  return left >= box.left && top >= box.top && left + unit <= box.left + scroll.clientWidth &&
    top + unit <= box.top + scroll.clientHeight;
}, x, y);

const scrolled = (page) => page.$eval('#ViewScroll', (scroll) => [scroll.scrollLeft, scroll.scrollTop]);

describe('the replay', () => {
  test('at 8 × follows its step, until the learner pans the view elsewhere', async () => {
    const page = await openPage(context);
    await openReplay(page);
    await zoomTo8(page);
    await page.focus('#StepForward');
    await page.keyboard.press('Home');
    await page.keyboard.press('.');
    assert.deepEqual(await stepPixel(page), [250, 451]);
    assert.ok(await inScrollBox(page, [250, 451]), 'the first write in sight');
    // Curve by curve round the sphere: each step's pixel in sight.
    for (let i = 0; i < 6; i++) {
      await page.keyboard.press(']');
      await page.keyboard.press('.');
      const pixel = await stepPixel(page);
      assert.ok(await inScrollBox(page, pixel), `step ${i}: (${pixel}) out of sight`);
    }
    // Panned by hand to the top left corner, the view stays there while the step is elsewhere.
    await page.evaluate(() => {
      const scroll = document.querySelector('#ViewScroll');
      scroll.scrollLeft = 0;
      scroll.scrollTop = 0;
    });
    assert.equal(await inScrollBox(page, await stepPixel(page)), false);
    await page.keyboard.press('.');
    assert.equal(await inScrollBox(page, await stepPixel(page)), false);
    assert.deepEqual(await scrolled(page), [0, 0]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('plays to the end by itself, and by segments stops at a segment\'s end', async () => {
    const page = await openPage(context);
    await openReplay(page);
    const [end] = await nativeSteps(InitialTexts, ['end']);
    await page.focus('#StepForward');
    await page.keyboard.press('Home');
    await page.$eval('#ReplaySpeed', (box) => { box.value = '100000'; });
    await page.keyboard.press('p');
    assert.equal(await page.$eval('#ReplayPlay', (button) => button.textContent), 'Pause');
    await page.waitForFunction(() => document.querySelector('#ReplayPlay').textContent === 'Play' &&
      document.querySelector('#ReplayPosition').value === document.querySelector('#ReplayPosition').max);
    assert.deepEqual(await linesOf(page, '#StepText'), end);

    // At the end, Play starts again from the white raster; one segment a second.
    const segmentEnds = (await nativeSteps(InitialTexts, ['home', ...Array(4).fill('segment-forward')]))
      .map((lines) => Number(lines[0].split(' ')[1]));
    await page.select('#ReplayPlayBy', 'segmentForward');
    await page.$eval('#ReplaySpeed', (box) => { box.value = '1'; });
    await page.click('#ReplayPlay');
    await page.waitForFunction(() => document.querySelector('#ReplayPosition').value !== '0');
    await page.click('#ReplayPlay');
    assert.equal(await page.$eval('#ReplayPlay', (button) => button.textContent), 'Play');
    const at = await position(page);
    assert.ok(segmentEnds.slice(1).includes(at), `${at} is not one of ${segmentEnds}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('goes to the event typed, and its slider reaches every event from the keyboard', async () => {
    const page = await openPage(context);
    await openReplay(page);
    const steps = await page.$eval('#ReplayPosition', (slider) => Number(slider.max));
    await page.click('#ReplayEvent', { clickCount: 3 });
    await page.keyboard.type('4000');
    await page.keyboard.press('Enter');
    assert.equal(await position(page), 4000);
    assert.equal((await linesOf(page, '#StepText'))[0], `event 4000 of ${steps}`);
    await page.click('#ReplayEvent', { clickCount: 3 });
    await page.keyboard.type('17');
    await page.click('#ReplayGoTo');
    assert.equal(await position(page), 17);

    await page.focus('#ReplayPosition');
    await page.keyboard.press('ArrowRight');
    assert.equal(await position(page), 18);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await position(page), 16);
    // A page is a twentieth of the run, as on the desktop.
    await page.keyboard.press('PageUp');
    const further = await position(page);
    assert.equal(further, 16 + Math.floor(steps / 20));
    assert.equal((await linesOf(page, '#StepText'))[0], `event ${further} of ${steps}`);
    await page.keyboard.press('PageDown');
    assert.equal(await position(page), 16);
    assert.equal(await page.$eval('#ReplayEvent', (box) => Number(box.value)), 16);
    await page.keyboard.press('PageDown');
    assert.equal(await position(page), 0);
    await page.keyboard.press('End');
    await page.keyboard.press('PageUp');
    assert.equal(await position(page), steps);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
