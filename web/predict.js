//# allFunctionsCalledOnLoad
// Predict mode: before the replay shows a step, the learner answers a question about it, drawn
// from the record; the answer is checked in the WebAssembly module and the verdict said with the
// right answer's words, then the step is taken and its words shown as always. Exercise sets: a
// teacher's choice of kinds, start and count, made into the set's text and a link, answered here
// one question after another, or printed as a worksheet with each question's zoomed grid and an
// answer key on a page of its own. The tally of right answers stays in this browser.

import * as bridge from './bridge.js';
import * as panel from './panel.js';
import * as replay from './replay.js';
import { pixelAt } from './view.js';
import { printWorksheet } from './worksheet.js';

const byId = (id) => document.getElementById(id);

// ---- The tally, kept in this browser only -------------------------------------------------------

const TallyKey = 'kestrune-predict-tally';
let tally = { right: 0, asked: 0 };

function loadTally() {
  try {
    const kept = JSON.parse(localStorage.getItem(TallyKey) ?? 'null');
    if (Number.isInteger(kept?.right) && Number.isInteger(kept?.asked) && kept.right >= 0 &&
        kept.right <= kept.asked)
      tally = { right: kept.right, asked: kept.asked };
  } catch {
    // No storage, or something else under the key: the tally starts at 0 and stays in the page.
  }
}

function keepTally() {
  try {
    localStorage.setItem(TallyKey, JSON.stringify(tally));
  } catch {
    // Storage refused (a private window, say): the tally lives as long as the page.
  }
  showTally();
}

function showTally() {
  byId('PredictTally').textContent = `Right answers: ${tally.right} of ${tally.asked}.`;
}

// ---- The question asked before a step -------------------------------------------------------------

// The question waiting for its answer, the step it holds back, where the focus goes back to; and
// the exercise set being answered, with the index of its present question.
let asking = null;
let set = null;
// Free predicting takes the kinds in turn: after a question of one kind, the next step is asked
// one of the kinds after it first, in the order an exercise text lists them.
const KindOrder = ['next', 'd', 'tie', 'case', 'start', 'round', 'leftout', 'fault-where', 'fault-why'];
let lastKind = '';
// A step a question has been answered for goes ahead unasked.
let passing = false;

const position = () => bridge.replayState().position;

function chooseQuestion(questions) {
  const last = KindOrder.indexOf(lastKind);
  return questions.find((question) => KindOrder.indexOf(question.kind) > last) ?? questions[0];
}

function ask(question, take) {
  const returnTo = document.activeElement;
  asking = { question, take, returnTo };
  byId('PredictPrompt').textContent = question.prompt;
  const choices = byId('PredictChoices');
  choices.replaceChildren();
  if (question.choices.length > 0) {
    question.choices.forEach((choice, index) => {
      const label = document.createElement('label');
      const radio = document.createElement('input');
      radio.type = 'radio';
      radio.name = 'PredictChoice';
      radio.value = String(index);
      if (choice.x !== undefined) {
        radio.dataset.x = String(choice.x);
        radio.dataset.y = String(choice.y);
      }
      label.append(radio, ` ${choice.text}`);
      choices.append(label);
    });
  } else {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'text';
    box.id = 'PredictAnswer';
    box.autocomplete = 'off';
    if (question.form === 'integer') box.inputMode = 'numeric';
    label.append(question.form === 'integer' ? 'Whole number ' : 'Pixel, as (column, row) ', box);
    choices.append(label);
  }
  byId('PredictVerdict').textContent = '';
  byId('PredictNext').hidden = true;
  byId('Predict').hidden = false;
  focusQuestion();
}

function focusQuestion() {
  byId('PredictChoices').querySelector('input')?.focus();
}

function closeQuestion() {
  const returnTo = asking?.returnTo;
  asking = null;
  byId('Predict').hidden = true;
  return returnTo;
}

// The answer the form holds: {choice}, {text}, or null where no choice is made.
function formAnswer() {
  const chosen = byId('PredictChoices').querySelector('input[type=radio]:checked');
  if (chosen) return { choice: Number(chosen.value) };
  const box = byId('PredictAnswer');
  return box ? { text: box.value } : null;
}

function check(event) {
  event.preventDefault();
  if (!asking) return;
  const { question, take } = asking;
  if (!bridge.replayOpen() || position() !== question.position) {
    // The replay moved on meanwhile: the question is no longer about the next step.
    closeQuestion();
    return;
  }
  const answer = formAnswer();
  const verdict = answer === null ? { error: 'choose one of the answers' }
    : bridge.checkAnswer(question.position, question.kind, answer);
  if (verdict.error !== undefined) {
    byId('PredictVerdict').textContent = verdict.error;
    focusQuestion();
    return;
  }
  ++tally.asked;
  if (verdict.right) ++tally.right;
  keepTally();
  lastKind = question.kind;
  const returnTo = closeQuestion();
  byId('PredictVerdict').textContent = verdict.text;
  take();
  if (set) {
    ++set.index;
    showSetLine();
    if (set.index < set.questions.length) {
      byId('PredictNext').hidden = false;
      byId('PredictNext').focus();
      return;
    }
    set = null;
  }
  (returnTo?.isConnected && !byId('Predict').contains(returnTo) ? returnTo : byId('StepForward')).focus();
}

