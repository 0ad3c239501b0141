// What every browser test shares: a static server over the built page on 127.0.0.1, a headless
// Chromium driven by puppeteer-core, and the native programs that say what the page must show.
//
// A test file calls usePage() at its top level: the server and the browser start before its
// tests and stop after them, also when a test fails.
//
// What the page is held to:
// - Values worked by hand: explanations.test.js, against tests/data/explanations.txt (the step
//   text, the readout and the writes of each case, the table every front end answers); and the
//   few values the tests spell out themselves: the zoom steps at device pixel ratios 1, 1.5 and 4,
//   the overlay's lines and grid at a given zoom, the initial texts (InitialTexts below).
// - The native program's words and pictures, through kestrune-web-expect (the desktop's readout,
//   step text, upper y limit, turn and fault for the same entries) and kestrune-render (the
//   picture, the settings read back from a saved PNG, and the trace): boxes, files, instrument,
//   keyboard, language, lessons, overlay, pixels and run. These find where the page and the
//   desktop differ; the native words themselves are held to hand-worked values by the native
//   tests.
// Waits are for what is waited for (a state of the page, a count of curves drawn, the browser's
// download event), never for a time.

import { execFile } from 'node:child_process';
import { createReadStream } from 'node:fs';
import { mkdir, mkdtemp, readFile, rename, rm, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { after, before } from 'node:test';
import { promisify } from 'node:util';

import puppeteer from 'puppeteer-core';

const run = promisify(execFile);

export const WebRoot = process.env.KESTRUNE_WEB_ROOT;
export const RenderProgram = process.env.KESTRUNE_RENDER;
export const ExpectProgram = process.env.KESTRUNE_WEB_EXPECT;
if (!WebRoot || !RenderProgram || !ExpectProgram) {
  throw new Error(
    'KESTRUNE_WEB_ROOT, KESTRUNE_RENDER and KESTRUNE_WEB_EXPECT must be set; ctest sets them ' +
      'in a build configured with -DKESTRUNE_WASM_BUILD');
}

// The boxes in the order the page reads them, with their initial texts.
export const Boxes = ['EditX1', 'EditX2', 'EditY1', 'EditY2', 'EditFi1', 'EditFi2', 'EditPsi1',
  'EditPsi2', 'EditAlfa', 'EditBeta'];
export const InitialTexts = ['-3.5', '3.5', '-3.5', '3.5', '0', '6.28', '-1.57', '1.57', '30', '20'];

const ContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};

// Serves the folder's files, nothing outside it, on a free port of 127.0.0.1.
export async function startServer(root) {
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
      const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
      if (file !== root && !file.startsWith(root.endsWith(sep) ? root : root + sep)) {
        response.writeHead(403).end();
        return;
      }
      const info = await stat(file);
      if (!info.isFile()) throw new Error('not a file');
      response.writeHead(200, {
        'Content-Type': ContentTypes[extname(file)] ?? 'application/octet-stream',
        'Content-Length': info.size,
        'Cache-Control': 'no-store',
      });
      createReadStream(file).pipe(response);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

export async function launchBrowser({ lang } = {}) {
  const args = ['--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
    '--no-default-browser-check', '--mute-audio'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  if (lang) args.push(`--lang=${lang}`, `--accept-lang=${lang}`);
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    // A page that stops answering fails the test in a minute, not in the default three.
    protocolTimeout: 60000,
    args,
    env: lang ? { ...process.env, LANG: `${lang.replace('-', '_')}.UTF-8`, LANGUAGE: lang } : process.env,
  });
}

// Under ctest's TIMEOUT for these tests (tests/CMakeLists.txt).
const GuardSeconds = 270;

