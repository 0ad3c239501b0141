// The page from the keyboard alone, and its accessibility audit.

import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';

import {
  Boxes, InitialTexts, boxText, canvasPixels, clickPixel, closeFault, faultOpen, linesOf, nativePicture,
  nativeReadout, nativeSteps, nativeTurn, openPage, pictureDifference, removeFolder, scratchFolder,
  startAndWait, typeInto, usePage, viewState,
} from './harness.js';

const context = usePage();
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

const Controls = [...Boxes, 'Start', 'Exit', 'View', 'ZoomIn', 'ZoomOut', 'ActualPixels',
  'ReplayOpen', 'SavePng', 'OpenSettings', 'CopyCommand'];

const focused = (page) => page.evaluate(() => document.activeElement?.id ?? '');

// Tabs through the page from its start until focus comes round again; the ids in that order.
async function tabOrder(page) {
  await page.evaluate(() => document.activeElement?.blur());
  const order = [];
  for (let i = 0; i < 80; i++) {
    await page.keyboard.press('Tab');
    const id = await focused(page);
    if (order.length > 0 && id === order[0]) break;
    order.push(id);
  }
  return order;
}

async function tabTo(page, id) {
  for (let i = 0; i < 80 && (await focused(page)) !== id; i++) await page.keyboard.press('Tab');
  assert.equal(await focused(page), id, `Tab does not reach #${id}`);
}

// The key an element names, in aria-keyshortcuts or else at the end of its tooltip, as in
// "Forward one pixel write (.)"; the first where it names several.
async function shortcutOf(page, id) {
  const { shortcuts, title } = await page.$eval(`#${id}`, (element) => ({
    shortcuts: element.getAttribute('aria-keyshortcuts'), title: element.title,
  }));
  const named = shortcuts?.trim().split(/\s+/)[0] ?? /\(([^()\s]+)\)$/.exec(title ?? '')?.[1];
  assert.ok(named, `#${id} names no key, in aria-keyshortcuts or its tooltip`);
  return named;
}

async function pressShortcut(page, id) {
  const named = await shortcutOf(page, id);
  // "Shift+Plus", "Home", "<": modifiers, then the key.
  const parts = named.length === 1 ? [named] : named.split('+');
  const names = { Plus: '+', Space: ' ' };
  const key = names[parts.at(-1)] ?? parts.at(-1);
  const modifiers = parts.slice(0, -1);
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
  return named;
}

