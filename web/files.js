//# allFunctionsCalledOnLoad
// Files: the picture saved as PNG with its settings, a picture's settings opened into the boxes,
// and the settings copied as the renderer's command.

import * as bridge from './bridge.js';
import { Side } from './bridge.js';
import { showNotice, status } from './dialogs.js';
import * as panel from './panel.js';

const byId = (id) => document.getElementById(id);

// The browser saves `blob` as a download named `name`.
export function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The PNG of the browser's encoder, with the settings chunk put in after its IHDR.
async function savePng() {
  const settings = bridge.settingsChunk();
  const rgb = bridge.rgb();
  const rgba = new Uint8ClampedArray(Side * Side * 4);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    rgba[j] = rgb[i];
    rgba[j + 1] = rgb[i + 1];
    rgba[j + 2] = rgb[i + 2];
    rgba[j + 3] = 255;
  }
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = Side;
  canvas.getContext('2d').putImageData(new ImageData(rgba, Side, Side), 0, 0);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) {
    await showNotice('The browser could not make the PNG.');
    return;
  }
  let png = blob;
  if (settings.chunk) {
    const carrying = bridge.pngWithSettings(new Uint8Array(await blob.arrayBuffer()), settings.chunk);
    if (carrying.why !== undefined) {
      await showNotice(`The browser's PNG cannot carry the settings: ${carrying.why}.`);
      return;
    }
    png = carrying.png;
  }
  download(new Blob([png], { type: 'image/png' }), 'kestrune.png');
  status(settings.why ?? 'The picture is saved as kestrune.png, with its settings.');
}

async function openSettingsFile(file) {
  const tooLarge = bridge.tooLargeToOpen(file.name, file.size);
  if (tooLarge) {
    await showNotice(tooLarge);
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    await showNotice(bridge.cannotOpen(file.name, error.message));
    return;
  }
  const result = bridge.openSettings(bytes, file.name);
  if (result.why !== undefined) {
    await showNotice(result.why);
    return;
  }
  panel.setTexts(result.texts);
  status('The settings are in the boxes; Start draws them.');
  if (result.notice) await showNotice(result.notice);
}

async function copyCommand() {
  const command = bridge.command();
  if (command.why !== undefined) {
    await showNotice(command.why);
    return;
  }
  try {
    await navigator.clipboard.writeText(command.text);
    status(`Copied: ${command.text}`);
  } catch {
    // No clipboard here (an insecure origin, or refused): the command is shown to copy by hand.
    await showNotice(command.text);
  }
}

export function wire() {
  byId('SavePng').addEventListener('click', savePng);
  byId('CopyCommand').addEventListener('click', copyCommand);
  byId('OpenSettings').addEventListener('click', () => byId('OpenSettingsFile').click());
  byId('OpenSettingsFile').addEventListener('change', async (event) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file) await openSettingsFile(file);
  });
}
