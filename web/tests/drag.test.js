// Dragging the view turns the sphere, as the desktop's drag turns it: the boxes' angles follow the
// pointer at the drag's rate, the last picture is the renderer's for those angles, a drag over the
// zoomed view pans it unless Shift is held, a press that does not move still chooses a pixel, and
// a fault is reported once, as Start reports it, with the picture drawn up to it.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  Boxes, InitialTexts, boxText, canvasPixels, clickPixel, closeFault, faultOpen, linesOf, nativePicture,
  nativeReadout, nativeRun, openPage, pictureDifference, removeFolder, scratchFolder, typeInto, usePage,
  viewState,
} from './harness.js';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const context = usePage();
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

// The angles' texts after a drag of (dx, dy) pixels from ALFA and BETA, natively: {alfa, beta} or
// {why}.
async function nativeDrag(alfa, beta, dx, dy) {
  const { stdout } = await promisify(execFile)(process.env.KESTRUNE_WEB_EXPECT,
    ['drag', alfa, beta, String(dx), String(dy)]);
  return JSON.parse(stdout);
}

// The middle of raster pixel (column, row) on the page.
const pixelCentre = (page, column, row) => page.$eval('#View', (canvas, x, y) => {
  const box = canvas.getBoundingClientRect();
  const unit = box.width / canvas.width;
  return { x: box.left + (x + 0.5) * unit, y: box.top + (y + 0.5) * unit };
}, column, row);

const angles = async (page) => [await boxText(page, 'EditAlfa'), await boxText(page, 'EditBeta')];

// Waits until the drag has let go and its last picture is drawn.
const dragDrawn = (page) => page.waitForFunction(() => {
  const view = document.querySelector('#View');
  return view.dataset.turning === undefined && view.dataset.state !== 'drawing';
}, { timeout: 30000 });

// Drags the mouse from `from` by the pixel offsets of `path`, one move each, checking the boxes'
// angles against the native rule after each move; the button is let go at the last.
async function dragAlong(page, from, path, { shift = false } = {}) {
  const start = await angles(page);
  if (shift) await page.keyboard.down('Shift');
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (const [dx, dy] of path) {
    await page.mouse.move(from.x + dx, from.y + dy);
    const turned = await nativeDrag(start[0], start[1], dx, dy);
    assert.deepEqual(await angles(page), [turned.alfa, turned.beta], `dragged by (${dx}, ${dy})`);
  }
  await page.mouse.up();
  if (shift) await page.keyboard.up('Shift');
}

