//# allFunctionsCalledOnLoad
// kestrune-web.wasm, compiled from the moment the page is parsed, while the page's other modules
// are still being made ready: index.html asks for the file with the page and runs this module
// before page.js, and bridge.js hands what it compiled to kestrune-web.js, which would ask for
// the file only once every module of the page had run.

const url = new URL('kestrune-web.wasm', import.meta.url);
// As kestrune-web.js fetches it.
const fetched = () => fetch(url, { credentials: 'same-origin' });

export const compiled = (async () => {
  try {
    return await WebAssembly.compileStreaming(fetched());
  } catch {
    // A server that does not say application/wasm: compiled from the whole file instead.
    const response = await fetched();
    if (!response.ok) throw new Error(`kestrune-web.wasm could not be loaded (${response.status})`);
    return WebAssembly.compile(await response.arrayBuffer());
  }
})();
// A failure is bridge.js's to report, once it asks; until then it is not an unhandled one.
compiled.catch(() => {});
