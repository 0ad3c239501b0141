// The page's picture against the native renderer's, pixel for pixel, for the golden cases and a
// seeded random set (tests/render/RandomRenderCases.h, handed over by kestrune-web-expect), each
// entered by typing its texts into the boxes and clicking Start. The upper y limit is the one the
// page works out from the x range, as the desktop's panel does; the renderer is given that.
//
// KESTRUNE_WEB_SHARD (1 or 2) picks every other case; KESTRUNE_WEB_CASES (random cases, default
// 40) and KESTRUNE_WEB_SEED (default 1) choose them.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  canvasPixels, cases, closeFault, enterTexts, faultOpen, nativePicture, nativeRun, nativeY2,
  openPage, pictureDifference, removeFolder, scratchFolder, startAndWait, usePage,
} from './harness.js';

const Shards = 2;
const shard = Number(process.env.KESTRUNE_WEB_SHARD || 1);
const count = Number(process.env.KESTRUNE_WEB_CASES || 40);
const seed = Number(process.env.KESTRUNE_WEB_SEED || 1);

const context = usePage();
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

describe(`the page draws the renderer's pixels (shard ${shard} of ${Shards})`, () => {
  test('for the golden cases and the random ones', async (t) => {
    const all = (await cases(seed, count)).filter((_, i) => i % Shards === shard - 1);
    const page = await openPage(context);
    const failures = [];
    let endless = 0;
    for (const { name, texts: caseTexts, stalled } of all) {
      // A family that never advances draws for ever on the page; the run tests stop one.
      if (stalled.length > 0) {
        endless++;
        continue;
      }
      const texts = await enterTexts(page, caseTexts);
      const problems = [];
      const y2 = await nativeY2(texts[0], texts[1], texts[2]);
      if (y2.y2 !== undefined && texts[3] !== y2.y2) problems.push(`Y2 "${texts[3]}", not "${y2.y2}"`);
      const { fault, stored } = await nativeRun(texts);
      // Entries that overflow where Start stores them stop it before the raster is cleared.
      const before = stored ? null : await canvasPixels(page);
      const { state } = await startAndWait(page);
      if (state !== (fault ? 'faulted' : 'done')) problems.push(`state ${state}`);
      if (fault) {
        if (!(await faultOpen(page))) {
          problems.push('no fault dialog');
        } else {
          const said = await page.$eval('#FaultText', (text) => text.textContent.trim());
          if (said !== fault) problems.push(`the dialog says "${said}", not "${fault}"`);
        }
      }
      // The picture under an open fault dialog is the picture the run left.
      const difference = pictureDifference(await canvasPixels(page),
        before ?? await nativePicture(texts, folder));
      if (difference) problems.push(difference);
      if (await faultOpen(page)) await closeFault(page);
      if (problems.length > 0)
        failures.push(`${name} (${texts.map((text) => JSON.stringify(text)).join(' ')}): ` +
          problems.join('; '));
    }
    t.diagnostic(`${all.length - endless} cases drawn, ${endless} endless ones left out`);
    assert.deepEqual(failures, []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
