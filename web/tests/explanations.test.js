// The page held to the explanations worked by hand (tests/data/explanations.txt, the table every
// front end answers): each case's entries typed into the boxes, Start, and the step text, the
// readout and the list of writes compared with the file's lines.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  Boxes, InitialTexts, boxText, clickPixel, closeFault, enterTexts, faultOpen, linesOf, openPage, png,
  removeFolder, scratchFolder, startAndWait, usePage,
} from './harness.js';

const TableFile = join(dirname(fileURLToPath(import.meta.url)), '../../tests/data/explanations.txt');

// The file's format: "case NAME", then "size W H" and "entries key=text ...", then questions, each
// followed by its answer's lines indented by two spaces; "#" starts a comment line.
export function readCases(text) {
  const cases = [];
  text.split('\n').forEach((line, index) => {
    const number = index + 1;
    if (line === '' || line.startsWith('#')) return;
    if (line.startsWith('  ')) {
      const query = cases.at(-1)?.queries.at(-1);
      if (!query) throw new Error(`explanations line ${number}: an answer without a question`);
      query.lines.push(line.slice(2));
      return;
    }
    const [head, ...words] = line.split(' ').filter((word) => word !== '');
    if (head === 'case') {
      cases.push({ name: line.slice(5), width: 500, height: 500, entries: [], queries: [] });
      return;
    }
    const current = cases.at(-1);
    if (!current) throw new Error(`explanations line ${number}: '${head}' before the first case`);
    if (head === 'size') {
      [current.width, current.height] = words.map(Number);
    } else if (head === 'entries') {
      for (const word of words) {
        const equals = word.indexOf('=');
        if (equals < 0) throw new Error(`explanations line ${number}: an entry without '=': ${word}`);
        current.entries.push([word.slice(0, equals), word.slice(equals + 1)]);
      }
    } else {
      current.queries.push({ kind: head, words, lines: [], number });
    }
  });
  return cases;
}

const cases = readCases(readFileSync(TableFile, 'utf8'));
const context = usePage();
let folder = '';
before(async () => (folder = await scratchFolder()));
after(() => removeFolder(folder));

// Why a case cannot be asked of the page, or null: the page's raster is 500 by 500 (the desktop's
// view at its initial size), and the others are cases for the run's words alone.
function whyNotOnThePage(item) {
  if (item.width !== 500 || item.height !== 500)
    return `drawn on a raster of ${item.width} by ${item.height}; the page's is 500 by 500`;
  return null;
}

// The page's y to box follows the x range and y from when a box is left, as the desktop's does,
// and takes no typing: a case whose y to is not what the page then holds (one that types its own,
// or whose x range moves it) comes in as a user would bring such settings, in a picture opened for
// its settings. The box writes two decimals: "3.50" is the case's 3.5.
const EditY2 = Boxes.indexOf('EditY2');

async function openSettingsOf(page, texts) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(500);
  ihdr.writeUInt32BE(500, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  const settings = Boxes.map((box, i) => `${box.slice(4).toLowerCase()}=${texts[i]}`).join(' ');
  const file = join(folder, 'settings.png');
  await writeFile(file, png([{ type: 'IHDR', data: ihdr },
    { type: 'tEXt', data: Buffer.from(`Kestrune settings\0${settings} size=500x500`, 'latin1') },
    { type: 'IEND', data: Buffer.alloc(0) }]));
  await (await page.$('#OpenSettingsFile')).uploadFile(file);
  await page.waitForFunction((y2) => document.querySelector('#EditY2').value === y2, {}, texts[EditY2]);
  if (await page.$eval('#MessageDialog', (dialog) => dialog.open)) await page.click('#MessageOk');
  const held = await Promise.all(Boxes.map((box) => boxText(page, box)));
  assert.deepEqual(held.map(Number), texts.map(Number), 'the boxes after the settings were opened');
}

