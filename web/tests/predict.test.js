// Predict mode and exercise sets, as a learner answers from the keyboard alone: the questions
// before the initial entries' first events held to the questions worked by hand in
// tests/data/explanations.txt, a right and a wrong answer with the right answer's words, the step
// text after it, the tally kept in the browser, and a set opened from its text.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { clickPixel, linesOf, openPage, usePage } from './harness.js';

const TableFile = join(dirname(fileURLToPath(import.meta.url)), '../../tests/data/explanations.txt');

// The first case of the table (the initial entries), as explanations.test.js reads the file:
// its questions {kind, event, prompt, choices, answer} and its replay queries' lines by event.
function firstCase(text) {
  const found = { questions: [], replays: new Map() };
  let cases = 0, last = null;
  for (const line of text.split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    if (line.startsWith('  ')) {
      if (last) last.push(line.slice(2));
      continue;
    }
    const [head, ...words] = line.split(' ').filter((word) => word !== '');
    last = null;
    if (head === 'case') ++cases;
    if (cases !== 1) continue;
    if (head === 'question') {
      last = [];
      found.questions.push({ kind: words[0], event: words[1], lines: last });
    } else if (head === 'replay') {
      last = [];
      found.replays.set(words[0], last);
    }
  }
  for (const question of found.questions) {
    const field = (name) => question.lines.filter((line) => line.startsWith(`${name} `))
      .map((line) => line.slice(name.length + 1));
    question.prompt = field('prompt')[0];
    question.choices = field('choice');
    question.answer = field('answer')[0];
  }
  return found;
}

const table = firstCase(readFileSync(TableFile, 'utf8'));
const context = usePage();

const focused = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.name || '');

async function pressOn(page, id, key = 'Enter') {
  await page.focus(`#${id}`);
  await page.keyboard.press(key);
}

// The replay opened and taken home, Predict mode on, from the keyboard.
async function predictFromHome(page) {
  await pressOn(page, 'ReplayOpen');
  await page.waitForSelector('#Replay', { visible: true });
  await page.keyboard.press('Home');
  await page.waitForFunction(() => document.querySelector('#ReplayPosition').value === '0');
  await pressOn(page, 'PredictMode', ' ');
  assert.ok(await page.$eval('#PredictMode', (box) => box.checked));
}

// The question the page asks, and the hand-worked question of the event with its prompt.
async function askedQuestion(page, event) {
  await page.waitForSelector('#Predict', { visible: true });
  const shown = await page.evaluate(() => ({
    prompt: document.querySelector('#PredictPrompt').textContent,
    choices: [...document.querySelectorAll('#PredictChoices label')].map((label) => label.textContent.trim()),
    box: document.querySelector('#PredictAnswer') !== null,
  }));
  const worked = table.questions.find((question) => question.event === event && question.prompt === shown.prompt);
  assert.ok(worked, `"${shown.prompt}" is none of the questions worked by hand before event ${event}`);
  if (worked.choices.length > 0) assert.deepEqual(shown.choices, worked.choices, worked.prompt);
  else assert.ok(shown.box, `${worked.prompt}: an answer box`);
  return worked;
}

// Answers from the keyboard: a choice by the arrow keys and Space, or a typed answer, then Check.
async function answer(page, worked, right) {
  if (worked.choices.length > 0) {
    const rightChoice = worked.choices.findIndex((choice) => worked.answer.endsWith(choice));
    assert.ok(rightChoice >= 0, worked.answer);
    const wanted = right ? rightChoice : (rightChoice + 1) % worked.choices.length;
    assert.equal(await focused(page), 'PredictChoice', 'the focus on the first choice');
    await page.keyboard.press(' ');
    for (let i = 0; i < wanted; ++i) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'PredictCheck');
    await page.keyboard.press('Enter');
  } else {
    assert.equal(await focused(page), 'PredictAnswer');
    const number = /-?\d+$/.exec(worked.answer)?.[0];
    const typed = worked.kind === 'd' ? (right ? number : String(Number(number) + 1))
      : right ? worked.answer.slice(worked.answer.indexOf('(')) : '(0, 0)';
    await page.keyboard.type(typed);
    await page.keyboard.press('Enter');
  }
  // Checked, the question goes; an answer the page cannot read keeps it, saying why.
  await page.waitForFunction(() => document.querySelector('#Predict').hidden ||
    document.querySelector('#PredictVerdict').textContent !== '');
  assert.ok(await page.$eval('#Predict', (form) => form.hidden), await verdict(page));
}

