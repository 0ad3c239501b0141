//# allFunctionsCalledOnLoad
// The replay's step laid out for reading: each line the binding gives stays one block of its own,
// marked with the fact it states (its role, from below the windows), so that the lines of one
// fact read as one block; the numbers in it are set apart. The words are the binding's, unchanged.

// A number as the step's words write one: an integer or a decimal, with an exponent, and not part
// of a name such as psi1 or X2.
const NumberText = /(?<![\p{L}\d._])-?\d+(?:\.\d+)?(?:e[+-]?\d+)?(?![\p{L}\d_])/gu;

// `text` as text nodes with each number in a <span class="number">.
function withNumbers(text) {
  const nodes = [];
  let at = 0;
  for (const match of text.matchAll(NumberText)) {
    if (match.index > at) nodes.push(document.createTextNode(text.slice(at, match.index)));
    const number = document.createElement('span');
    number.className = 'number';
    number.textContent = match[0];
    nodes.push(number);
    at = match.index + match[0].length;
  }
  if (at < text.length) nodes.push(document.createTextNode(text.slice(at)));
  return nodes;
}

// Lays out the step's `lines` in `element`, one block a line, each with its role: a line whose
// role differs from the one before starts a new fact. The words' start is kept in sight, below a
// view that stays at the top of a phone's screen.
export function stepLines(element, lines, roles = []) {
  layOut(element, lines, roles);
  if (lines.length > 0) keepInSight(element);
}

function keepInSight(element) {
  const view = document.getElementById('ViewWindow');
  const stuck = getComputedStyle(view).position === 'sticky' ? view.getBoundingClientRect().bottom : 0;
  const { top } = element.getBoundingClientRect();
  if (top >= stuck && top + 40 <= window.innerHeight) return;
  // The page's scroll padding keeps it below the view; the margin keeps its heading in sight.
  element.style.scrollMarginTop = '2rem';
  element.scrollIntoView({ block: 'start' });
}

function layOut(element, lines, roles) {
  element.replaceChildren(...lines.map((text, i) => {
    const line = document.createElement('div');
    line.className = 'fact';
    const role = roles[i] ?? 'step';
    line.dataset.role = role;
    if (role !== roles[i - 1]) line.classList.add('first');
    line.append(...withNumbers(text));
    return line;
  }));
}
