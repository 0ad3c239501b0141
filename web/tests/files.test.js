// The picture saved as PNG, its settings opened again, the settings copied as a command, and
// files opened for their settings that hold none.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { deflateSync } from 'node:zlib';

import {
  Boxes, InitialTexts, RenderProgram, WebRoot, boxText, canvasPixels, decodedPng, enterTexts, nativePicture, openPage,
  pictureDifference, png, readPpm, removeFolder, savedPng, scratchFolder, startAndWait, usePage,
} from './harness.js';

const context = usePage();
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

const Texts = ['-2.25', '4', '-3', '3.5', '0.5', '5.5', '-1.2', '1.5', '212.5', '-35'];

const readPpmFile = async (path) => readPpm(await readFile(path));

// Splits a command line of plain words and single-quoted ones, as a shell would.
function shellWords(line) {
  const words = [];
  const pattern = /\s*((?:[^\s'\\]|\\.|'[^']*')+)/gy;
  let match;
  while ((match = pattern.exec(line)) !== null) {
    words.push(match[1].replace(/'([^']*)'|\\(.)/g, (_, quoted, escaped) => quoted ?? escaped));
  }
  assert.equal(line.slice(pattern.lastIndex || line.length).trim(), '', `unread: ${line}`);
  return words;
}

function header(width, height) {
  const data = Buffer.alloc(13);
  data.writeUInt32BE(width);
  data.writeUInt32BE(height, 4);
  data[8] = 8;
  data[9] = 2;
  return { type: 'IHDR', data };
}

const boxTexts = (page) => Promise.all(Boxes.map((box) => boxText(page, box)));

describe('files', () => {
  test('Save picture: a PNG of the renderer\'s pixels whose settings the renderer and the page read',
    async () => {
      const page = await openPage(context);
      const texts = await enterTexts(page, Texts);
      assert.equal((await startAndWait(page)).state, 'done');
      const file = await savedPng(page, join(folder, 'downloads'));
      const expected = await nativePicture(texts, folder);
      assert.equal(pictureDifference(await decodedPng(page, await readFile(file)), expected), '');

      // The renderer draws the same picture from the settings the PNG carries.
      await promisify(execFile)(RenderProgram, ['--settings-from', file, '-o', join(folder, 'again.ppm')]);
      assert.equal(pictureDifference(await readPpmFile(join(folder, 'again.ppm')), expected), '');

      // Opened on a fresh page, the picture gives the boxes its texts.
      const fresh = await openPage(context);
      assert.deepEqual(await boxTexts(fresh), InitialTexts);
      await (await fresh.$('#OpenSettingsFile')).uploadFile(file);
      await fresh.waitForFunction((x1) => document.querySelector('#EditX1').value === x1, {
        timeout: 10000 }, texts[0]);
      assert.deepEqual(await boxTexts(fresh), texts);
      assert.equal((await startAndWait(fresh)).state, 'done');
      assert.equal(pictureDifference(await canvasPixels(fresh), expected), '');
      assert.deepEqual([...page.errors, ...fresh.errors], []);
      await fresh.close();
      await page.close();
    });

  test('Copy settings as command: the renderer\'s command line for the picture', async () => {
    const page = await openPage(context);
    await context.browser.defaultBrowserContext().overridePermissions(context.url,
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const texts = await enterTexts(page, Texts);
    assert.equal((await startAndWait(page)).state, 'done');
    await page.click('#CopyCommand');
    const command = await page.evaluate(() => navigator.clipboard.readText());
    const words = shellWords(command);
    assert.match(words[0], /kestrune-render$/, command);
    const ppm = join(folder, 'command.ppm');
    await promisify(execFile)(RenderProgram, [...words.slice(1).filter((w) => w !== '-o' && !w.endsWith('.png')), '-o', ppm]);
    assert.equal(pictureDifference(await readPpmFile(ppm), await nativePicture(texts, folder)), '',
      command);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a huge or malformed file opened for its settings gives a clear message, no hang',
    async (t) => {
      const page = await openPage(context);
      const files = {
        'not-a-picture.png': Buffer.from('Kestrune settings? Not here.\n'),
        'empty.png': Buffer.alloc(0),
        'truncated.png': png([header(500, 500)]).subarray(0, 20),
        // No settings, and a header for 2^31 - 1 pixels a side.
        'vast.png': png([header(0x7fffffff, 0x7fffffff),
          { type: 'IDAT', data: deflateSync(Buffer.alloc(1000)) },
          { type: 'IEND', data: Buffer.alloc(0) }]),
        // A chunk that says it is nearly 2 GB long, in a file of 1 MB and in one of 64 MB.
        'long-chunk.png': Buffer.concat([png([header(500, 500)]),
          Buffer.from([0x7f, 0xff, 0xff, 0xf0, 0x74, 0x45, 0x58, 0x74]), Buffer.alloc(1 << 20)]),
        'huge.png': Buffer.concat([png([header(500, 500)]),
          Buffer.from([0x7f, 0xff, 0xff, 0xf0, 0x74, 0x45, 0x58, 0x74]), Buffer.alloc(64 << 20)]),
      };
      const texts = await enterTexts(page, Texts);
      for (const [name, bytes] of Object.entries(files)) {
        const path = join(folder, name);
        await writeFile(path, bytes);
        await (await page.$('#OpenSettingsFile')).uploadFile(path);
        const message = await page.waitForFunction(() => {
          const shown = [...document.querySelectorAll('dialog[open], [role=alert]')]
            .filter((element) => element.getClientRects().length > 0)
            .map((element) => element.textContent.trim()).filter(Boolean);
          return shown.length > 0 && shown.join('\n');
        }, { timeout: 10000 });
        const text = await message.jsonValue();
        t.diagnostic(`${name}: ${text.replace(/\s+/g, ' ')}`);
        assert.ok(text.includes(name) && /settings/.test(text), `${name}: "${text}"`);
        assert.deepEqual(await boxTexts(page), texts, `${name} changed the boxes`);
        // The message goes with a key, and the page still draws.
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => !document.querySelector('dialog[open]'));
        assert.equal((await startAndWait(page)).state, 'done', `Start after ${name}`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
});

describe('the page loaded', () => {
  // Every file it asks for is there, the icon too: no request fails, no error in the console.
  test('asks for nothing that is not there, and has the program\'s icon', async () => {
    const page = await context.browser.newPage();
    const failed = [];
    page.on('response', (response) => {
      if (response.status() >= 400) failed.push(`${response.status()} ${response.url()}`);
    });
    page.on('requestfailed', (request) => failed.push(`${request.failure()?.errorText} ${request.url()}`));
    const errors = [];
    page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
    await page.goto(context.url, { waitUntil: 'networkidle0' });
    await page.evaluate(() => window.kestrune.ready);
    const icon = await page.$eval('link[rel="icon"]', (link) => link.href);
    const fetched = await page.evaluate(async (url) => {
      const response = await fetch(url);
      return { status: response.status, type: response.headers.get('content-type') };
    }, icon);
    assert.deepEqual(fetched, { status: 200, type: 'image/png' });
    assert.deepEqual(failed, []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // Opened from a file, the browser runs no module script: the page says so and what to do, with
  // scripts on or off; served, it says nothing of it.
  test('as a file, not served, says to serve its folder', async () => {
    // What the page says, as its accessibility tree holds it: no script of the page needed.
    const names = (node) => [node.name ?? '', ...(node.children ?? []).flatMap(names)];
    const said = async (page) => names(await page.accessibility.snapshot()).join('\n');
    for (const scripts of [true, false]) {
      const page = await context.browser.newPage();
      await page.setJavaScriptEnabled(scripts);
      await page.goto(pathToFileURL(join(WebRoot, 'index.html')).href, { waitUntil: 'load' });
      const text = await said(page);
      assert.match(text, /served/, `scripts ${scripts ? 'on' : 'off'}`);
      assert.match(text, /\.\/tools\/run-web/, `scripts ${scripts ? 'on' : 'off'}`);
      await page.close();
    }
    const page = await openPage(context);
    const text = await said(page);
    assert.doesNotMatch(text, /tools\/run-web/);
    await page.close();
  });
});
