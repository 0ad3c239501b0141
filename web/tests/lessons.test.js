// Lessons: a link that opens the view a teacher chose (and a damaged one that opens the defaults
// with a notice), the run's trace downloaded as the renderer writes it, the page again without a
// network, and the page inside another site's frame.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import {
  Boxes, InitialTexts, RenderProgram, WebRoot, boxText, canvasPixels, clickPixel, downloaded, linesOf,
  nativePicture, nativeY2, openPage, pictureDifference, removeFolder, scratchFolder, startAndWait, startServer,
  usePage, viewState,
} from './harness.js';

const context = usePage();
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

const boxTexts = (page) => Promise.all(Boxes.map((box) => boxText(page, box)));

// The notice the page shows, once it does ('' when none is open).
const noticeText = (page) => page.$eval('#MessageDialog', (dialog) => (dialog.open ? dialog.querySelector('#MessageText').textContent : ''));

// The raster pixel at the middle of the view's scrolled area.
const viewCentre = (page) => page.evaluate(() => {
  const scroll = document.querySelector('#ViewScroll');
  const unit = document.querySelector('#View').getBoundingClientRect().width / 500;
  return {
    x: Math.floor((scroll.scrollLeft + scroll.clientWidth / 2) / unit) - 1,
    y: Math.floor((scroll.scrollTop + scroll.clientHeight / 2) / unit) - 1,
  };
});

