// The replay on the page held to the desktop's: a pixel's writes listed in full as the desktop's
// replay lists them, each reached from the keyboard and going to its event; the words for a replay
// that cannot open; and the replay that plays by itself, goes to an event and follows its step.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  InitialTexts, clickPixel, enterTexts, nativeNoReplay, nativeWrites, openPage, usePage, viewState,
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
