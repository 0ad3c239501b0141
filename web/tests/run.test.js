// Runs that fault, never end, are started twice or drawn in a hidden tab.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  InitialTexts, canvasPixels, clickPixel, closeFault, enterTexts, faultOpen, linesOf, nativePicture,
  nativeRun, openPage, pictureDifference, removeFolder, scratchFolder, startAndWait, typeInto, usePage,
  viewState,
} from './harness.js';

const context = usePage();
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

const withTexts = (changes) => InitialTexts.map((text, i) => changes[i] ?? text);
// Indexes of the boxes in InitialTexts.
const [X1, X2, Y1, , , Fi2, , Psi2, Alfa, Beta] = InitialTexts.keys();

async function expectNativePicture(page, texts, what) {
  const difference = pictureDifference(await canvasPixels(page), await nativePicture(texts, folder));
  assert.equal(difference, '', what);
}

// Records, in the page, what it had drawn and its state when it first handles an event of `type`
// on the element `id`: a listener on the document, which hears the event before the element's own.
const recordWhenHandled = (page, name, type, id) => page.evaluate((name, type, id) => {
  const record = (event) => {
    if (event.target.id !== id) return;
    document.removeEventListener(type, record, true);
    window.kestrune[name] = { curves: window.kestrune.curves(), state: document.querySelector('#View').dataset.state };
  };
  document.addEventListener(type, record, true);
}, name, type, id);

const recorded = (page, name) => page.evaluate((name) => window.kestrune[name], name);
const curves = (page) => page.evaluate(() => window.kestrune.curves());

