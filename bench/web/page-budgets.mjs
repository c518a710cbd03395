// The browser build's budgets, measured in Debian's chromium, headless, drawing in software
// (SwiftShader), on the served page (run through scripts/with-web-server):
//   - everything the page loads, gzip-compressed as a server would send it: at most 1.3 MB;
//   - the first drawn frame, from the start of navigation: within 1 s (median of 5 loads);
//   - frames per second at low quality with the shipped alley at 540 x 960: at least 55.
// Prints each figure against its budget. Exits 1 when the size is over its budget, or when
// a time is on a machine that can be held to it: one of four cores or more (two cores draw
// some 35 frames/s, the browser's processes and SwiftShader's threads sharing them) whose
// 1-minute load average is below half its cores. Elsewhere a missed time is reported only.
import { availableParallelism, loadavg } from 'node:os';
import { gzipSync } from 'node:zlib';

import {
  launchBrowser,
  openGame,
  pageAddress,
  sample,
  waitForFirstFrame,
  waitForFrames,
} from '../../tests/web/page-driver.mjs';

const sizeBudgetBytes = 1.3e6;
const firstFrameBudgetMs = 1000;
const frameRateBudget = 55;
const firstFrameLoads = 5;
// Frame rate: two seconds to settle after the first frame, then five measured.
const settleFrames = 120;
const measureMs = 5000;

const kilobytes = (bytes) => `${(bytes / 1000).toFixed(0)} KB`;
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Every file the page fetched with success (by address, once each), read again from the
// server and gzip-compressed at zlib's default level, which servers use.
async function measureSize(browser, url) {
  const loaded = new Set();
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  page.on('response', (response) => {
    if (response.ok()) {
      loaded.add(response.url());
    }
  });
  const address = new URL(url);
  address.searchParams.set('quality', 'low');
  await page.goto(address.href, { waitUntil: 'load' });
  await waitForFirstFrame(page);
  // Anything the game fetches after it starts is counted too.
  await waitForFrames(page, 60);
  await context.close();

  const files = [];
  for (const fileUrl of loaded) {
    const response = await fetch(fileUrl);
    if (!response.ok) {
      throw new Error(`${fileUrl}: ${response.status} on the second fetch`);
    }
    const bytes = Buffer.from(await response.arrayBuffer());
    const name = new URL(fileUrl).pathname.replace(/^\//, '') || 'index.html';
    files.push({ name, bytes: bytes.length, gzip: gzipSync(bytes).length });
  }
  files.sort((a, b) => b.gzip - a.gzip);
  return files;
}

// Milliseconds from the start of navigation to the first animation frame at which the game
// had drawn a frame, each load in a fresh context, so nothing comes from a cache.
async function measureFirstFrame(browser, url) {
  const times = [];
  for (let load = 0; load < firstFrameLoads; load++) {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    await context.addInitScript(() => {
      const watch = () => {
        let drawn = false;
        try {
          drawn = window.pinfall && window.pinfall.frameCount() > 0;
        } catch {
          // the game's wasm is still arriving
        }
        if (drawn) {
          window.firstDrawnFrameAt = performance.now();
        } else {
          requestAnimationFrame(watch);
        }
      };
      requestAnimationFrame(watch);
    });
    const page = await context.newPage();
    const address = new URL(url);
    address.searchParams.set('quality', 'low');
    await page.goto(address.href, { waitUntil: 'load' });
    await waitForFirstFrame(page);
    await page.waitForFunction(() => window.firstDrawnFrameAt !== undefined, null, { timeout: 10000 });
    times.push(await page.evaluate(() => window.firstDrawnFrameAt));
    await context.close();
  }
  return times;
}

// The game's frames per second at low quality on a 540 x 960 page, by its own frame count
// over the page's clock, beside the browser's own animation frames in the same time.
async function measureFrameRate(browser, url) {
  const { context, page, problems } = await openGame(browser, url, {
    viewport: { width: 540, height: 960 },
    query: { quality: 'low' },
  });
  try {
    await waitForFirstFrame(page);
    await waitForFrames(page, settleFrames);
    const canvas = await page.evaluate(() => {
      const element = document.getElementById('canvas');
      return `${element.width}x${element.height}`;
    });
    const browserFrames = page.evaluate(
      (ms) =>
        new Promise((resolve) => {
          let count = 0;
          const start = performance.now();
          const tick = (now) => {
            if (now - start >= ms) {
              resolve((1000 * count) / (now - start));
            } else {
              count++;
              requestAnimationFrame(tick);
            }
          };
          requestAnimationFrame(tick);
        }),
      measureMs,
    );
    const from = await sample(page);
    const browserRate = await browserFrames;
    const to = await sample(page);
    const quality = await page.evaluate(() => window.pinfall.state.quality);
    if (quality !== 'low') {
      throw new Error(`the page plays at ${quality} quality, not the low asked for`);
    }
    if (problems.length > 0) {
      throw new Error(`the page reported problems: ${problems.join('; ')}`);
    }
    return {
      rate: (1000 * (to.frames - from.frames)) / (to.at - from.at),
      browserRate,
      canvas,
      quality,
    };
  } finally {
    await context.close();
  }
}

const url = pageAddress();
const cores = availableParallelism();
const loadBefore = loadavg()[0];
const judgesTimes = cores >= 4 && loadBefore < cores / 2;
const browser = await launchBrowser();
let failed = false;
// A time over budget fails only where the machine can be held to it.
const verdict = (withinBudget, timed) => {
  if (withinBudget) {
    return 'ok';
  }
  if (timed && !judgesTimes) {
    const why = cores < 4 ? `only ${cores} cores` : 'machine loaded';
    return `OVER BUDGET (${why}: reported, not failed)`;
  }
  failed = true;
  return 'OVER BUDGET';
};

try {
  console.log(`page budgets on ${url} (load average ${loadBefore.toFixed(1)} on ${cores} cores)`);

  const files = await measureSize(browser, url);
  const total = files.reduce((sum, file) => sum + file.gzip, 0);
  const raw = files.reduce((sum, file) => sum + file.bytes, 0);
  console.log(
    `size: ${megabytes(total)} gzip (${megabytes(raw)} as served) in ${files.length} files, ` +
      `budget ${megabytes(sizeBudgetBytes)}: ${verdict(total <= sizeBudgetBytes, false)}`,
  );
  for (const file of files) {
    console.log(`  ${file.name}: ${kilobytes(file.gzip)} gzip, ${kilobytes(file.bytes)} as served`);
  }

  const times = await measureFirstFrame(browser, url);
  const firstFrame = median(times);
  console.log(
    `first frame: ${firstFrame.toFixed(0)} ms after navigation, median of ${times.length} loads ` +
      `(${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)}), ` +
      `budget ${firstFrameBudgetMs} ms: ${verdict(firstFrame <= firstFrameBudgetMs, true)}`,
  );

  const frames = await measureFrameRate(browser, url);
  console.log(
    `frame rate: ${frames.rate.toFixed(1)} frames/s at ${frames.quality} quality, canvas ` +
      `${frames.canvas} (the browser's own: ${frames.browserRate.toFixed(1)}/s), ` +
      `budget ${frameRateBudget}: ${verdict(frames.rate >= frameRateBudget, true)}`,
  );
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
