// The page's service worker: after one visit the page works without a network. Every file the
// page is made of is kept in a cache named by the build's version, and served from there; a new
// build has another version, so the browser, which compares this script with the one served at
// each visit, installs the new files as a whole beside the old ones. The new version takes over
// (and the old files go) when no page is left loading the old, or when a page that has all its
// files says so: a page is never made of files of two versions.
//
// The build writes this file into build-wasm/web/ with its version (a hash of all the files) and
// the list of the files in the place of the two names below.

const Version = '@KESTRUNE_WEB_VERSION@';
const Files = [@KESTRUNE_WEB_FILES@];
const Kept = `kestrune-${Version}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(Kept);
    // Past the browser's HTTP cache, so that the files are the ones this version names.
    await cache.addAll(Files.map((file) => new Request(file, { cache: 'reload' })));
  })());
});

// From a page of this site that has loaded all its files.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('kestrune-') && name !== Kept) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page's own files from the cache; anything else, and a file not kept, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(Kept);
    const kept = await cache.match(request, { ignoreSearch: true });
    return kept ?? fetch(request);
  })());
});