async function serious(page) {
  const require = createRequire(import.meta.url);
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined')))
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const violations = await page.evaluate(async () =>
    (await window.axe.run(document, { resultTypes: ['violations'] })).violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.impact} ${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`));
  return violations;
}


describe('from the keyboard', () => {
  test('Tab reaches every control, and Enter and Space press Start', async () => {
    const page = await openPage(context);
    const order = await tabOrder(page);
    for (const id of Controls) assert.ok(order.includes(id), `Tab never reaches #${id}: ${order}`);
    // The boxes in the panel's order.
    assert.deepEqual(order.filter((id) => Boxes.includes(id)).length, Boxes.length);

    for (const key of ['Enter', ' ']) {
      await tabTo(page, 'Start');
      const before = (await viewState(page)).runs;
      await page.keyboard.press(key);
      await page.waitForFunction(
        (runs) => Number(document.querySelector('#View').dataset.runs) > runs, { timeout: 30000 },
        before);
      assert.equal((await viewState(page)).state, 'done', `Start by "${key}"`);
    }

    // The fault dialog takes the focus and is closed from the keyboard.
    await tabTo(page, 'EditAlfa');
    await typeInto(page, 'EditAlfa', '0');
    await tabTo(page, 'Start');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#FaultDialog').open);
    assert.ok(await page.evaluate(() =>
      document.querySelector('#FaultDialog').contains(document.activeElement)),
    'the fault dialog does not hold the focus');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('#FaultDialog').open);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the arrow keys move a pixel cursor over the view, the readout follows, keys zoom', async () => {
    const page = await openPage(context);
    await tabTo(page, 'Start');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#View').dataset.state === 'done');
    await tabTo(page, 'View');
    const pixelOf = async () => {
      const [first] = await linesOf(page, '#Readout');
      const match = /^column (\d+), row (\d+) /.exec(first ?? '');
      assert.ok(match, `the readout says "${first}"`);
      return [Number(match[1]), Number(match[2])];
    };
    await page.keyboard.press('ArrowRight');
    const start = await pixelOf();
    const moves = [['ArrowRight', 1, 0], ['ArrowDown', 0, 1], ['ArrowLeft', -1, 0],
      ['ArrowUp', 0, -1], ['ArrowDown', 0, 1], ['ArrowDown', 0, 1]];
    let [column, row] = start;
    const seen = [];
    for (const [key, dx, dy] of moves) {
      await page.keyboard.press(key);
      column += dx;
      row += dy;
      assert.deepEqual(await pixelOf(), [column, row], `after ${key}`);
      seen.push([[column, row], await linesOf(page, '#Readout')]);
    }
    const expected = await nativeReadout(InitialTexts, seen.map(([pixel]) => pixel));
    for (const [i, [pixel, lines]] of seen.entries())
      assert.deepEqual(lines, expected[i], `readout of ${pixel}`);

    // Shift moves ten pixels, and the cursor stops at the raster's last column, out of sight.
    await page.keyboard.down('Shift');
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await pixelOf(), [column + 10, row]);
    for (let i = 0; i < 50; i++) await page.keyboard.press('ArrowRight');
    await page.keyboard.up('Shift');
    const edge = await pixelOf();
    assert.equal(edge[0], 499);
    assert.deepEqual(await linesOf(page, '#Readout'), (await nativeReadout(InitialTexts, [edge]))[0]);

    // The zoom keys the buttons name, on the view.
    for (const [id, zoom] of [['ZoomIn', 2], ['ZoomIn', 3], ['ZoomOut', 2], ['ActualPixels', 1]]) {
      const key = await pressShortcut(page, id);
      assert.equal((await viewState(page)).zoom, zoom, `${key} (${id})`);
    }
    assert.equal(await focused(page), 'View');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the replay is opened and turned with keys, which the buttons name', async () => {
    const page = await openPage(context);
    await tabTo(page, 'Start');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#View').dataset.state === 'done');
    await tabTo(page, 'ReplayOpen');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#Replay', { visible: true });

    const actions = [['Home', 'home'], ['StepForward', 'forward'], ['StepForward', 'forward'],
      ['SegmentForward', 'segment-forward'], ['CurveForward', 'curve-forward'],
      ['StepBack', 'back'], ['SegmentBack', 'segment-back'], ['CurveBack', 'curve-back'],
      ['End', 'end']];
    const expected = await nativeSteps(InitialTexts, actions.map(([, action]) => action));
    for (const [i, [id]] of actions.entries()) {
      const keys = await pressShortcut(page, id);
      assert.deepEqual(await linesOf(page, '#StepText'), expected[i], `${keys} (${id})`);
    }
    // Alt + Left and Alt + Right are the browser's Back and Forward; no step key may be one.
    for (const id of actions.map(([id]) => id)) {
      const keys = await shortcutOf(page, id);
      assert.ok(!/\bAlt\+Arrow(Left|Right)\b/.test(keys), `#${id} takes ${keys}`);
    }

    // The slider, from the keyboard: Home is the start, one step right the first write.
    await tabTo(page, 'ReplayPosition');
    const sliderSteps = await nativeSteps(InitialTexts, ['home', 'forward', 'end']);
    for (const [i, key] of ['Home', 'ArrowRight', 'End'].entries()) {
      await page.keyboard.press(key);
      assert.deepEqual(await linesOf(page, '#StepText'), sliderSteps[i], `slider ${key}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('turn keys', () => {
  // Alt + Shift + an arrow, anywhere on the page: the angle turns by the desktop's step and a run
  // draws it; an angle that cannot be turned says why.
  test('turn the sphere and draw it, as the desktop turns it', async () => {
    const page = await openPage(context);
    const keys = [['ArrowRight', 'right'], ['ArrowRight', 'right'], ['ArrowUp', 'up'],
      ['ArrowLeft', 'left'], ['ArrowDown', 'down'], ['ArrowDown', 'down']];
    await typeInto(page, 'EditAlfa', '0.1');
    await page.click('#View');
    for (const [key, direction] of keys) {
      const texts = await Promise.all(Boxes.map((box) => boxText(page, box)));
      const turned = await nativeTurn(texts[Boxes.indexOf(direction === 'right' ||
        direction === 'left' ? 'EditAlfa' : 'EditBeta')], direction);
      const before = (await viewState(page)).runs;
      await page.keyboard.down('Alt');
      await page.keyboard.down('Shift');
      await page.keyboard.press(key);
      await page.keyboard.up('Shift');
      await page.keyboard.up('Alt');
      assert.equal(await boxText(page, turned.box), turned.text, `Alt+Shift+${key}`);
      await page.waitForFunction(
        (runs) => Number(document.querySelector('#View').dataset.runs) > runs, { timeout: 30000 },
        before);
      texts[Boxes.indexOf(turned.box)] = turned.text;
      assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(texts, folder)),
        '', `after Alt+Shift+${key}`);
    }
    // An angle that cannot be turned; the keys pressed on the view, as in a box they edit text.
    await typeInto(page, 'EditAlfa', '1e400');
    await page.focus('#View');
    const why = await nativeTurn('1e400', 'left');
    await page.keyboard.down('Alt');
    await page.keyboard.down('Shift');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Alt');
    assert.ok(await faultOpen(page), 'no message for an angle that cannot be turned');
    assert.equal(await page.$eval('#FaultText', (text) => text.textContent.trim()), why.why);
    await closeFault(page);
    assert.equal(await boxText(page, 'EditAlfa'), '1e400');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('turn keys in a box', () => {
  // In a text box the keys edit text (on a Mac Alt+Shift+Left selects a word): no angle turns, no
  // run starts, the focus stays.
  test('edit the text there', async () => {
    const page = await openPage(context);
    const before = await viewState(page);
    for (const box of ['EditAlfa', 'EditBeta', 'EditX1']) {
      await page.focus(`#${box}`);
      for (const key of ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']) {
        await page.keyboard.down('Alt');
        await page.keyboard.down('Shift');
        await page.keyboard.press(key);
        await page.keyboard.up('Shift');
        await page.keyboard.up('Alt');
        assert.equal(await focused(page), box, `Alt+Shift+${key} in #${box}`);
      }
    }
    assert.deepEqual(await Promise.all(Boxes.map((box) => boxText(page, box))), InitialTexts);
    assert.equal(await faultOpen(page), false);
    assert.deepEqual(await viewState(page), before);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('accessibility', () => {
  // A screen reader hears one short line a step, the step's own; the step's text and the readout
  // stay on the page, read when asked for.
  test('a replay step is announced in one short line', async () => {
    const page = await openPage(context);
    await page.click('#ReplayOpen');
    await page.waitForSelector('#Replay', { visible: true });
    // A pixel chosen, whose readout follows the steps.
    await clickPixel(page, 250, 250);
    assert.ok((await linesOf(page, '#Readout')).length > 1);
    const live = () => page.evaluate(() => [...document.querySelectorAll(
      '[aria-live], [role="status"], [role="log"], [role="alert"], output')]
      .filter((region) => region.getAttribute('aria-live') !== 'off' && region.checkVisibility())
      .map((region) => region.textContent.trim()).filter((text) => text.length > 0));
    for (const id of ['StepForward', 'StepForward', 'SegmentForward', 'CurveForward', 'End', 'StepBack']) {
      await page.click(`#${id}`);
      const step = await linesOf(page, '#StepText');
      assert.ok(step.length > 1, `#${id}: ${step}`);
      assert.deepEqual(await live(page), [step[0]], `after #${id}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });


  test('axe finds nothing serious, with a warning, the replay and a fault shown', async () => {
    const page = await openPage(context);
    assert.deepEqual(await serious(page), [], 'as loaded');
    await typeInto(page, 'EditBeta', '2,5');
    await page.keyboard.press('Tab');
    await startAndWait(page);
    assert.deepEqual(await serious(page), [], 'with a box marked and a picture drawn');
    await page.click('#ReplayOpen');
    await page.waitForSelector('#Replay', { visible: true });
    assert.deepEqual(await serious(page), [], 'with the replay open');
    // A drawn pixel chosen: its readout and the list of its writes.
    const drawn = await page.evaluate(() => {
      const { width, rgb } = window.kestrune.raster();
      for (let i = 0; i < rgb.length; i += 3)
        if (rgb[i] !== 255 || rgb[i + 1] !== 255 || rgb[i + 2] !== 255) return [(i / 3) % width, Math.floor(i / 3 / width)];
      return null;
    });
    const at = await page.$eval('#View', (canvas, [x, y]) => {
      const box = canvas.getBoundingClientRect();
      const unit = box.width / canvas.width;
      return { x: box.left + (x + 0.5) * unit, y: box.top + (y + 0.5) * unit };
    }, drawn);
    await page.mouse.click(at.x, at.y);
    assert.ok((await page.$$('#Writes button')).length > 0);
    assert.deepEqual(await serious(page), [], 'with a pixel\'s writes listed');
    await typeInto(page, 'EditAlfa', '0');
    await startAndWait(page);
    assert.ok(await faultOpen(page));
    assert.deepEqual(await serious(page), [], 'with the fault dialog open');
    await closeFault(page);
    await page.close();
  });
});