// Starts the server and the browser for the file's tests and stops both after them. The returned
// object's fields are filled in once they run.
export function usePage(options = {}) {
  const context = { url: '', browser: null, errors: [] };
  let served = null;
  let guard = null;
  before(async () => {
    served = await startServer(normalize(WebRoot));
    context.url = served.url;
    context.browser = await launchBrowser(options);
    // Before ctest's time is up and it kills node, which would leave the browser behind.
    guard = setTimeout(async () => {
      console.error(`The tests took more than ${GuardSeconds} s; the browser is closed.`);
      await context.browser?.close();
      process.exit(1);
    }, GuardSeconds * 1000);
    guard.unref();
  });
  after(async () => {
    clearTimeout(guard);
    await context.browser?.close();
    await new Promise((resolve) => (served ? served.server.close(resolve) : resolve()));
    served?.server.closeAllConnections?.();
  });
  return context;
}

// A fresh tab with the page loaded, the wasm ready and the initial picture drawn. Errors the page
// throws are collected in `errors`, for the tests to check.
// `fragment` is the address's fragment to open the page at (a link to a view), without the '#';
// `viewport` gives another size of the window ({width, height}, and hasTouch for a touch screen,
// deviceScaleFactor where it is not the one given apart).
export async function openPage(context, { locale, deviceScaleFactor = 1, fragment = '', viewport } = {}) {
  const page = await context.browser.newPage();
  // Room for the panel and the whole view side by side or one above the other, unless the test
  // names a screen.
  await page.setViewport({ width: 1400, height: 1200, deviceScaleFactor, ...viewport });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(`${message.text()} ${message.location()?.url ?? ''}`);
  });
  if (locale) {
    const session = await page.createCDPSession();
    await session.send('Emulation.setLocaleOverride', { locale });
  }
  await page.goto(fragment ? `${context.url}#${fragment}` : context.url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.kestrune?.ready !== undefined, { timeout: 20000 });
  await page.evaluate(() => window.kestrune.ready);
  return page;
}

// Selects what the box holds and types `text` in its place, as a user would; long texts are
// entered in one piece, as a paste would enter them.
export async function typeInto(page, box, text) {
  await page.click(`#${box}`, { clickCount: 3 });
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  if (text.length > 24) {
    await page.keyboard.sendCharacter(text);
  } else if (text.length > 0) {
    await page.keyboard.type(text);
  }
}

