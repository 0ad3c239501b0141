//# allFunctionsCalledOnLoad
// Download trace (CSV): the trace of the run the view shows, the bytes kestrune-render --trace
// writes for the same entries at 500 × 500. Only a picture of one whole run has one; otherwise
// the button says why it does nothing.

import * as bridge from './bridge.js';
import { showNotice, status } from './dialogs.js';
import { download } from './files.js';

const byId = (id) => document.getElementById(id);

// The button is marked as not available, with the reason as its description, while there is no
// trace; it stays in the tab order so that the reason can be read.
function update() {
  const button = byId('DownloadTrace');
  const why = bridge.traceWhy();
  button.setAttribute('aria-disabled', why ? 'true' : 'false');
  button.title = why || 'Downloads the run\'s trace as kestrune-trace.csv';
  byId('DownloadTraceWhy').textContent = why;
}

async function downloadTrace() {
  const trace = bridge.traceCsv();
  if (trace.why !== undefined) {
    await showNotice(trace.why);
    return;
  }
  download(new Blob(trace.pieces, { type: 'text/csv' }), 'kestrune-trace.csv');
  status('The run\'s trace is saved as kestrune-trace.csv.');
}

export function wire() {
  byId('DownloadTrace').addEventListener('click', downloadTrace);
  new MutationObserver(update).observe(byId('View'), { attributes: true, attributeFilter: ['data-state', 'data-runs'] });
  update();
}
