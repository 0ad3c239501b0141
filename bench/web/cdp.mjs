// A headless Chromium driven over --remote-debugging-pipe, with no package from npm: the pipe
// carries the DevTools protocol's JSON messages, each ended by a zero byte.

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function launch({ chromium = '/usr/bin/chromium', args = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'kestrune-chromium-'));
  const child = spawn(chromium, [
    '--headless', '--no-sandbox', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
    '--no-first-run', '--no-default-browser-check', '--disable-gpu', ...args, 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  child.stderr.resume();
  const toBrowser = child.stdio[3], fromBrowser = child.stdio[4];
  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  let buffered = '';
  fromBrowser.on('data', (chunk) => {
    buffered += chunk.toString('utf8');
    let end;
    while ((end = buffered.indexOf('\0')) >= 0) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.id !== undefined && pending.has(message.id)) {
        const { resolve, reject } = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(message.error.message));
        else resolve(message.result);
      } else {
        for (const listener of listeners) listener(message);
      }
    }
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    toBrowser.write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + '\0');
  });
  // The browser is let end by itself, having written its profile, before the profile goes: killed
  // at once, its helper processes went on writing into the profile while it was being removed.
  const close = async () => {
    const exited = new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
    const within = (promise, ms) => {
      let timer;
      return Promise.race([promise, new Promise((resolve) => { timer = setTimeout(resolve, ms); })])
        .finally(() => clearTimeout(timer));
    };
    try { await within(send('Browser.close'), 2000); } catch {}
    await within(exited, 5000);
    if (child.exitCode === null && child.signalCode === null) {
      child.kill();
      await exited;
    }
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  };
  // A new tab with its own session: evaluate(expression) awaits promises and returns by value.
  const newPage = async () => {
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const page = {
      send: (method, params) => send(method, params, sessionId),
      async evaluate(expression) {
        const result = await send('Runtime.evaluate',
          { expression, awaitPromise: true, returnByValue: true }, sessionId);
        if (result.exceptionDetails) throw new Error(result.exceptionDetails.exception?.description ?? result.exceptionDetails.text);
        return result.result.value;
      },
      async goto(url) {
        await send('Page.enable', {}, sessionId);
        const loaded = new Promise((resolve) => {
          const listener = (message) => {
            if (message.sessionId === sessionId && message.method === 'Page.loadEventFired') {
              listeners.splice(listeners.indexOf(listener), 1);
              resolve();
            }
          };
          listeners.push(listener);
        });
        await send('Page.navigate', { url }, sessionId);
        await loaded;
      },
      close: () => send('Target.closeTarget', { targetId }),
    };
    return page;
  };
  return { send, newPage, close };
}

// The middle value of `values`, the mean of the two middle ones for an even count.
export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// A new tab of `browser`: its window `width` x `height` CSS pixels at a device pixel ratio of 1
// where they are given (the browser's own window otherwise), and its CPU slowed `rate` times by
// Emulation.setCPUThrottlingRate (1: full speed).
export async function newTab(browser, { width, height, rate = 1 } = {}) {
  const page = await browser.newPage();
  if (width !== undefined) {
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  }
  if (rate !== 1) await page.send('Emulation.setCPUThrottlingRate', { rate });
  return page;
}

// A first visit to the page at `url` in a tab of its own, not measured: ten Starts and some
// seconds, as a user's visit would be, long enough for Chromium to cache the module's compiled
// code with the HTTP cache (V8 writes it once the hot functions have been optimized and two
// seconds have passed); the page's service worker keeps its files.
export async function firstVisit(browser, url, tab = {}) {
  const page = await newTab(browser, tab);
  await page.goto(url);
  await page.evaluate(`(async () => {
    ${tenStarts}
    await new Promise((r) => setTimeout(r, 3000));
  })()`);
  await page.close();
}

// For a page's async script: once the module is ready, ten Starts, each to its end, so that the
// module's code is optimized as after a moment's use.
export const tenStarts = `
    await window.kestrune.ready;
    for (let i = 0; i < 10; ++i) {
      const runs = Number(document.getElementById('View').dataset.runs);
      document.getElementById('Start').click();
      while (Number(document.getElementById('View').dataset.runs) === runs)
        await new Promise((r) => setTimeout(r, 5));
    }`;

// What the page measured of its opening, once it is ready: `load` the time from the navigation's
// start to its mark kestrune-initial-picture, and of the initial run (the mark
// kestrune-runs-ended) `run` its own time in its steps, `paint` its painting into the canvas and
// `wall` the time from Start to its last curve, with the browser's turns.
export function openingTimes(page) {
  return page.evaluate(`(async () => {
    await window.kestrune.ready;
    const picture = performance.getEntriesByName('kestrune-initial-picture')[0];
    const ended = performance.getEntriesByName('kestrune-runs-ended')[0];
    return { load: picture.startTime, run: ended.detail.working, paint: ended.detail.painting,
             wall: ended.startTime - ended.detail.began };
  })()`);
}
