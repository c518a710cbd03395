// Drives the browser build's page in Debian's chromium, headless, through playwright-core:
// shared by the browser test (tests/web) and the page's budgets (bench/web).
import { accessSync, constants } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// playwright-core, as scripts/build-web installs it into tools/browser.
function loadPlaywright() {
  const tools = path.join(root, 'tools/browser/package.json');
  try {
    return createRequire(tools)('playwright-core');
  } catch (error) {
    throw new Error(
      `playwright-core is missing from ${path.dirname(tools)}/node_modules ` +
        `(scripts/build-web installs it; or: npm ci --prefix tools/browser): ${error.message}`,
    );
  }
}

// The chromium on PATH: Debian's, which needs no browser download of playwright's own.
export function findChromium() {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder || '.', 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error('chromium is not on PATH (Debian package chromium; scripts/build-web installs it)');
}

// Headless chromium drawing WebGL in software (SwiftShader), with nothing that reaches out
// of the machine. playwright adds --no-sandbox itself when running as root.
export async function launchBrowser() {
  const { chromium } = loadPlaywright();
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// The served page's address, as scripts/with-web-server hands it over.
export function pageAddress() {
  const url = process.env.PINFALL_WEB_URL;
  if (!url) {
    throw new Error('PINFALL_WEB_URL is not set: run this through scripts/with-web-server');
  }
  return url;
}

// Opens the game in a fresh context (nothing cached or shared with another page) and
// collects what the page reports: uncaught errors, console errors, failed requests.
//   options: { viewport: {width, height}, scale, touch, query }
export async function openGame(browser, url, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 540, height: 960 },
    deviceScaleFactor: options.scale || 1,
    hasTouch: Boolean(options.touch),
    isMobile: Boolean(options.touch),
  });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !/favicon/.test(message.location().url || '')) {
      problems.push(`console error: ${message.text()} (${message.location().url || 'page'})`);
    }
  });
  // Chromium now and then reports the wasm's streamed fetch as aborted after its whole body
  // arrived (the game then runs from it); a file that did not arrive stops the game, which
  // waitForFirstFrame reports, so only other network errors count here.
  page.on('requestfailed', (request) => {
    const reason = request.failure()?.errorText || 'unknown';
    if (reason !== 'net::ERR_ABORTED') {
      problems.push(`request failed: ${request.url()}: ${reason}`);
    }
  });
  page.on('response', (response) => {
    if (response.status() >= 400 && !response.url().endsWith('/favicon.ico')) {
      problems.push(`HTTP ${response.status()} for ${response.url()}`);
    }
  });
  const address = new URL(url);
  for (const [key, value] of Object.entries(options.query || {})) {
    address.searchParams.set(key, value);
  }
  await page.goto(address.href, { waitUntil: 'load', timeout: 30000 });
  return { context, page, problems };
}

// Waits until the game has drawn its first frame, or fails with what the page said.
export async function waitForFirstFrame(page, timeoutMs = 30000) {
  try {
    // The page's query may throw while the game's wasm is still arriving: not yet, then.
    await page.waitForFunction(
      () => {
        try {
          return window.pinfall && (window.pinfall.frameCount() > 0 || window.pinfall.state.failed);
        } catch {
          return false;
        }
      },
      null,
      { timeout: timeoutMs, polling: 50 },
    );
  } catch (error) {
    const shown = await page.evaluate(() => document.body.innerText).catch(() => '');
    throw new Error(
      `no frame drawn within ${timeoutMs} ms (${error.message.split('\n')[0]}); ` +
        `the page shows: ${shown.trim() || 'nothing'}`,
    );
  }
  const failed = await page.evaluate(() => window.pinfall.state.failed);
  if (failed) {
    const shown = await page.evaluate(() => document.getElementById('message').innerText);
    throw new Error(`the page stopped the game: ${shown.trim()}`);
  }
}

// The game's frame count, where the player stands and the page's clock, read together.
export async function sample(page) {
  return page.evaluate(() => ({
    frames: window.pinfall.frameCount(),
    player: window.pinfall.player(),
    at: performance.now(),
  }));
}

// Waits until the game has played `frames` more frames (by its own count, so a slow machine
// waits longer instead of seeing less happen); fails after `timeoutMs`.
export async function waitForFrames(page, frames, timeoutMs = 30000) {
  const start = await page.evaluate(() => window.pinfall.frameCount());
  await page.waitForFunction((target) => window.pinfall.frameCount() >= target, start + frames, {
    timeout: timeoutMs,
    polling: 'raf',
  });
}

// Pixel statistics of a PNG screenshot, decoded by the browser itself in a blank page:
// the whole picture's spread of brightness and number of distinct colours, and, inside the
// top-left band where the cash panel sits, how many pixels have the banknote's green and
// how many the white of the cash figure.
export async function screenshotStatistics(browser, png) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (base64) => {
      const blob = await (await fetch(`data:image/png;base64,${base64}`)).blob();
      const bitmap = await createImageBitmap(blob);
      const { width, height } = bitmap;
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const pixels = context.getImageData(0, 0, width, height).data;
      const colours = new Set();
      let sum = 0;
      let sumOfSquares = 0;
      let hudGreen = 0;
      let hudWhite = 0;
      // The cash panel: top left, below the lanes' counters (whose green "READY" stays out).
      const hud = { left: 0, right: 0.45 * width, top: 0.08 * height, bottom: 0.2 * height };
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          const i = 4 * (y * width + x);
          const r = pixels[i];
          const g = pixels[i + 1];
          const b = pixels[i + 2];
          const luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
          sum += luminance;
          sumOfSquares += luminance * luminance;
          colours.add(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
          if (x >= hud.left && x < hud.right && y >= hud.top && y < hud.bottom) {
            if (g > 100 && g > r + 60 && g > b + 60) {
              hudGreen++;
            } else if (r > 230 && g > 230 && b > 230) {
              hudWhite++;
            }
          }
        }
      }
      const count = width * height;
      const mean = sum / count;
      return {
        width,
        height,
        meanLuminance: mean,
        luminanceSpread: Math.sqrt(Math.max(0, sumOfSquares / count - mean * mean)),
        distinctColours: colours.size,
        hudGreenShare: hudGreen / count,
        hudWhiteShare: hudWhite / count,
      };
    }, png.toString('base64'));
  } finally {
    await page.close();
  }
}