// The keys of the file's entries are the boxes' names without "Edit", in lower case.
function textsOf(item) {
  const texts = [...InitialTexts];
  for (const [key, text] of item.entries) {
    const index = Boxes.findIndex((box) => box.slice(4).toLowerCase() === key);
    if (index < 0) throw new Error(`case "${item.name}": no box for the entry ${key}`);
    texts[index] = text;
  }
  return texts;
}

async function setAllDigits(page, wanted) {
  if ((await page.$eval('#AllDigits', (box) => box.checked)) !== wanted) await page.click('#AllDigits');
}

async function openReplay(page) {
  if (await page.$eval('#Replay', (region) => region.hidden)) {
    await page.click('#ReplayOpen');
    await page.waitForSelector('#Replay', { visible: true });
  }
}

// The replay at event `where` ("end" or a number), by the slider as a drag leaves it, or End.
async function stepTo(page, where) {
  await openReplay(page);
  if (where === 'end') {
    await page.click('#End');
    return;
  }
  await page.$eval('#ReplayPosition', (slider, position) => {
    slider.focus();
    slider.value = position;
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  }, where);
  assert.equal(await page.$eval('#ReplayPosition', (slider) => slider.value), where);
}

// The readout of a pixel with the whole picture shown: the replay closed, the pixel clicked.
async function readoutOf(page, column, row) {
  if (!(await page.$eval('#Replay', (region) => region.hidden))) await page.click('#ReplayClose');
  await clickPixel(page, column, row);
  return linesOf(page, '#Readout');
}

// The readout's lines that name a write, as the file writes them: each after the event that
// write goes to in the replay. The list of writes has each write once, its lines joined, and
// where the readout names them all (eight or fewer), the same ones.
async function writesOf(page, column, row) {
  await readoutOf(page, column, row);
  const named = await page.$$eval('#Readout [data-event]', (lines) =>
    lines.map((line) => ({ event: Number(line.dataset.event), text: line.textContent })));
  const listed = await page.$$eval('#Writes button', (buttons) =>
    buttons.map((button) => ({ event: Number(button.dataset.event), text: button.textContent })));
  const joined = [];
  for (const { event, text } of named) {
    if (joined.at(-1)?.event === event) joined.at(-1).text += ` ${text}`;
    else joined.push({ event, text });
  }
  if (listed.length <= 8) assert.deepEqual(listed, joined, `the list of writes of (${column}, ${row})`);
  return named.map(({ event, text }) => `${event} ${text}`);
}

describe('the page says what the table worked by hand says', () => {
  test('the table holds cases for the page', () => {
    assert.ok(cases.filter((item) => whyNotOnThePage(item) === null).length >= 3);
  });

  for (const item of cases) {
    const why = whyNotOnThePage(item);
    test(item.name, { skip: why ?? false }, async () => {
      const page = await openPage(context);
      const texts = textsOf(item);
      const held = await enterTexts(page, texts);
      if (Number(held[EditY2]) !== Number(texts[EditY2])) await openSettingsOf(page, texts);
      const { state } = await startAndWait(page);
      assert.ok(['done', 'faulted'].includes(state), state);
      if (await faultOpen(page)) await closeFault(page);
      for (const query of item.queries) {
        const where = `line ${query.number}: ${query.kind} ${query.words.join(' ')}`;
        let shown;
        if (query.kind === 'replay' || query.kind === 'replay-digits') {
          await setAllDigits(page, query.kind === 'replay-digits');
          await stepTo(page, query.words[0]);
          shown = await linesOf(page, '#StepText');
        } else if (query.kind === 'readout' || query.kind === 'readout-digits') {
          await setAllDigits(page, query.kind === 'readout-digits');
          shown = await readoutOf(page, Number(query.words[0]), Number(query.words[1]));
        } else if (query.kind === 'writes') {
          await setAllDigits(page, false);
          shown = await writesOf(page, Number(query.words[0]), Number(query.words[1]));
        } else {
          // The trace's CSV is the renderer's; the page writes none.
          continue;
        }
        assert.deepEqual(shown, query.lines, where);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});
