//# allFunctionsCalledOnLoad
// The worksheet of an exercise set, printed alone: each question's prompt and choices with the
// pixels about its pixel as they stood before its step, and the answer key on a page of its own.

import * as bridge from './bridge.js';

const byId = (id) => document.getElementById(id);

const GridRadius = 7;
const CellPixels = 12;

// The pixels about the question's pixel before its step, each a cell, the centre outlined and the
// pixels its choices name dashed.
function gridCanvas(grid, question) {
  const side = 2 * GridRadius + 1;
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = side * CellPixels + 1;
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label',
    `the pixels about (${grid.x}, ${grid.y}), ${side} by ${side}, before the step`);
  const context = canvas.getContext('2d');
  for (let row = 0; row < side; ++row) {
    for (let column = 0; column < side; ++column) {
      const at = (row * side + column) * 3;
      context.fillStyle = `rgb(${grid.rgb[at]}, ${grid.rgb[at + 1]}, ${grid.rgb[at + 2]})`;
      context.fillRect(column * CellPixels, row * CellPixels, CellPixels, CellPixels);
    }
  }
  context.strokeStyle = '#999';
  context.lineWidth = 1;
  context.beginPath();
  for (let k = 0; k <= side; ++k) {
    context.moveTo(k * CellPixels + 0.5, 0);
    context.lineTo(k * CellPixels + 0.5, side * CellPixels);
    context.moveTo(0, k * CellPixels + 0.5);
    context.lineTo(side * CellPixels, k * CellPixels + 0.5);
  }
  context.stroke();
  const outline = (x, y, dashed) => {
    const column = x - grid.x + GridRadius, row = y - grid.y + GridRadius;
    if (column < 0 || row < 0 || column >= side || row >= side) return;
    context.setLineDash(dashed ? [3, 2] : []);
    context.strokeStyle = '#1a5fd0';
    context.lineWidth = 2;
    context.strokeRect(column * CellPixels + 1.5, row * CellPixels + 1.5, CellPixels - 2, CellPixels - 2);
  };
  outline(grid.x, grid.y, false);
  for (const choice of question.choices) if (choice.x !== undefined) outline(choice.x, choice.y, true);
  return canvas;
}

// Fills the worksheet of the set of `text`: each question's prompt, choices and grid, and the
// answer key. Returns the number of questions, or null where the set has none (`showError` is
// given why).
export function buildWorksheet(text, showError) {
  const made = bridge.exerciseQuestions(text);
  if (made.error !== undefined) {
    showError(made.error);
    return null;
  }
  const grids = bridge.questionGrids(made.questions.map((question) => question.position), GridRadius);
  byId('WorksheetSet').textContent = `Exercise set ${text}`;
  const list = byId('WorksheetQuestions');
  const answers = byId('WorksheetAnswers');
  list.replaceChildren();
  answers.replaceChildren();
  made.questions.forEach((question, i) => {
    const item = document.createElement('li');
    const prompt = document.createElement('p');
    prompt.textContent = `Before event ${question.position + 1}: ${question.prompt}`;
    item.append(prompt);
    if (grids[i]) item.append(gridCanvas(grids[i], question));
    if (question.choices.length > 0) {
      const choices = document.createElement('ul');
      for (const choice of question.choices) {
        const line = document.createElement('li');
        line.textContent = `\u25cb ${choice.text}`;
        choices.append(line);
      }
      item.append(choices);
    } else {
      const blank = document.createElement('p');
      blank.textContent = 'Answer: ____________';
      item.append(blank);
    }
    list.append(item);
    const answer = document.createElement('li');
    answer.textContent = question.answer;
    answers.append(answer);
  });
  return made.questions.length;
}

// Prints the worksheet of the set of `text` alone; the page's print layout is back after it.
export function printWorksheet(text, showError) {
  if (buildWorksheet(text, showError) === null) return;
  document.body.classList.add('worksheet');
  window.print();
}
