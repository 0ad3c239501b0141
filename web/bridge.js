//# allFunctionsCalledOnLoad
// The page's only door to the WebAssembly module (kestrune-web.js, made from web/bindings.cpp):
// every number the page reads and every sentence it shows come through here. The rest of the page
// imports these functions and never touches the module or its session itself.

import KestruneWeb from './kestrune-web.js';
import { compiled } from './wasm-module.js';

export const Side = 500;

let wasm = null;
let session = null;
let rules = null;

export async function load() {
  // The module compiled since the page began to load (wasm-module.js), instantiated here; a
  // failure to load or compile it fails the load, as kestrune-web.js's own fetching would.
  let failed;
  const failure = new Promise((resolve, reject) => {
    failed = reject;
  });
  wasm = await Promise.race([KestruneWeb({
    instantiateWasm(imports, receiveInstance) {
      compiled.then(async (module) => receiveInstance(await WebAssembly.instantiate(module, imports), module)).catch(failed);
      return {};
    },
  }), failure]);
  session = new wasm.Session();
  rules = wasm.viewRules();
}


// ---- What the panel is made of, and the rules below the windows -------------------------------

export const entries = () => wasm.entries();
export const headings = () => wasm.headings();
export const turnNames = () => wasm.turnNames();
export const lineLegends = () => wasm.lineLegends();
export const reading = (text) => wasm.reading(text);
export const turn = (which, text) => wasm.turn(which, text);
// A drag of (dx, dy) whole CSS pixels from the angles' texts when it began: {alfa, beta} or {why}.
export const dragTurn = (alfaText, betaText, dx, dy) => wasm.dragTurn(alfaText, betaText, dx, dy);

// The desktop's zoom step, the zoom from which the overlay draws the pixel grid (and whether it
// does at a zoom), and the overlay's colours ({red, green, blue, alpha}).
export const zoomedBy = (zoom, actualPixelsBlock, steps) => wasm.zoomedBy(zoom, actualPixelsBlock, steps);
export const actualPixelsBlock = (devicePixelRatio, roomWidth, roomHeight) =>
  wasm.actualPixelsBlock(devicePixelRatio, roomWidth, roomHeight);
export const gridZoom = () => rules.gridZoom;
export const gridDrawnAt = (zoom) => wasm.gridDrawnAt(zoom);
export const colour = (name) => rules.colours[name];

// ---- Files ---------------------------------------------------------------------------------

export const tooLargeToOpen = (name, size) => wasm.tooLargeToOpen(name, size);
export const cannotOpen = (name, why) => wasm.cannotOpen(name, why);
export const openSettings = (bytes, name) => wasm.openSettings(bytes, name);
export const pngWithSettings = (png, chunk) => wasm.pngWithSettings(png, chunk);
export const settingsChunk = () => session.settingsChunk();
export const command = () => session.command();

// ---- The runs and the picture ------------------------------------------------------------------

export const setY2 = (x1, x2, y1) => session.setY2(x1, x2, y1);
export const start = (texts) => session.start(texts);
export const step = () => session.step();
export const stop = () => session.stop();
export const runsInProgress = () => session.runsInProgress();
export const takeChanged = () => session.takeChanged();
// The raster as RGBA, a view of the module's memory: valid until the module next allocates.
export const rgba = () => new Uint8ClampedArray(wasm.HEAPU8.buffer, session.rgbaAddress(), Side * Side * 4);
export const rgb = () => session.rgb();

// ---- The readout and the replay ----------------------------------------------------------------

export const readout = (x, y) => session.readout(x, y);
// Every write of pixel (x, y) in the whole run, in order: [{event, text}].
export const writeList = (x, y) => session.writeList(x, y);
export const setAllDigits = (on) => session.setAllDigits(on);
export const openReplay = () => session.openReplay();
export const closeReplay = () => session.closeReplay();
export const replayOpen = () => session !== null && session.replayOpen();
export const replayMove = (where) => session.replayMove(where);
export const replaySeek = (event) => session.replaySeek(event);
export const replayPlayStart = () => session.replayPlayStart();
export const replayPlay = (milliseconds, speed, by) => session.replayPlay(milliseconds, speed, by);
export const replayState = () => session.replayState();
// The overlay's shapes for the step, the mouse over (x, y): [{role, points, withGrid}].
export const replayMarks = (x, y) => session.replayMarks(x, y);
// Why the replay does not open, in the desktop's words ("" where it does).
export const replayWhy = () => session.replayWhy();

// ---- The exercises: questions before a step, checked against the record ------------------------

// The questions at the open replay's position: [{kind, position, prompt, form, choices, answer,
// why, explanation}].
export const questionsAt = () => wasm.questionsAt(session);
// answer: {choice}, {text} or {x, y}; gives {right, text} or {error}.
export const checkAnswer = (position, kind, answer) => wasm.checkAnswer(session, position, kind, answer);
export const exerciseQuestions = (text) => wasm.exerciseQuestions(session, text);
export const exerciseText = (choices) => wasm.exerciseText(choices);
// The words a set names a curve's family by, the run's own: ['red', 'green'].
export const exerciseFamilies = () => wasm.exerciseFamilies();
// The kinds of question a set asks, in the order they are posed: [{key, label}], key as a set's
// text names it ('next', 'd', ...), label the form's words for it.
export const exerciseKinds = () => wasm.exerciseKinds();
// For each replay position, the square of pixels about its question's pixel before the step:
// {x, y, rgb} or null.
export const questionGrids = (positions, radius) => wasm.questionGrids(session, positions, radius);
// ---- The link that holds the view, and the run's trace -------------------------------------

// A link's fragment as location.hash holds it: {texts, notice, allDigits, exercise, and event,
// zoom, centre {x, y} and pixel {x, y} where it gives them}.
export const readLink = (fragment) => wasm.readLink(fragment);
// The fragment's text of the view: `texts` the boxes' (used where the picture is not one run's),
// `view` {event, zoom, centre, pixel, allDigits, exercise}.
export const linkText = (texts, view) => wasm.linkText(session, texts, view);
// Where the replay of `steps` events goes for a link's event: {position, notice}.
export const linkEvent = (event, steps) => wasm.linkEvent(event, steps);
// Why there is no trace to download, a sentence; '' where there is.
export const traceWhy = () => wasm.traceWhy(session);
// The trace as kestrune-render --trace writes it: {pieces} (Uint8Arrays) or {why}.
export const traceCsv = () => wasm.traceCsv(session);