describe('a link that holds the view', () => {
  test('its entries fill the boxes and draw the renderer\'s picture', async () => {
    const page = await openPage(context, { fragment: 'alfa=200&beta=35&x1=-2&x2=4.5&y1=-3' });
    const texts = await boxTexts(page);
    // The upper y limit as leaving y from works it out.
    const { y2 } = await nativeY2('-2', '4.5', '-3');
    assert.deepEqual(texts, ['-2', '4.5', '-3', y2, '0', '6.28', '-1.57', '1.57', '200', '35']);
    assert.equal((await viewState(page)).state, 'done');
    assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(texts, folder)), '');
    assert.equal(await noticeText(page), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('to an event, a zoom and a pixel: the replay, the view and the readout there, as by hand',
    async () => {
      // A pixel the picture writes, away from the edges.
      const picture = await nativePicture(InitialTexts, folder);
      let pixel = null;
      for (let i = 250 * 500 + 100; !pixel; ++i) {
        if (picture.rgb[i * 3] !== 255) pixel = { x: i % 500, y: Math.floor(i / 500) };
      }
      // The centre near the pixel, which stays in sight as the cursor moves by one.
      const centre = { x: pixel.x + 5, y: pixel.y - 3 };
      const fragment = `event=400&zoom=8&centre=${centre.x},${centre.y}&pixel=${pixel.x},${pixel.y}&digits=all`;
      const page = await openPage(context, { fragment });
      assert.equal(await page.$eval('#Replay', (replay) => replay.hidden), false);
      assert.equal(await page.$eval('#ReplayPosition', (slider) => slider.value), '400');
      assert.equal((await viewState(page)).zoom, 8);
      assert.deepEqual(await viewCentre(page), centre);
      assert.equal(await page.$eval('#AllDigits', (box) => box.checked), true);
      assert.equal(await noticeText(page), '');

      // The learner's way there on a page of its own.
      const byHand = await openPage(context);
      await byHand.click('#ReplayOpen');
      await byHand.$eval('#ReplayPosition', (slider) => {
        slider.value = '400';
        slider.dispatchEvent(new Event('input', { bubbles: true }));
      });
      await byHand.click('#AllDigits');
      await clickPixel(byHand, pixel.x, pixel.y);
      const stepText = await linesOf(byHand, '#StepText');
      const readout = await linesOf(byHand, '#Readout');
      assert.ok(readout.length > 1 && stepText.length > 0);
      assert.deepEqual(await linesOf(page, '#StepText'), stepText);
      assert.deepEqual(await linesOf(page, '#Readout'), readout);

      // The address follows the view, in the place of the one there was; Copy link writes it.
      const before = await page.evaluate(() => history.length);
      await page.bringToFront();
      await page.focus('#View');
      await page.keyboard.press('ArrowRight');
      const moved = `&event=400&zoom=8&centre=${centre.x},${centre.y}&pixel=${pixel.x + 1},${pixel.y}&digits=all`;
      await page.waitForFunction((text) => location.hash.endsWith(text), { timeout: 10000 }, moved)
        .catch(async (error) => assert.fail(`${error.message}: ${await page.evaluate(() => location.hash)}, not ...${moved}`));
      assert.equal(await page.evaluate(() => history.length), before);
      await context.browser.defaultBrowserContext().overridePermissions(context.url,
        ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      await page.keyboard.press('l');
      await page.waitForFunction(() => document.querySelector('#Status').textContent.startsWith('Copied'));
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(copied, await page.evaluate(() => location.href));
      assert.ok(copied.startsWith(`${context.url}#alfa=30&beta=20&x1=-3.5&`), copied);

      // A link put in the address bar of the page as it stands opens too.
      const runs = (await viewState(page)).runs;
      await page.evaluate(() => (location.hash = 'alfa=45'));
      await page.waitForFunction((count) => Number(document.querySelector('#View').dataset.runs) > count &&
        document.querySelector('#EditAlfa').value === '45', { timeout: 20000 }, runs);
      assert.equal((await viewState(page)).zoom, 1);
      assert.deepEqual([...page.errors, ...byHand.errors], []);
      await byHand.close();
      await page.close();
    });

  // Each damaged or hostile link: a notice naming what was wrong, and otherwise the defaults
  // (the initial picture, or the entries the link gives well).
  test('a damaged link gives its notice and the defaults, and runs nothing of it', async () => {
    const initial = await nativePicture(InitialTexts, folder);
    const cases = [
      { fragment: 'alfa=abc&colour=red', notice: /alfa.*colour|colour.*alfa/s },
      { fragment: `beta=${'9'.repeat(5000)}`, notice: /link/ },
      { fragment: 'event=100000000', notice: /event/ },
      // x1 given, though badly: the upper y limit is worked out as leaving x from does.
      { fragment: 'x1=%zz&pixel=900,3', notice: /x1.*pixel/s, y2: (await nativeY2('-3.5', '3.5', '-3.5')).y2 },
      { fragment: 'alfa=<script>alert(1)</script>', notice: /alfa/ },
    ];
    for (const { fragment, notice, y2 = '3.5' } of cases) {
      const page = await openPage(context, { fragment });
      await page.waitForFunction(() => document.querySelector('#MessageDialog').open, { timeout: 10000 });
      assert.match(await noticeText(page), notice, fragment);
      assert.deepEqual(await boxTexts(page), InitialTexts.with(3, y2), fragment);
      assert.equal(pictureDifference(await canvasPixels(page), initial), '', fragment);
      assert.deepEqual(page.errors, [], fragment);
      await page.close();
    }
  });
});

describe('the run\'s trace', () => {
  test('downloads as the renderer\'s --trace bytes, and only for one whole run', async () => {
    const page = await openPage(context);
    assert.equal(await page.$eval('#DownloadTrace', (button) => button.getAttribute('aria-disabled')), 'false');
    const file = await downloaded(page, join(folder, 'trace'), '#DownloadTrace');
    assert.match(file, /kestrune-trace\.csv$/);
    const expected = join(folder, 'native-trace.csv');
    await promisify(execFile)(RenderProgram, ['--size', '500x500', '--trace', expected]);
    assert.ok((await readFile(file)).equals(await readFile(expected)), 'the trace differs from the renderer\'s');

    // A run stopped before its end has no whole trace: the button says so. Start and Exit go in
    // one task, so the run is stopped after its first curve: a click and a second command could
    // let it end in between on a fast page.
    const startAndExit = () => page.evaluate(() => {
      document.querySelector('#Start').click();
      document.querySelector('#Exit').click();
    });
    await startAndExit();
    assert.equal((await viewState(page)).state, 'stopped');
    await startAndExit();
    assert.equal((await viewState(page)).state, 'stopped');
    const why = await page.$eval('#DownloadTrace', (button) => [button.getAttribute('aria-disabled'), button.title]);
    assert.deepEqual(why, ['true', await page.$eval('#DownloadTraceWhy', (element) => element.textContent)]);
    assert.match(why[1], /stopped/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('offline and in a course page', () => {
  test('loaded once, the network cut, it loads again and draws; a new version served replaces it',
    async () => {
      // A copy of the page, to serve a new version of.
      const site = join(folder, 'site');
      await promisify(execFile)('cp', ['-r', WebRoot, site]);
      const served = await startServer(site);
      const page = await context.browser.newPage();
      await page.setViewport({ width: 1400, height: 1200 });
      const loaded = async () => {
        await page.waitForFunction(() => window.kestrune?.ready !== undefined, { timeout: 20000 });
        await page.evaluate(() => window.kestrune.ready);
      };
      await page.goto(served.url, { waitUntil: 'load' });
      await loaded();
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
      const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
      assert.ok(manifest.icons.some((icon) => icon.src === 'kestrune.svg'));

      // A new build: the page is served from the cache until the new version is kept whole.
      const worker = await readFile(join(site, 'sw.js'), 'utf8');
      await writeFile(join(site, 'sw.js'), worker.replace(/const Version = '[^']*'/, "const Version = 'refreshed'"));
      const html = await readFile(join(site, 'index.html'), 'utf8');
      await writeFile(join(site, 'index.html'), html.replace('<title>Kestrune</title>', '<title>Kestrune, refreshed</title>'));
      await page.reload({ waitUntil: 'load' });
      await loaded();
      await page.waitForFunction(async () => (await caches.keys()).join() === 'kestrune-refreshed', { timeout: 10000 });
      await page.reload({ waitUntil: 'load' });
      await loaded();
      assert.equal(await page.title(), 'Kestrune, refreshed');

      await page.setOfflineMode(true);
      await new Promise((resolve) => {
        served.server.close(resolve);
        served.server.closeAllConnections();
      });
      await page.reload({ waitUntil: 'load' });
      await loaded();
      assert.equal(await page.title(), 'Kestrune, refreshed');
      assert.equal((await viewState(page)).state, 'done');
      assert.equal(pictureDifference(await canvasPixels(page), await nativePicture(InitialTexts, folder)), '');
      await page.close();
    });

  test('in another site\'s frame: compact, draws, no horizontal overflow, says nothing to it',
    async () => {
      const host = join(folder, 'host');
      await promisify(execFile)('mkdir', ['-p', host]);
      await writeFile(join(host, 'index.html'), `<!doctype html><meta charset="utf-8"><title>Course</title>
<script>window.messages = 0; addEventListener('message', () => ++window.messages);</script>
<iframe src="${context.url}#alfa=60&embed=1" width="640" height="720" title="Kestrune"></iframe>`);
      const served = await startServer(host);
      const page = await context.browser.newPage();
      await page.setViewport({ width: 800, height: 800 });
      const errors = [];
      page.on('pageerror', (error) => errors.push(String(error)));
      await page.goto(served.url, { waitUntil: 'load' });
      const frame = await (await page.$('iframe')).contentFrame();
      assert.notEqual(new URL(frame.url()).origin, new URL(served.url).origin);
      await frame.waitForFunction(() => window.kestrune?.ready !== undefined, { timeout: 20000 });
      await frame.evaluate(() => window.kestrune.ready);
      assert.equal(await frame.$eval('body', (body) => body.classList.contains('embed')), true);
      assert.equal(await frame.$eval('#EditAlfa', (box) => box.value), '60');
      const texts = await frame.$$eval('input[type=text]', () => [
        'EditX1', 'EditX2', 'EditY1', 'EditY2', 'EditFi1', 'EditFi2', 'EditPsi1', 'EditPsi2', 'EditAlfa', 'EditBeta',
      ].map((id) => document.getElementById(id).value));
      assert.equal(pictureDifference(await canvasPixels(frame), await nativePicture(texts, folder)), '');
      const overflow = await frame.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
      assert.ok(overflow[0] <= overflow[1], `${overflow[0]} px wide in ${overflow[1]}`);
      assert.equal(await frame.$eval('header', (header) => header.getClientRects().length), 0);
      // The panel and the whole picture in the frame's height.
      assert.ok(await frame.$eval('#ViewScroll', (scroll) => scroll.getBoundingClientRect().bottom <= 720));
      assert.equal(await page.evaluate(() => window.messages), 0);
      assert.deepEqual(errors, []);
      await page.close();
      await new Promise((resolve) => {
        served.server.close(resolve);
        served.server.closeAllConnections();
      });
    });
});
