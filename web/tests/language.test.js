// The page in a browser whose language writes numbers with a decimal comma: it still reads and
// writes them with a point.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  InitialTexts, boxText, canvasPixels, enterTexts, linesOf, nativePicture, nativeReadout,
  nativeSteps, openPage, pictureDifference, removeFolder, scratchFolder, startAndWait, typeInto,
  usePage,
} from './harness.js';

const context = usePage({ lang: 'de-DE' });
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

describe('under de-DE', () => {
  test('numbers are read and written with a point', async () => {
    const page = await openPage(context, { locale: 'de-DE' });
    // The browser does write numbers with a comma here.
    assert.deepEqual(await page.evaluate(() => [navigator.language, (2.5).toLocaleString()]),
      ['de-DE', '2,5']);

    for (const [i, text] of InitialTexts.entries())
      assert.equal(await boxText(page, ['EditX1', 'EditX2', 'EditY1', 'EditY2', 'EditFi1',
        'EditFi2', 'EditPsi1', 'EditPsi2', 'EditAlfa', 'EditBeta'][i]), text);

    await typeInto(page, 'EditX2', '4.25');
    await page.keyboard.press('Tab');
    assert.equal(await boxText(page, 'EditY2'), '4.25');
    const invalid = (box) => page.$eval(`#${box}`, (input) => input.getAttribute('aria-invalid'));
    assert.notEqual(await invalid('EditX2'), 'true');
    // A comma is no decimal separator: 4,25 is not a number, and 4 of it is used.
    await typeInto(page, 'EditX2', '4,25');
    await page.keyboard.press('Tab');
    assert.equal(await invalid('EditX2'), 'true');
    assert.equal(await boxText(page, 'EditY2'), '4.00');
    assert.match(await page.$eval('#EditX2', (input) => input.title), /\b4\b/);
    await typeInto(page, 'EditX2', '.25e1x');
    await page.keyboard.press('Tab');
    assert.match(await page.$eval('#EditX2', (input) => input.title), /\b2\.5\b/);

    // The picture, the readout and the replay as under any language.
    const texts = InitialTexts.map((text, i) => (i === 8 ? '12.5' : i === 9 ? '-33.75' : text));
    await enterTexts(page, texts);
    assert.equal((await startAndWait(page)).state, 'done');
    assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(texts, folder)), '');

    // The command line that draws it again writes its numbers with a point.
    await page.browserContext().overridePermissions(new URL(page.url()).origin,
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await page.click('#CopyCommand');
    const command = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(command, /--alfa '?12\.5'? .*--beta '?-33\.75'?/, command);
    assert.doesNotMatch(command, /\d,\d/, command);

    const box = await page.$eval('#View', (canvas) => {
      const r = canvas.getBoundingClientRect();
      return { left: r.left, top: r.top, scale: r.width / canvas.width };
    });
    const pixel = [137, 211];
    await page.mouse.click(box.left + (pixel[0] + 0.5) * box.scale,
      box.top + (pixel[1] + 0.5) * box.scale);
    await page.waitForFunction(() => document.querySelector('#Readout').textContent
      .includes('column 137, row 211 '));
    assert.deepEqual(await linesOf(page, '#Readout'), (await nativeReadout(texts, [pixel]))[0]);

    await page.click('#ReplayOpen');
    await page.waitForSelector('#Replay', { visible: true });
    await page.click('#Home');
    await page.click('#SegmentForward');
    assert.deepEqual(await linesOf(page, '#StepText'),
      (await nativeSteps(texts, ['home', 'segment-forward']))[1]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