describe('dragging the view', () => {
  test('a drag turns the sphere at the drag rate, and its last picture is the renderer\'s', async () => {
    const page = await openPage(context);
    const from = await pixelCentre(page, 250, 250);
    // Across, then down and back past where it began: Alfa and Beta both move, each by half a
    // degree a pixel, worked in decimal.
    const path = [[-12, 0], [-30, 4], [-31, 17], [5, 17], [25, -9], [-7, 5]];
    await dragAlong(page, from, path);
    await dragDrawn(page);
    const turned = await nativeDrag(InitialTexts[8], InitialTexts[9], -7, 5);
    assert.deepEqual(await angles(page), [turned.alfa, turned.beta]);
    assert.deepEqual(turned, { alfa: '33.5', beta: '22.5' });
    const texts = await Promise.all(Boxes.map((box) => boxText(page, box)));
    assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(texts, folder)), '');
    assert.equal((await viewState(page)).state, 'done');
    // The release chose no pixel, and no report came up.
    assert.deepEqual(await page.evaluate(() => window.kestrune.readoutText()), []);
    assert.equal(await faultOpen(page), false);
    // A drag back to where it began gives back the texts it began with.
    await dragAlong(page, from, [[0, 20], [0, 0]]);
    await dragDrawn(page);
    assert.deepEqual(await angles(page), ['33.5', '22.5']);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a click, or a press that moves less than a drag, still chooses a pixel', async () => {
    const page = await openPage(context);
    await clickPixel(page, 120, 200);
    assert.deepEqual(await linesOf(page, '#Readout'), (await nativeReadout(InitialTexts, [[120, 200]]))[0]);
    const from = await pixelCentre(page, 300, 310);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 3, from.y + 2);
    await page.mouse.move(from.x, from.y);
    await page.mouse.up();
    assert.deepEqual(await linesOf(page, '#Readout'), (await nativeReadout(InitialTexts, [[300, 310]]))[0]);
    assert.deepEqual(await angles(page), [InitialTexts[8], InitialTexts[9]]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('zoomed in, a drag pans the view and Shift + drag turns the sphere', async () => {
    const page = await openPage(context);
    await page.click('#ZoomIn');
    await page.click('#ZoomIn');
    const scrolled = () => page.$eval('#ViewScroll', (scroll) => [scroll.scrollLeft, scroll.scrollTop]);
    const [left, top] = await scrolled();
    const from = await pixelCentre(page, 250, 250);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (const moved of [10, 20, 30]) await page.mouse.move(from.x - moved, from.y - moved);
    await page.mouse.up();
    assert.deepEqual(await scrolled(), [left + 30, top + 30], 'panned');
    assert.deepEqual(await angles(page), [InitialTexts[8], InitialTexts[9]]);
    assert.deepEqual(await page.evaluate(() => window.kestrune.readoutText()), []);
    const runs = (await viewState(page)).runs;
    await dragAlong(page, from, [[0, -15], [8, -21]], { shift: true });
    await dragDrawn(page);
    assert.ok((await viewState(page)).runs > runs, 'no picture drawn');
    const texts = await Promise.all(Boxes.map((box) => boxText(page, box)));
    assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(texts, folder)), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('one finger at zoom 1 turns the sphere; zoomed in, it moves the loupe', async () => {
    const page = await openPage(context, { viewport: { width: 1400, height: 1200, hasTouch: true } });
    const session = await page.createCDPSession();
    const finger = (type, at) => session.send('Input.dispatchTouchEvent',
      { type, touchPoints: at ? [{ x: at.x, y: at.y, id: 0, radiusX: 4, radiusY: 4, force: 1 }] : [] });
    const from = await pixelCentre(page, 250, 250);
    await finger('touchStart', from);
    for (const [dx, dy] of [[-4, 2], [-12, 6], [-20, 10]]) await finger('touchMove', { x: from.x + dx, y: from.y + dy });
    const turned = await nativeDrag(InitialTexts[8], InitialTexts[9], -20, 10);
    assert.deepEqual(await angles(page), [turned.alfa, turned.beta]);
    await finger('touchEnd');
    await dragDrawn(page);
    const texts = await Promise.all(Boxes.map((box) => boxText(page, box)));
    assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(texts, folder)), '');
    assert.deepEqual(await page.evaluate(() => window.kestrune.readoutText()), []);
    // Zoomed in, the finger moves the loupe and its lift chooses the pixel under it.
    await page.click('#ZoomIn');
    const start = await pixelCentre(page, 250, 250), end = await pixelCentre(page, 240, 250);
    await finger('touchStart', start);
    await finger('touchMove', { x: (start.x + end.x) / 2, y: start.y });
    await finger('touchMove', end);
    await finger('touchEnd');
    await page.waitForFunction(() => window.kestrune.readoutText()[0]?.includes('column 240, row 250 '), { timeout: 5000 });
    assert.deepEqual(await angles(page), [turned.alfa, turned.beta]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // As the desktop's drag: left by 10 pixels Alfa 85 is 90, the knife edge where Beta 14 takes the
  // root of a negative number; past it, the last picture draws whole; with Beta 0 every frame
  // faults at its first point, and with fi up to 1.8e38 every frame faults past the real's range
  // once some curves are drawn; and an angle that cannot be turned is reported at once.
  const Faults = [
    { name: 'ending on a knife edge', boxes: { EditAlfa: '85', EditBeta: '14' }, dx: -10, shown: '90',
      reports: ['Invalid floating point operation.'] },
    { name: 'past a knife edge', boxes: { EditAlfa: '85', EditBeta: '14' }, dx: -40, shown: '105', reports: [] },
    { name: 'every frame faulting', boxes: { EditAlfa: '30', EditBeta: '0' }, dx: -40, shown: '50',
      reports: ['Floating point division by zero.'] },
    { name: 'every frame faulting after some curves', boxes: { EditAlfa: '30', EditBeta: '20', EditFi2: '1.8e38' },
      dx: -40, shown: '50', reports: ['Floating point overflow.'], drawn: true },
    { name: 'an angle that cannot be turned', boxes: { EditAlfa: '1e400', EditBeta: '20' }, dx: -40, shown: '1e400',
      reports: ['Horizont. angle cannot be turned: 1e400 lies beyond the range of a real; Start would stop at it ' +
        'with an overflow.'] },
  ];

  test('frames that fault raise no report each: the last one\'s fault is reported once, as Start reports it', async () => {
    for (const { name, boxes, dx, shown, reports, drawn } of Faults) {
      const { EditAlfa: alfa, EditBeta: beta } = boxes;
      const page = await openPage(context);
      // Each time the fault dialog opens, the text it shows.
      await page.$eval('#FaultDialog', (dialog) => {
        window.faultReports = [];
        new MutationObserver(() => {
          if (dialog.open) window.faultReports.push(document.querySelector('#FaultText').textContent.trim());
        }).observe(dialog, { attributes: true, attributeFilter: ['open'] });
      });
      const reported = () => page.evaluate(() => window.faultReports);
      // The frame of the angles the boxes show drawn: the browser has shown a frame since the
      // pointer moved, and the run it started has ended.
      const frameDrawn = async () => {
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        await page.waitForFunction(() => document.querySelector('#View').dataset.state !== 'drawing', { timeout: 30000 });
      };
      for (const [box, text] of Object.entries(boxes)) await typeInto(page, box, text);
      const from = await pixelCentre(page, 250, 250);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      // Each move's frame drawn, past the knife edge too.
      for (const part of [1, 2, 3, 4]) {
        await page.mouse.move(from.x + Math.round((dx * part) / 4), from.y);
        await frameDrawn();
      }
      // While the button is held, only an angle that cannot be turned is reported.
      if (shown !== alfa) assert.deepEqual(await reported(), [], name);
      await page.mouse.up();
      // A report, or the drag's end without one.
      await page.waitForFunction(() => document.querySelector('#FaultDialog').open ||
        (document.querySelector('#View').dataset.turning === undefined &&
         document.querySelector('#View').dataset.state !== 'drawing'), { timeout: 30000 });
      if (await faultOpen(page)) await closeFault(page);
      await dragDrawn(page);
      assert.deepEqual(await reported(), reports, name);
      assert.deepEqual(await angles(page), [shown, beta], name);
      const texts = await Promise.all(Boxes.map((box) => boxText(page, box)));
      if (shown !== alfa) {
        // The report is Start's for the angles shown, and the picture drawn up to the fault stays.
        assert.deepEqual(reports, [(await nativeRun(texts)).fault].filter((fault) => fault), name);
        assert.equal((await viewState(page)).state, reports.length > 0 ? 'faulted' : 'done', name);
        const picture = await canvasPixels(page);
        assert.equal(pictureDifference(picture, await nativePicture(texts, folder)), '', name);
        if (drawn) assert.ok(picture.rgb.some((value) => value !== 255), `${name}: nothing drawn`);
      } else {
        assert.deepEqual(reports, [(await nativeDrag(alfa, beta, dx, 0)).why], name);
      }
      // The next drag begins afresh, from the angles the boxes show.
      for (const box of Object.keys(boxes)) await typeInto(page, box, InitialTexts[Boxes.indexOf(box)]);
      await dragAlong(page, from, [[10, 0], [20, 0]]);
      await dragDrawn(page);
      assert.deepEqual(await reported(), reports, `${name}, then`);
      assert.equal(await boxText(page, 'EditAlfa'), '20', `${name}, then`);
      const then = await Promise.all(Boxes.map((box) => boxText(page, box)));
      assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(then, folder)), '', `${name}, then`);
      assert.deepEqual(page.errors, [], name);
      await page.close();
    }
  });
});