// Before a step forward: in Predict mode, a question about it where one applies.
function beforeForward(take) {
  if (passing || !byId('PredictMode').checked) return false;
  if (asking && asking.question.position === position()) {
    focusQuestion();
    return true;
  }
  if (set) {
    const question = set.questions[set.index];
    if (!question || question.position !== position()) return false;
    ask(question, take);
    return true;
  }
  const questions = bridge.questionsAt();
  if (questions.length === 0) return false;
  ask(chooseQuestion(questions), take);
  return true;
}

// A pixel clicked on the view answers a pixel question: it picks the choice naming it, or writes
// it in the answer box.
function onViewClick(event) {
  if (!asking || asking.question.form !== 'pixel') return;
  const { x, y } = pixelAt(event.clientX, event.clientY);
  const radios = [...byId('PredictChoices').querySelectorAll('input[type=radio]')];
  if (radios.length > 0) {
    const named = radios.find((radio) => Number(radio.dataset.x) === x && Number(radio.dataset.y) === y);
    if (named) named.checked = true;
  } else if (byId('PredictAnswer')) {
    byId('PredictAnswer').value = `(${x}, ${y})`;
  }
}

// ---- Exercise sets ------------------------------------------------------------------------------

function showSetLine() {
  const line = byId('PredictSet');
  line.hidden = !set;
  if (set) line.textContent = `Exercise set: question ${Math.min(set.index + 1, set.questions.length)} of ${set.questions.length}`;
}

// The set's next question, at its step.
function askSetQuestion() {
  const question = set.questions[set.index];
  replay.goToEvent(question.position);
  if (!bridge.replayOpen()) return;
  byId('PredictMode').checked = true;
  showSetLine();
  ask(question, () => {
    passing = true;
    try {
      replay.move('forward');
    } finally {
      passing = false;
    }
  });
}

// Answers the set of `text` here, from its first question; a text that is not a set, or a set
// with no questions in this run, says why. For the link that carries the set, too.
export function openExercise(text) {
  const made = bridge.exerciseQuestions(text);
  if (made.error !== undefined) {
    showExerciseError(made.error);
    return false;
  }
  if (made.questions.length === 0) {
    showExerciseError('the set has no questions in this run');
    return false;
  }
  set = { questions: made.questions, index: 0, text };
  askSetQuestion();
  return true;
}

// Opens the set's form to say what was wrong, a link's set too.
function showExerciseError(text) {
  const line = byId('ExerciseError');
  line.textContent = text;
  if (!text) return;
  byId('ExerciseDetails').open = true;
  line.focus();
}

// The form's fields as typed, for the module to read as a set's text.
function exerciseFields() {
  const form = byId('ExerciseForm');
  return {
    kinds: [...form.querySelectorAll('input[name=kind]:checked')].map((box) => box.value),
    from: form.querySelector('input[name=from]:checked').value,
    event: byId('ExerciseEvent').value.trim(),
    family: byId('ExerciseFamily').value,
    curve: byId('ExerciseCurve').value.trim(),
    segment: byId('ExerciseSegment').value.trim(),
    count: byId('ExerciseCount').value.trim(),
  };
}

function makeSet(event) {
  event.preventDefault();
  const made = bridge.exerciseText(exerciseFields());
  byId('ExerciseMade').hidden = made.error !== undefined;
  if (made.error !== undefined) {
    showExerciseError(made.error);
    return;
  }
  showExerciseError('');
  byId('ExerciseText').value = made.text;
  byId('ExerciseLink').href = exerciseLink(made.text);
  byId('ExerciseText').focus();
  byId('ExerciseText').select();
}

// A box for each kind of question, every one ticked, named by the words below the windows.
function buildKinds() {
  const legend = byId('ExerciseKinds').querySelector('legend');
  const rows = bridge.exerciseKinds().flatMap(({ key, label }, i) => {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.name = 'kind';
    box.value = key;
    box.checked = true;
    const named = document.createElement('label');
    named.append(box, ` ${label}`);
    return i === 0 ? [named] : [document.createElement('br'), named];
  });
  byId('ExerciseKinds').replaceChildren(legend, ...rows);
}

// ---- The set's link: the view's entries and the set, as link.js writes a link ---------------

const exerciseLink = (text) => `${location.pathname}#${bridge.linkText(panel.texts(), { exercise: text })}`;

export function wire() {
  byId('ExerciseFamily').replaceChildren(...bridge.exerciseFamilies().map((word) => new Option(word, word)));
  buildKinds();
  loadTally();
  showTally();
  replay.onBeforeForward(beforeForward);
  byId('Predict').addEventListener('submit', check);
  byId('PredictMode').addEventListener('change', (event) => {
    if (!event.target.checked) {
      set = null;
      showSetLine();
      closeQuestion();
    }
  });
  byId('PredictNext').addEventListener('click', () => {
    byId('PredictNext').hidden = true;
    if (set) askSetQuestion();
  });
  byId('PredictClearTally').addEventListener('click', () => {
    tally = { right: 0, asked: 0 };
    keepTally();
  });
  byId('View').addEventListener('click', onViewClick);
  // A question about a step of a closed replay is no question.
  byId('ReplayClose').addEventListener('click', closeQuestion);
  byId('ExerciseForm').addEventListener('submit', makeSet);
  byId('ExerciseAnswer').addEventListener('click', () => openExercise(byId('ExerciseText').value));
  byId('ExercisePrint').addEventListener('click', () => printWorksheet(byId('ExerciseText').value, showExerciseError));
  window.addEventListener('afterprint', () => document.body.classList.remove('worksheet'));
}
