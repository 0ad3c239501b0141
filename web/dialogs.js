//# allFunctionsCalledOnLoad
// The page's dialogs, one modal at a time, its status line, and what it announces to a screen
// reader.

const byId = (id) => document.getElementById(id);

// A report a handler raises, shown in the fault dialog by guarded().
export class Report extends Error {}

let shown = false;
let messages = Promise.resolve();
let messagesWaiting = 0;

// Whether a dialog is shown or waits to be.
export const dialogShown = () => shown;

// A report that comes while another is shown waits for it. Returns its dismissal.
function showMessage(dialog, textElement, text) {
  ++messagesWaiting;
  shown = true;
  messages = messages.then(() => present(dialog, textElement, text)).then(() => {
    shown = --messagesWaiting > 0;
  });
  return messages;
}

function present(dialog, textElement, text) {
  textElement.textContent = text;
  const returnTo = document.activeElement;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => {
      if (returnTo && document.contains(returnTo)) returnTo.focus();
      resolve();
    }, { once: true });
    dialog.showModal();
    dialog.querySelector('button').focus();
  });
}

// A fault, with the stop icon.
export const showFault = (text) => showMessage(byId('FaultDialog'), byId('FaultText'), text);
export const showNotice = (text) => showMessage(byId('MessageDialog'), byId('MessageText'), text);

// A report the handler raises ends it; what it did up to there stays done. Returns the report's
// dismissal, or null where there was none.
export function guarded(handler) {
  try {
    handler();
    return null;
  } catch (error) {
    if (!(error instanceof Report)) throw error;
    return showFault(error.message);
  }
}

export function status(text) {
  byId('Status').textContent = text;
}

// One short line for a screen reader (the step's line, the chosen pixel's); the lines in full
// stay on the page, read when asked for.
export function announce(text) {
  byId('Announcement').textContent = text ?? '';
}

export function wire() {
  byId('FaultOk').addEventListener('click', () => byId('FaultDialog').close());
  byId('MessageOk').addEventListener('click', () => byId('MessageDialog').close());
}