describe('a run', () => {
  test('that faults says so in a modal dialog and keeps the picture drawn up to there',
    async () => {
      const page = await openPage(context);
      const faulting = [
        withTexts({ [Alfa]: '0' }),
        // Y2 worked out as Y1 + 1e-20, which is Y1.
        withTexts({ [X1]: '0', [X2]: '1e-20', [Y1]: '1' }),
        withTexts({ [X1]: '3.5' }),
        // Red curves drawn, then a psi beyond the 6-byte real's range overflows.
        withTexts({ [Psi2]: '1.8e38' }),
        withTexts({ [Alfa]: '90', [Beta]: '14' }),
      ];
      for (const typed of faulting) {
        const texts = await enterTexts(page, typed);
        const { fault } = await nativeRun(texts);
        assert.ok(fault, `${texts.join(' ')} should fault natively`);
        const { state } = await startAndWait(page);
        assert.equal(state, 'faulted', texts.join(' '));
        assert.ok(await faultOpen(page), 'no fault dialog');
        assert.ok(await page.$eval('#FaultDialog', (dialog) => dialog.matches(':modal')),
          'the fault dialog is not modal');
        assert.equal(await page.$eval('#FaultText', (text) => text.textContent.trim()), fault);
        // The stop icon of the desktop's message box, named for a screen reader.
        const icon = await page.$('#FaultDialog ::-p-aria([name="Stop"][role="image"])');
        assert.ok(icon && await icon.isVisible(), 'no stop icon named "Stop" in the fault dialog');
        await expectNativePicture(page, texts, `under the dialog, for ${texts.join(' ')}`);
        // Closed, it leaves the picture as it was.
        await closeFault(page);
        await expectNativePicture(page, texts, `after the dialog, for ${texts.join(' ')}`);
      }
      // The page goes on: the next run draws.
      await enterTexts(page, InitialTexts);
      assert.equal((await startAndWait(page)).state, 'done');
      await expectNativePicture(page, InitialTexts, 'after faults');
      assert.deepEqual(page.errors, []);
      await page.close();
    });

  test('whose family never ends keeps the page responsive until Exit stops it', async () => {
    const page = await openPage(context);
    const endless = withTexts({ [Fi2]: '0' });
    assert.deepEqual((await nativeRun(endless)).stalled, ['red']);
    await enterTexts(page, endless);
    const start = await viewState(page);
    await page.click('#Start');
    await page.waitForFunction(() => document.querySelector('#View').dataset.state === 'drawing');
    // A click on a pixel and a key on the view are answered between two curves: while the run
    // draws, which goes on drawing after the answer.
    const answers = [
      ['click', () => clickPixel(page, 120, 80), 'column 120, row 80 '],
      ['keydown', () => page.keyboard.press('ArrowRight'), 'column 121, row 80 '],
    ];
    for (const [type, act, readout] of answers) {
      await recordWhenHandled(page, type, type, 'View');
      await act();
      await page.waitForFunction((name) => window.kestrune[name] !== undefined, {}, type);
      const answer = await recorded(page, type);
      assert.equal(answer.state, 'drawing', `${type} answered once the run had ended`);
      assert.ok((await linesOf(page, '#Readout'))[0].startsWith(readout), type);
      await page.waitForFunction((drawn) => window.kestrune.curves() > drawn + 2, {}, answer.curves);
      assert.equal((await viewState(page)).state, 'drawing');
    }
    // The replay waits for the run's end.
    await page.click('#ReplayOpen');
    assert.equal(await page.$eval('#Replay', (replay) => replay.hidden), true);
    // The boxes still take typing.
    await typeInto(page, 'EditAlfa', '45');
    assert.equal(await page.$eval('#EditAlfa', (input) => input.value), '45');
    assert.equal((await viewState(page)).state, 'drawing');

    await page.click('#Exit');
    await page.waitForFunction(() => document.querySelector('#View').dataset.state === 'stopped',
      { timeout: 5000 });
    assert.equal((await viewState(page)).runs, start.runs + 1);
    // Stopped, it stays stopped until the next Start, however long that takes: when Start is
    // pressed, the page has drawn no curve since it stopped. And the view is closed.
    const stopped = await curves(page);
    await recordWhenHandled(page, 'atStart', 'click', 'Start');
    assert.equal((await viewState(page)).state, 'stopped');
    assert.equal(await page.$eval('#View', (view) => view.checkVisibility()), false);
    // Start opens it again, with the boxes as they are now.
    await typeInto(page, 'EditFi2', '6.28');
    assert.equal((await startAndWait(page)).state, 'done');
    assert.deepEqual(await recorded(page, 'atStart'), { curves: stopped, state: 'stopped' });
    assert.equal(await page.$eval('#View', (view) => view.checkVisibility()), true);
    await expectNativePicture(page, withTexts({ [Alfa]: '45' }), 'after Exit and Start');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // A Start inside a run starts a second run on the same state; the first then finds its family
  // at an end and finishes the other one, so the picture is the second run's.
  test('started again while drawing ends both runs with the second one\'s picture', async () => {
    const page = await openPage(context);
    await enterTexts(page, withTexts({ [Fi2]: '0' }));
    const start = await viewState(page);
    await page.click('#Start');
    await page.waitForFunction(() => document.querySelector('#View').dataset.state === 'drawing');
    await typeInto(page, 'EditFi2', '6.28');
    await page.click('#Start');
    await page.waitForFunction(
      (runs) => Number(document.querySelector('#View').dataset.runs) >= runs + 2,
      { timeout: 30000 }, start.runs);
    const ended = await viewState(page);
    assert.equal(ended.state, 'done');
    assert.equal(ended.runs, start.runs + 2);
    await expectNativePicture(page, InitialTexts, 'after two Starts');
    // A picture of two runs has no one run's settings to copy; the page says so and copies none.
    await page.browserContext().overridePermissions(new URL(page.url()).origin,
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await page.evaluate(() => navigator.clipboard.writeText('unchanged'));
    await page.click('#CopyCommand');
    await page.waitForFunction(() => document.querySelector('#MessageDialog').open, { timeout: 5000 });
    assert.match(await page.$eval('#MessageText', (text) => text.textContent), /settings/);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'unchanged');
    await page.click('#MessageOk');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('goes on in a hidden tab and draws the whole picture', async () => {
    const page = await openPage(context);
    const texts = await enterTexts(page, withTexts({ [Alfa]: '200', [Beta]: '60' }));
    const start = await viewState(page);
    // Started, then another tab comes to the front; the run draws on while hidden.
    await page.click('#Start');
    const other = await context.browser.newPage();
    await other.bringToFront();
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    const hidden = await curves(page);
    await page.waitForFunction((drawn, runs) => window.kestrune.curves() > drawn ||
      Number(document.querySelector('#View').dataset.runs) > runs, { polling: 100 }, hidden, start.runs);
    await page.bringToFront();
    await page.waitForFunction(
      (runs) => Number(document.querySelector('#View').dataset.runs) > runs, { timeout: 30000 },
      start.runs);
    assert.equal((await viewState(page)).state, 'done');
    await expectNativePicture(page, texts, 'after a hidden tab');

    // Started while hidden, the whole run in the background. A hidden tab draws no frames, so
    // the keyboard presses Start there: a click would wait for the button to be laid out in one.
    await enterTexts(page, InitialTexts);
    await page.focus('#Start');
    await other.bringToFront();
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    await page.keyboard.press('Enter');
    // It ends while the tab stays hidden, where animation frames never come.
    await page.waitForFunction(
      (runs) => Number(document.querySelector('#View').dataset.runs) > runs,
      { timeout: 30000, polling: 100 }, start.runs + 1);
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    await page.bringToFront();
    await expectNativePicture(page, InitialTexts, 'after a run started in a hidden tab');
    await other.close();
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
