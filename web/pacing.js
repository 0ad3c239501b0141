//# allFunctionsCalledOnLoad
// The browser's turn: a run draws a curve, then gives the browser a task, so that input is
// handled, or a frame, so that the picture is seen building up.

// A task of its own: not throttled in a hidden tab, as timers and animation frames are.
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => waiting.shift()?.();
export function nextTask() {
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(0);
  });
}

// The next frame; in a hidden tab, where frames stop, the next task.
export function nextFrame() {
  if (document.hidden) return nextTask();
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      document.removeEventListener('visibilitychange', hidden);
      resolve();
    };
    const frame = requestAnimationFrame(finish);
    const hidden = () => {
      if (!document.hidden) return;
      cancelAnimationFrame(frame);
      nextTask().then(finish);
    };
    document.addEventListener('visibilitychange', hidden);
  });
}
