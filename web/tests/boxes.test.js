// The ten boxes as a user types into them, leaves them and pastes into them.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  Boxes, InitialTexts, boxText, canvasPixels, closeFault, faultOpen, nativePicture, openPage,
  pasteInto, pictureDifference, removeFolder, scratchFolder, startAndWait, typeInto, usePage,
  viewState,
} from './harness.js';

const context = usePage();

async function leave(page, box, text) {
  await typeInto(page, box, text);
  await page.keyboard.press('Tab');
}

const mark = (page, box) =>
  page.$eval(`#${box}`, (input) => ({
    invalid: input.getAttribute('aria-invalid') === 'true',
    title: input.title,
    described: (input.getAttribute('aria-describedby') ?? '').split(/\s+/).filter(Boolean)
      .map((id) => document.getElementById(id)?.textContent ?? '').join(' '),
  }));

describe('the boxes', () => {
  test('start with their initial texts, each with a label', async () => {
    const page = await openPage(context);
    for (const [i, box] of Boxes.entries()) {
      const { value, labels } = await page.$eval(`#${box}`, (input) => ({
        value: input.value,
        labels: [...input.labels].map((label) => label.textContent.trim()).filter(Boolean),
      }));
      assert.equal(value, InitialTexts[i], box);
      assert.ok(labels.length > 0, `${box} has no label`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // With a 500 by 500 view, Y2 = X2 - X1 + Y1, written with two decimals, halves away from zero.
  test('the upper y limit follows when X1, X2 or Y1 is left', async () => {
    const page = await openPage(context);
    const cases = [
      // box, text, Y2 then
      ['EditX2', '7', '7.00'],
      ['EditX1', '-1', '4.50'],
      ['EditY1', '-4.875', '3.13'],
      // A negative value that rounds to zero keeps its sign.
      ['EditY1', '-8.001', '-0.00'],
      ['EditX1', '-7', '6.00'],
      ['EditY1', '.5', '14.50'],
      // Not a number: its valid beginning, 2, is used; for empty text 0.
      ['EditX2', '2,5', '9.50'],
      ['EditX2', '', '7.50'],
      ['EditX2', '  1e1', '17.50'],
    ];
    for (const [box, text, y2] of cases) {
      await leave(page, box, text);
      assert.equal(await boxText(page, 'EditY2'), y2, `${box} = "${text}"`);
    }
    // Y2 takes no typing, and leaving the other boxes changes it not.
    await leave(page, 'EditY2', '1');
    await leave(page, 'EditAlfa', '45');
    await leave(page, 'EditFi2', '3');
    assert.equal(await boxText(page, 'EditY2'), '17.50');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Start from a box whose exit works out Y2 has it worked out first, also when Start comes from
  // a turn key with the focus still in the box.
  test('Start with the focus in X2 works out Y2 before the run', async () => {
    const page = await openPage(context);
    const folder = await scratchFolder();
    try {
      await typeInto(page, 'EditX2', '7');
      assert.equal((await startAndWait(page)).state, 'done');
      assert.equal(await boxText(page, 'EditY2'), '7.00');
      const texts = await Promise.all(Boxes.map((box) => boxText(page, box)));
      assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(texts, folder)), '');

      // Left for the view, whose turn keys start a run: in a box the keys edit text.
      await typeInto(page, 'EditY1', '-1.25');
      await page.focus('#View');
      const before = (await viewState(page)).runs;
      await page.keyboard.down('Alt');
      await page.keyboard.down('Shift');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.up('Shift');
      await page.keyboard.up('Alt');
      await page.waitForFunction(
        (runs) => Number(document.querySelector('#View').dataset.runs) > runs, { timeout: 30000 },
        before);
      assert.equal(await boxText(page, 'EditY2'), '9.25');
      const turned = await Promise.all(Boxes.map((box) => boxText(page, box)));
      assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(turned, folder)), '');
    } finally {
      await removeFolder(folder);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // A box is read, and marked, when X1, X2 or Y1 is left and when Start is clicked.
  test('a box that is not a number is marked with a warning, until it is one again', async () => {
    const page = await openPage(context);
    const texts = [
      // text, is a number
      [' 2', true], ['2.', true], ['.5', true], ['1e1', true], ['-1E-1', true], ['.', true],
      ['+.e3', true], ['2 ', false], ['2,5', false], ['', false], ['abc', false], ['1e', false],
      ['--1', false], ['0x10', false],
    ];
    const boxes = ['EditX1', 'EditFi1', 'EditPsi2'];
    for (const [text, valid] of texts) {
      for (const box of boxes) await leave(page, box, text);
      await startAndWait(page);
      if (await faultOpen(page)) await closeFault(page);
      for (const box of boxes) {
        const { invalid, title, described } = await mark(page, box);
        assert.equal(invalid, !valid, `${box} = "${text}"`);
        if (valid) {
          assert.equal(title, '', `${box} = "${text}" keeps a warning`);
          continue;
        }
        for (const warning of [title, described]) {
          assert.match(warning, /not a number/, `${box} = "${text}"`);
          assert.ok(warning.includes(`"${text}"`), `the warning "${warning}" names no "${text}"`);
        }
        // Typing clears it.
        await typeInto(page, box, '1');
        assert.equal((await mark(page, box)).invalid, false, `${box} typed again`);
      }
    }
    // Left, X1 is read and marked at once.
    await leave(page, 'EditX1', '2,5');
    assert.equal((await mark(page, 'EditX1')).invalid, true, 'X1 left');
    // The warning says which value is used, written with a point.
    await leave(page, 'EditBeta', '.25e1x');
    await startAndWait(page);
    assert.match((await mark(page, 'EditBeta')).title, /\b2\.5\b/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('pasted text is read as typed text is', async () => {
    const page = await openPage(context);
    // The line break a copied line brings with it goes; the leading space is allowed.
    await pasteInto(page, 'EditX2', ' 10.5\n');
    assert.equal(await boxText(page, 'EditX2'), ' 10.5');
    await page.keyboard.press('Tab');
    assert.equal(await boxText(page, 'EditY2'), '10.50');

    // A long number: 1 followed by 400 zeros is beyond the double's range, so the upper y limit
    // overflows.
    await pasteInto(page, 'EditX2', '1' + '0'.repeat(400));
    await page.keyboard.press('Tab');
    assert.ok(await faultOpen(page), 'no fault for an x limit beyond the double range');
    assert.equal(await page.$eval('#FaultText', (text) => text.textContent.trim()),
      'Floating point overflow.');
    await closeFault(page);
    assert.equal(await boxText(page, 'EditX2'), '1' + '0'.repeat(400));
    assert.equal(await boxText(page, 'EditY2'), '10.50');
    await pasteInto(page, 'EditX2', '3.5');
    await page.keyboard.press('Tab');
    assert.equal(await boxText(page, 'EditY2'), '3.50');

    // Several lines in one box: no line break stays in it, and what is left is read as typed.
    await pasteInto(page, 'EditAlfa', '4\n5');
    assert.ok(!(await boxText(page, 'EditAlfa')).includes('\n'));
    // A decimal comma, as a spreadsheet in another language would copy it.
    await pasteInto(page, 'EditBeta', '2,5');
    await startAndWait(page);
    assert.equal(await page.$eval('#EditBeta', (input) => input.getAttribute('aria-invalid')), 'true');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
