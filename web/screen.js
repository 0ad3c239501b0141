//# allFunctionsCalledOnLoad
// The page around the picture: the guide a first visit shows until it is dismissed (and the Guide
// button shows again), and the presentation mode for a class: full screen, larger text and
// controls.

const byId = (id) => document.getElementById(id);

const GuideDismissed = 'kestrune.guideDismissed';

// localStorage can be refused (a private window, storage off); the guide then shows each visit.
function remembered() {
  try {
    return localStorage.getItem(GuideDismissed) === '1';
  } catch {
    return false;
  }
}

function remember() {
  try {
    localStorage.setItem(GuideDismissed, '1');
  } catch {
    // Not remembered: the guide shows again on the next visit.
  }
}

function showGuide(shown) {
  byId('Guide').hidden = !shown;
  byId('GuideOpen').setAttribute('aria-expanded', String(shown));
}

function present(on) {
  document.body.classList.toggle('presenting', on);
  byId('Present').setAttribute('aria-pressed', String(on));
}

export function wire() {
  showGuide(!remembered());
  byId('GuideClose').addEventListener('click', () => {
    remember();
    showGuide(false);
    byId('GuideOpen').focus();
  });
  byId('GuideOpen').addEventListener('click', () => {
    const shown = byId('Guide').hidden;
    showGuide(shown);
    if (shown) byId('GuideClose').focus();
  });
  // Full screen where the browser allows it; the larger text and controls in any case. Leaving
  // full screen (Esc) leaves the mode too.
  byId('Present').addEventListener('click', async () => {
    const on = !document.body.classList.contains('presenting');
    present(on);
    try {
      if (on && !document.fullscreenElement) await document.documentElement.requestFullscreen?.();
      else if (!on && document.fullscreenElement) await document.exitFullscreen();
    } catch {
      // Full screen refused: the mode stays, in the window.
    }
    window.dispatchEvent(new Event('resize'));
  });
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && document.body.classList.contains('presenting')) present(false);
    window.dispatchEvent(new Event('resize'));
  });
}