// Puts `text` on the clipboard and pastes it over what the box holds, with Ctrl+V.
export async function pasteInto(page, box, text) {
  await page.browserContext().overridePermissions(new URL(page.url()).origin,
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await page.evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
  await page.click(`#${box}`, { clickCount: 3 });
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.press('KeyV', { commands: ['Paste'] });
  await page.keyboard.up('Control');
}

export const boxText = (page, box) => page.$eval(`#${box}`, (input) => input.value);

export const viewState = (page) =>
  page.$eval('#View', (view) => ({
    state: view.dataset.state,
    runs: Number(view.dataset.runs),
    zoom: Number(view.dataset.zoom),
  }));

export const faultOpen = (page) => page.$eval('#FaultDialog', (dialog) => dialog.open);

export async function closeFault(page) {
  await page.click('#FaultOk');
  await page.waitForFunction(() => !document.querySelector('#FaultDialog').open);
}

// Clicks Start and waits until the run has ended, any way; returns the view's state then.
export async function startAndWait(page, { timeout = 30000 } = {}) {
  const before = (await viewState(page)).runs;
  await page.click('#Start');
  await page.waitForFunction(
    (count) => Number(document.querySelector('#View').dataset.runs) > count, { timeout }, before);
  return viewState(page);
}

// The lines of an element that holds one block element a line.
// Clicks the middle of raster pixel (column, row) on the view, at whatever zoom it shows.
export async function clickPixel(page, column, row) {
  const at = await page.$eval('#View', (canvas, x, y) => {
    const box = canvas.getBoundingClientRect();
    const unit = box.width / canvas.width;
    return { x: box.left + (x + 0.5) * unit, y: box.top + (y + 0.5) * unit };
  }, column, row);
  await page.mouse.click(at.x, at.y);
}

// Presses Save PNG and returns the path of the PNG the browser downloaded into `folder`, once the
// browser says the download is complete; it is named as the page named it.
export const savedPng = (page, folder) => downloaded(page, folder, '#SavePng');

// Clicks the button `selector` and returns the path of the file the browser downloaded into
// `folder`, named as the page named it, once the browser says the download is complete.
export async function downloaded(page, folder, selector) {
  await mkdir(folder, { recursive: true });
  const session = await page.createCDPSession();
  try {
    await session.send('Browser.setDownloadBehavior',
      { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
    const begun = new Promise((resolve) => session.once('Browser.downloadWillBegin', resolve));
    const ended = new Promise((resolve) => {
      const progress = (event) => {
        if (event.state === 'inProgress') return;
        session.off('Browser.downloadProgress', progress);
        resolve(event);
      };
      session.on('Browser.downloadProgress', progress);
    });
    await page.click(selector);
    const { guid, suggestedFilename } = await begun;
    const end = await ended;
    if (end.state !== 'completed' || end.guid !== guid) throw new Error(`the download ended ${end.state}`);
    const path = join(folder, suggestedFilename);
    await rename(join(folder, guid), path);
    return path;
  } finally {
    await session.detach();
  }
}

export const linesOf = (page, selector) =>
  page.$eval(selector, (element) => [...element.children].map((line) => line.textContent));

// The canvas's pixels, as read back with getImageData: {width, height, rgb (Buffer)}.
export async function canvasPixels(page) {
  const { width, height, data } = await page.$eval('#View', (canvas) => {
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const rgb = new Uint8Array(canvas.width * canvas.height * 3);
    for (let i = 0, j = 0; i < image.data.length; i += 4, j += 3) {
      rgb[j] = image.data[i];
      rgb[j + 1] = image.data[i + 1];
      rgb[j + 2] = image.data[i + 2];
    }
    let text = '';
    for (let i = 0; i < rgb.length; i += 0x8000)
      text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  return { width, height, rgb: Buffer.from(data, 'base64') };
}

// The pixels of a PNG as the browser decodes it.
export async function decodedPng(page, bytes) {
  const { width, height, data } = await page.evaluate(async (base64) => {
    const blob = await (await fetch(`data:image/png;base64,${base64}`)).blob();
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return { width: bitmap.width, height: bitmap.height, data: btoa(text) };
  }, bytes.toString('base64'));
  return { width, height, rgb: Buffer.from(data, 'base64') };
}

export async function scratchFolder() {
  return mkdtemp(join(tmpdir(), 'kestrune-web-'));
}

export const removeFolder = (folder) => rm(folder, { recursive: true, force: true });

// The native renderer's picture of the ten texts on the page's 500 by 500 view.
export async function nativePicture(texts, folder) {
  const file = join(folder, 'native.ppm');
  const options = ['--x1', '--x2', '--y1', '--y2', '--fi1', '--fi2', '--psi1', '--psi2', '--alfa',
    '--beta'].flatMap((option, i) => [option, texts[i]]);
  try {
    await run(RenderProgram, [...options, '-o', file]);
  } catch (error) {
    // A run that faults keeps its picture, and says so with exit status 1.
    if (error.code !== 1) throw error;
  }
  return readPpm(await readFile(file));
}

// A binary PPM: P6, width, height and 255, each field after whitespace or comments, then one
// whitespace byte before the pixels.
export function readPpm(bytes) {
  const header = bytes.toString('latin1', 0, 4096)
    .match(/^P6(?:\s+|#[^\n]*\n)+(\d+)(?:\s+|#[^\n]*\n)+(\d+)(?:\s+|#[^\n]*\n)+255\s/);
  if (!header) throw new Error('not a binary PPM');
  const width = Number(header[1]), height = Number(header[2]);
  const rgb = bytes.subarray(header[0].length);
  if (rgb.length !== width * height * 3) throw new Error(`a PPM of ${rgb.length} bytes of pixels`);
  return { width, height, rgb };
}

// Where two pictures differ, in words; empty when they are equal.
export function pictureDifference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return `${actual.width} x ${actual.height} pixels, not ${expected.width} x ${expected.height}`;
  let count = 0, first = -1;
  for (let i = 0; i < expected.rgb.length; i += 3) {
    if (actual.rgb[i] !== expected.rgb[i] || actual.rgb[i + 1] !== expected.rgb[i + 1] ||
        actual.rgb[i + 2] !== expected.rgb[i + 2]) {
      if (first < 0) first = i / 3;
      count++;
    }
  }
  if (count === 0) return '';
  const column = first % expected.width, row = Math.floor(first / expected.width);
  const at = (rgb) => [...rgb.subarray(first * 3, first * 3 + 3)].join(', ');
  return `${count} pixels differ, the first at column ${column}, row ${row}: ` +
    `(${at(actual.rgb)}) on the page, (${at(expected.rgb)}) natively`;
}

async function expectJson(args) {
  const { stdout } = await run(ExpectProgram, args, { maxBuffer: 64 << 20 });
  return JSON.parse(stdout);
}

// The golden cases and `count` random ones of the seed, as the ten texts of the boxes.
export const cases = (seed, count) => expectJson(['cases', String(seed), String(count)]);

// The desktop's readout lines for each [column, row] after a run of the texts.
export const nativeReadout = (texts, pixels) =>
  expectJson(['readout', ...texts, ...pixels.flat().map(String)]);

// The desktop replay's writes list of each [column, row] after a run of the texts: every write,
// [{event, text}].
export const nativeWrites = (texts, pixels) =>
  expectJson(['writes', ...texts, ...pixels.flat().map(String)]);

// Why the desktop's replay shows no steps: {noFinishedRun, runDrawing, outOfMemory}.
export const nativeNoReplay = () => expectJson(['no-replay']);

// The desktop replay's step lines after each action (home, end, forward, back, segment-forward,
// segment-back, curve-forward, curve-back).
export const nativeSteps = (texts, actions) => expectJson(['steps', ...texts, ...actions]);

// Types the texts into the boxes and leaves each, as a user would. EditY2 takes no typing: it
// follows the x range when X1, X2 or Y1 is left, so its text is left to the page. A fault on
// leaving a box is closed and the typing goes on. The focus stays in the last box, EditBeta. Returns the ten texts the boxes then hold.
export async function enterTexts(page, texts) {
  for (const [i, box] of Boxes.entries()) {
    if (box === 'EditY2') continue;
    await typeInto(page, box, texts[i]);
    // The last box, EditBeta, keeps the focus: Tab would take it round to EditX1, and a Start
    // clicked from there would work out Y2 again first.
    if (box !== 'EditBeta') await page.keyboard.press('Tab');
    if (await faultOpen(page)) await closeFault(page);
  }
  const held = await Promise.all(Boxes.map((box) => boxText(page, box)));
  for (const [i, box] of Boxes.entries()) {
    if (box !== 'EditY2' && held[i] !== texts[i])
      throw new Error(`${box} holds "${held[i]}" after "${texts[i]}" was typed`);
  }
  return held;
}

// The text the upper y limit follows the x range with, natively: {y2} or {fault}.
export const nativeY2 = (x1, x2, y1) => expectJson(['y2', x1, x2, y1]);

// How the run of the ten texts ends on a 500 by 500 view: {fault, stalled}, fault the dialog's
// text or null, stalled the families that never end.
export const nativeRun = (texts) => expectJson(['run', ...texts]);

// The angle's text after a turn key, as the desktop turns it: {box, text} or {box, why}.
export const nativeTurn = (angle, direction) => expectJson(['turn', angle, direction]);

// A PNG of the given chunks after the signature.
export function png(chunks) {
  const table = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc32 = (bytes) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = table[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const parts = [Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])];
  for (const { type, data } of chunks) {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
    parts.push(head, data, tail);
  }
  return Buffer.concat(parts);
}