// The serious and critical findings of an axe-core audit of the page.
async function serious(page) {
  const require = createRequire(import.meta.url);
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  return page.evaluate(async () =>
    (await window.axe.run(document, { resultTypes: ['violations'] })).violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.impact} ${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`));
}

const verdict = (page) => page.$eval('#PredictVerdict', (line) => line.textContent);
const tallyText = (page) => page.$eval('#PredictTally', (line) => line.textContent);

describe('Predict mode', () => {
  test('the table holds questions before events 1 and 2', () => {
    assert.ok(table.questions.some((question) => question.event === '1'));
    assert.ok(table.questions.some((question) => question.event === '2'));
    assert.ok(table.replays.has('1'));
  });

  test('a right and a wrong answer, checked against the record, and the tally kept', async () => {
    const page = await openPage(context);
    await page.evaluate(() => localStorage.clear());
    await predictFromHome(page);
    assert.equal(await tallyText(page), 'Right answers: 0 of 0.');

    // Before event 1: the step is held until the question is answered.
    await pressOn(page, 'StepForward');
    const first = await askedQuestion(page, '1');
    assert.equal(await page.$eval('#ReplayPosition', (slider) => slider.value), '0');
    // A step forward while the question waits takes no step, and brings the focus back to it.
    await pressOn(page, 'StepForward', '.');
    assert.equal(await page.$eval('#ReplayPosition', (slider) => slider.value), '0');
    assert.equal(await focused(page), first.choices.length > 0 ? 'PredictChoice' : 'PredictAnswer');
    assert.deepEqual(await serious(page), [], 'with a question asked');
    await answer(page, first, true);
    assert.equal(await verdict(page), `right: ${first.answer}`);
    assert.equal(await page.$eval('#ReplayPosition', (slider) => slider.value), '1');
    assert.deepEqual(await linesOf(page, '#StepText'), table.replays.get('1'));
    assert.equal(await tallyText(page), 'Right answers: 1 of 1.');
    assert.equal(await focused(page), 'StepForward', 'the focus back where the step was asked for');

    // Before event 2, by the replay's key.
    await page.keyboard.press('.');
    const second = await askedQuestion(page, '2');
    assert.notEqual(second.kind, first.kind, 'the kinds taken in turn');
    await answer(page, second, false);
    assert.equal(await verdict(page), `wrong: ${second.answer}`);
    assert.equal(await page.$eval('#ReplayPosition', (slider) => slider.value), '2');
    assert.equal(await tallyText(page), 'Right answers: 1 of 2.');

    // The tally stays in this browser when the page is loaded again.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.kestrune?.ready !== undefined);
    await page.evaluate(() => window.kestrune.ready);
    assert.equal(await tallyText(page), 'Right answers: 1 of 2.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a typed answer that is no number says so and waits', async () => {
    const page = await openPage(context);
    await predictFromHome(page);
    await pressOn(page, 'StepForward');
    const first = await askedQuestion(page, '1');
    assert.equal(first.kind, 'd', 'the first kind that applies');
    await page.keyboard.type('minus eight');
    await page.keyboard.press('Enter');
    assert.equal(await verdict(page), "'minus eight' is not a whole number");
    assert.equal(await page.$eval('#ReplayPosition', (slider) => slider.value), '0');
    assert.equal(await focused(page), 'PredictAnswer');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('exercise sets', () => {
  const dQuestions = table.questions.filter((question) => question.kind === 'd');

  test('a set made in the form, its link and its worksheet', async () => {
    const page = await openPage(context);
    await pressOn(page, 'ExerciseSummary');
    // A box for each kind, in the order they are posed, every one ticked, with the words below the
    // windows give it.
    const kinds = await page.$$eval('#ExerciseKinds label', (labels) => labels.map((label) => {
      const box = label.querySelector('input[type=checkbox][name=kind]');
      return { key: box.value, checked: box.checked, label: label.textContent.trim() };
    }));
    assert.deepEqual(kinds.map(({ key, checked }) => [key, checked]),
      ['next', 'd', 'tie', 'case', 'start', 'round', 'leftout', 'fault-where', 'fault-why'].map((key) => [key, true]));
    assert.equal(kinds[1].label, 'd after the step');
    // Only d, from event 1, three questions.
    for (const box of await page.$$('#ExerciseKinds input')) {
      if ((await box.evaluate((input) => input.value)) === 'd') continue;
      await box.focus();
      await page.keyboard.press(' ');
    }
    assert.deepEqual(await page.$$eval('#ExerciseKinds input:checked', (boxes) => boxes.map((box) => box.value)), ['d']);
    await page.focus('#ExerciseCount');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.type('3');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#ExerciseMade', { visible: true });
    const text = await page.$eval('#ExerciseText', (box) => box.value);
    assert.equal(text, 'kinds=d&from=event:1&count=3');
    // The set's link holds the view's entries and the set, escaped as a link's values are.
    const href = await page.$eval('#ExerciseLink', (link) => link.getAttribute('href'));
    assert.ok(href.startsWith('/#alfa=30&beta=20&'), href);
    assert.ok(href.endsWith('&exercise=kinds%3Dd%26from%3Devent:1%26count%3D3'), href);

    // The worksheet: three questions, each with its grid, and the key worked by hand.
    await page.evaluate(() => (window.print = () => {}));
    await pressOn(page, 'ExercisePrint');
    const sheet = await page.evaluate(() => ({
      questions: document.querySelectorAll('#WorksheetQuestions > li').length,
      grids: document.querySelectorAll('#WorksheetQuestions canvas').length,
      answers: [...document.querySelectorAll('#WorksheetAnswers li')].map((item) => item.textContent),
      first: document.querySelector('#WorksheetQuestions > li p').textContent,
    }));
    assert.equal(sheet.questions, 3);
    assert.equal(sheet.grids, 3);
    // Each grid as the picture stood before its step: before event 1 all white; before event 2
    // the walk's first pixel, (250, 451), written at the centre, and the next, to its right, not yet.
    const cell = (canvas, column, row) => page.$$eval('#WorksheetQuestions canvas', (grids, i, x, y) =>
      [...grids[i].getContext('2d').getImageData(x * 12 + 6, y * 12 + 6, 1, 1).data.slice(0, 3)],
    canvas, column, row);
    const White = [255, 255, 255];
    assert.deepEqual(await cell(0, 7, 7), White);
    assert.notDeepEqual(await cell(1, 7, 7), White);
    assert.deepEqual(await cell(1, 8, 7), White);
    assert.equal(sheet.first, `Before event 1: ${dQuestions.find((q) => q.event === '1').prompt}`);
    assert.deepEqual(sheet.answers.slice(0, 2),
      ['1', '2'].map((event) => dQuestions.find((q) => q.event === event).answer));
    // Printed, the worksheet stands alone.
    await page.emulateMediaType('print');
    assert.equal(await page.$eval('main', (main) => getComputedStyle(main).display), 'none');
    assert.equal(await page.$eval('#Worksheet', (sheet) => getComputedStyle(sheet).display), 'block');
    await page.emulateMediaType('screen');
    assert.equal(await page.$eval('#Worksheet', (sheet) => getComputedStyle(sheet).display), 'none');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link with a set opens its questions, one after another', async () => {
    const page = await context.browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(`${context.url}#exercise=${encodeURIComponent('kinds=d,tie&from=event:1&count=4')}`);
    await page.waitForFunction(() => window.kestrune?.ready !== undefined);
    await page.evaluate(() => window.kestrune.ready);
    await page.waitForSelector('#Predict', { visible: true });
    assert.equal(await page.$eval('#PredictSet', (line) => line.textContent), 'Exercise set: question 1 of 4');
    const first = await askedQuestion(page, '1');
    assert.equal(first.kind, 'd');
    await answer(page, first, true);
    assert.equal(await verdict(page), `right: ${first.answer}`);
    assert.equal(await focused(page), 'PredictNext');
    await page.keyboard.press('Enter');
    // Event 2: after d, the tie.
    const second = await askedQuestion(page, '2');
    assert.equal(second.kind, 'tie');
    assert.equal(await page.$eval('#PredictSet', (line) => line.textContent), 'Exercise set: question 2 of 4');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a link with a damaged set says what is wrong', async () => {
    const page = await context.browser.newPage();
    await page.goto(`${context.url}#exercise=${encodeURIComponent('kinds=d,nope&count=4')}`);
    await page.waitForFunction(() => window.kestrune?.ready !== undefined);
    await page.evaluate(() => window.kestrune.ready);
    await page.waitForFunction(() => document.querySelector('#ExerciseError').textContent !== '');
    assert.match(await page.$eval('#ExerciseError', (line) => line.textContent), /nope/);
    assert.equal(await focused(page), 'ExerciseError');
    assert.ok(await page.$eval('#Predict', (form) => form.hidden));
    await page.close();
  });

  test('a pixel clicked on the view picks the choice that names it', async () => {
    const page = await context.browser.newPage();
    await page.setViewport({ width: 1400, height: 1200 });
    await page.goto(`${context.url}#exercise=${encodeURIComponent('kinds=next&from=event:2&count=1')}`);
    await page.waitForFunction(() => window.kestrune?.ready !== undefined);
    await page.evaluate(() => window.kestrune.ready);
    const worked = await askedQuestion(page, '2');
    assert.equal(worked.kind, 'next');
    const [column, row] = worked.choices[1].slice(1, -1).split(', ').map(Number);
    // The question took the focus, and the page scrolled to it: the learner scrolls back to the view.
    await page.$eval('#ViewWindow', (window) => window.scrollIntoView());
    await clickPixel(page, column, row);
    assert.deepEqual(await page.$$eval('#PredictChoices input', (radios) => radios.map((radio) => radio.checked)),
      [false, true]);
    await page.close();
  });

  test('a set the form cannot make says what is wrong, in the reader\'s words', async () => {
    const page = await openPage(context);
    await pressOn(page, 'ExerciseSummary');
    const cases = [
      { kinds: [], fields: {}, error: /^kinds: no kind ''/ },
      { kinds: ['d'], fields: { ExerciseCount: '101' }, error: /^count: '101' is not a whole number from 1 to 100$/ },
      // A field that carries a key of its own is refused, not read.
      { kinds: ['d'], fields: { ExerciseEvent: '1&count=5' }, error: /^the key 'count' is given twice$/ },
      { kinds: ['d'], fields: { ExerciseEvent: '0' }, error: /^from: 'event:0' is not event:N/ },
    ];
    for (const { kinds, fields, error } of cases) {
      await page.evaluate((wanted, values) => {
        for (const box of document.querySelectorAll('#ExerciseKinds input')) box.checked = wanted.includes(box.value);
        for (const [id, value] of Object.entries({ ExerciseEvent: '1', ExerciseCount: '10', ...values }))
          document.getElementById(id).value = value;
      }, kinds, fields);
      await pressOn(page, 'ExerciseMake');
      assert.match(await page.$eval('#ExerciseError', (line) => line.textContent), error);
      assert.equal(await focused(page), 'ExerciseError');
      assert.ok(await page.$eval('#ExerciseMade', (made) => made.hidden));
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
