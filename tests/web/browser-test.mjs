// The browser build in a real browser: Debian's chromium, headless, loads the served page,
// which must draw; a mouse drag and a one-finger touch drag must walk the player the way
// they point and stop with the pointer; a second finger must not turn the figure; and
// screenshots at 540 x 960 and 1080 x 1920 (a 2x page and a 3x phone) must show the alley
// and the cash panel; a reload must offer to continue the saved game with its cash, or a
// new game from the level's values, and a save the game cannot use must say why.
// Run through scripts/test-web-browser, which serves the page; screenshots go to
// PINFALL_WEB_SHOTS (build/web/browser-test by default) for a person to look at.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  launchBrowser,
  openGame,
  pageAddress,
  sample,
  screenshotStatistics,
  waitForFirstFrame,
  waitForFrames,
} from './page-driver.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const shots = process.env.PINFALL_WEB_SHOTS || path.join(root, 'build/web/browser-test');

// A drag held this many of the game's frames walks well over a metre at the figure's speed.
const holdFrames = 45;
// Far enough from where the figure starts that a drag's walk is free of the lanes and racks.
const walkedAtLeast = 1.0;
// What a figure standing still may drift in the frames after its drag ends.
const stillWithin = 0.05;
// Each case's bound, well within scripts/test-web-browser's for the whole run.
const timeout = { timeout: 120000 };

let browser;
before(async () => {
  mkdirSync(shots, { recursive: true });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// Opens the game at low quality, waits for its first frame and a second of play, so the
// figure stands where the alley puts it.
async function startGame(options) {
  const game = await openGame(browser, pageAddress(), { ...options, query: { quality: 'low' } });
  await waitForFirstFrame(game.page);
  await waitForFrames(game.page, 60);
  return game;
}

// The player's move between two samples, in metres on the floor.
function moved(from, to) {
  return { x: to.player.x - from.player.x, z: to.player.z - from.player.z };
}

// Asserts `move` went more than `atLeast` metres along +`along` ('x' or 'z') and at most a
// quarter of that across it.
function assertWalked(move, along, atLeast, what) {
  const across = along === 'x' ? 'z' : 'x';
  const figures = JSON.stringify(move);
  assert.ok(move[along] > atLeast, `${what}: the player did not walk toward +${along}: ${figures}`);
  assert.ok(
    Math.abs(move[across]) < 0.25 * move[along],
    `${what}: the player walked off toward ${across}: ${figures}`,
  );
}

// Presses the mouse at (x, y) in page pixels, drags by (dx, dy) in a few steps, holds for
// holdFrames of the game's frames and lets go; returns the samples before and at the end.
async function mouseDrag(page, x, y, dx, dy) {
  const before = await sample(page);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx, y + dy, { steps: 8 });
  await waitForFrames(page, holdFrames);
  const held = await sample(page);
  await page.mouse.up();
  return { before, held };
}

// Asserts the figure stands still for a few frames once the drag is over (the first frames
// after letting go may still carry it a step).
async function assertStopped(page, what) {
  await waitForFrames(page, 10);
  const stopped = await sample(page);
  await waitForFrames(page, 20);
  const later = await sample(page);
  const drift = moved(stopped, later);
  assert.ok(
    Math.hypot(drift.x, drift.z) < stillWithin,
    `${what}: the player still moves after the drag ended: ${JSON.stringify(drift)}`,
  );
}

// Saves a screenshot and asserts it shows a drawn alley and the cash panel at the top.
async function assertShowsAlleyAndHud(page, name, width, height) {
  const png = await page.screenshot({ type: 'png' });
  writeFileSync(path.join(shots, `${name}.png`), png);
  const stats = await screenshotStatistics(browser, png);
  const figures = JSON.stringify(stats);
  assert.equal(stats.width, width, `${name}: screenshot width (${figures})`);
  assert.equal(stats.height, height, `${name}: screenshot height (${figures})`);
  // A blank, single-coloured or loading-screen page has a few colours at most and a flat
  // brightness; the alley's carpet, lanes and figures give hundreds and a wide spread.
  assert.ok(stats.distinctColours > 300, `${name}: too few colours for a drawn alley (${figures})`);
  assert.ok(stats.luminanceSpread > 12, `${name}: the picture is nearly flat (${figures})`);
  // The banknote covers about half a percent of the screen, the figure "0" beside it a
  // tenth of one; at a third of that the panel is surely drawn, and nothing else in the
  // alley's top band is this green or this white.
  assert.ok(stats.hudGreenShare > 0.0015, `${name}: no cash banknote in the HUD (${figures})`);
  assert.ok(stats.hudWhiteShare > 0.0003, `${name}: no cash figure in the HUD (${figures})`);
}

describe('the page with a mouse', () => {
  // Two phone shapes: the canvas in CSS pixels as the game's own window, and a 2x screen
  // of the same size, whose screenshot is 1080 x 1920.
  const cases = [
    { name: 'browser-540x960', scale: 1, width: 540, height: 960 },
    { name: 'browser-1080x1920', scale: 2, width: 1080, height: 1920 },
  ];
  // Up the screen walks away from the camera (+z), right walks right (+x).
  const drags = [
    { what: 'an upward drag', dx: 0, dy: -90, along: 'z' },
    { what: 'a drag to the right', dx: 90, dy: 0, along: 'x' },
  ];
  for (const shape of cases) {
    test(`${shape.name}: draws, drags walk the way they point, the HUD shows`, timeout, async () => {
      const { context, page, problems } = await startGame({
        viewport: { width: 540, height: 960 },
        scale: shape.scale,
      });
      try {
        for (const drag of drags) {
          const { before, held } = await mouseDrag(page, 270, 640, drag.dx, drag.dy);
          assertWalked(moved(before, held), drag.along, walkedAtLeast, drag.what);
          await assertStopped(page, drag.what);
        }
        await assertShowsAlleyAndHud(page, shape.name, shape.width, shape.height);
        assert.deepEqual(problems, [], 'the page reported problems');
      } finally {
        await context.close();
      }
    });
  }
});

describe('the page on a phone with touch', () => {
  // A 360 x 640 phone at 3x, its touches sent as the browser's own touch events.
  test('one finger drags the figure, a second does not turn it; the HUD shows', timeout, async () => {
    const { context, page, problems } = await startGame({
      viewport: { width: 360, height: 640 },
      scale: 3,
      touch: true,
    });
    try {
      const cdp = await context.newCDPSession(page);
      const touch = (type, points) =>
        cdp.send('Input.dispatchTouchEvent', {
          type,
          touchPoints: points.map(([x, y, id]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
        });
      const first = [180, 430, 0];

      // One finger drags to the right and holds.
      const start = await sample(page);
      await touch('touchStart', [first]);
      for (let step = 1; step <= 6; step++) {
        await touch('touchMove', [[first[0] + 10 * step, first[1], 0]]);
      }
      const held = [first[0] + 60, first[1], 0];
      await waitForFrames(page, holdFrames / 3);
      const alone = await sample(page);
      assertWalked(moved(start, alone), 'x', 0.3, "one finger's drag to the right");

      // A second finger lands down and to the left of the first and drags further away;
      // the figure keeps walking right, as the first finger still points.
      const second = [60, 560, 1];
      await touch('touchStart', [held, second]);
      for (let step = 1; step <= 6; step++) {
        await touch('touchMove', [held, [second[0] - 5 * step, second[1] + 8 * step, 1]]);
      }
      await waitForFrames(page, holdFrames / 3);
      const both = await sample(page);
      assertWalked(moved(alone, both), 'x', 0.3, 'with a second finger down and dragging');

      await touch('touchEnd', []);
      await assertStopped(page, 'touch drag');
      // The phone's screen is 1080 x 1920 pixels; the page lays out in 360 x 640.
      await assertShowsAlleyAndHud(page, 'browser-phone-1080x1920', 1080, 1920);
      assert.deepEqual(problems, [], 'the page reported problems');
    } finally {
      await context.close();
    }
  });
});

describe("the saved game in the page's storage", () => {
  // Waits until the page offers to continue a saved game, as a reload after playing does.
  async function waitForSaveOffer(page) {
    await page.waitForFunction(() => window.pinfall && window.pinfall.state.save === 'offered', null, {
      timeout: 30000,
      polling: 50,
    });
  }
  // Stops the game's frames, so that nothing is earned between reading the cash and the
  // save the page makes as it goes, and returns the cash then.
  const pauseAndReadCash = (page) =>
    page.evaluate(() => {
      window.Module.pauseMainLoop();
      return window.pinfall.cash();
    });
  const savedText = (page, key) => page.evaluate((name) => localStorage.getItem(name), key);

  test('reloaded, it offers Continue, which keeps the cash; New game starts afresh', timeout, async () => {
    const { context, page, problems } = await startGame({ viewport: { width: 540, height: 960 } });
    try {
      assert.equal(await page.evaluate(() => window.pinfall.state.save), 'new', 'no save at first');
      const levelCash = await page.evaluate(() => window.pinfall.cash());
      const key = await page.evaluate(() => window.pinfall.saveKey());
      assert.match(key, /^pinfall\.save\.fnv1a-64:[0-9a-f]{16}$/);
      // Play until the first lane has paid: walk to the ball rack, as the mouse test does.
      await mouseDrag(page, 270, 640, 0, -90);
      await mouseDrag(page, 270, 640, 90, 0);
      await page.waitForFunction((start) => window.pinfall.cash() > start, levelCash, {
        timeout: 60000,
        polling: 'raf',
      });
      const played = await pauseAndReadCash(page);

      await page.reload({ waitUntil: 'load' });
      await waitForSaveOffer(page);
      assert.equal(JSON.parse(await savedText(page, key)).cash, played, 'the save written as the page went');
      const png = await page.screenshot({ type: 'png' });
      writeFileSync(path.join(shots, 'browser-continue.png'), png);
      assert.ok(await page.isVisible('#continue'), 'Continue is offered');
      assert.ok(await page.isVisible('#new-game'), 'New game is offered');
      assert.equal(await page.evaluate(() => window.pinfall.frameCount()), 0, 'the game waits for the choice');

      await page.click('#continue');
      await waitForFirstFrame(page);
      assert.equal(await page.evaluate(() => window.pinfall.state.save), 'continued');
      assert.equal(await page.evaluate(() => window.pinfall.cash()), played, 'Continue keeps the cash');

      await pauseAndReadCash(page);
      await page.reload({ waitUntil: 'load' });
      await waitForSaveOffer(page);
      await page.click('#new-game');
      await waitForFirstFrame(page);
      assert.equal(await page.evaluate(() => window.pinfall.cash()), levelCash, "a new game has the level's cash");
      assert.equal(JSON.parse(await savedText(page, key)).cash, played, 'the old save stays until the new game saves');

      // Going away saves the new game over the old one.
      const fresh = await pauseAndReadCash(page);
      await page.reload({ waitUntil: 'load' });
      await waitForSaveOffer(page);
      assert.equal(JSON.parse(await savedText(page, key)).cash, fresh, 'the new game replaced the save');
      assert.equal(JSON.parse(await savedText(page, `${key}.bak`)).cash, played, 'the one before kept');
      assert.deepEqual(problems, [], 'the page reported problems');
    } finally {
      await context.close();
    }
  });

  // Saves the game cannot use: each shows the game's own message and offers only New game,
  // which plays from the level's values.
  const brokenSaves = [
    { what: 'a truncated save', text: '{"format": "pinfall save", "version": 1, "lev', says: /cannot continue/ },
    {
      what: "another level's save",
      text: '{"format": "pinfall save", "version": 1, "level": "fnv1a-64:0000000000000000", "cash": 5}',
      says: /another level/,
    },
    { what: 'a save of a newer version', text: '{"format": "pinfall save", "version": 99}', says: /version/ },
  ];
  for (const broken of brokenSaves) {
    test(`${broken.what}: the game's message and New game`, timeout, async () => {
      const { context, page, problems } = await startGame({ viewport: { width: 540, height: 960 } });
      try {
        const levelCash = await page.evaluate(() => window.pinfall.cash());
        const key = await page.evaluate(() => window.pinfall.saveKey());
        // Put in place once the old page has gone (and saved), before the new one reads it.
        await context.addInitScript(([name, text]) => localStorage.setItem(name, text), [key, broken.text]);
        await page.reload({ waitUntil: 'load' });
        await waitForSaveOffer(page);
        await page.click('#continue');
        await page.waitForSelector('#refused-new-game', { state: 'visible', timeout: 30000 });
        const shown = await page.evaluate(() => document.getElementById('message').innerText);
        assert.match(shown, broken.says, `${broken.what}: the message shown: ${shown}`);
        const name = `browser-save-refused-${brokenSaves.indexOf(broken) + 1}.png`;
        writeFileSync(path.join(shots, name), await page.screenshot({ type: 'png' }));
        assert.equal(await page.evaluate(() => window.pinfall.state.save), 'refused');
        assert.equal(await savedText(page, key), broken.text, 'a refused save is left as it was');

        await page.click('#refused-new-game');
        await waitForFirstFrame(page);
        await waitForFrames(page, 10);
        assert.equal(await page.evaluate(() => window.pinfall.cash()), levelCash, "the level's cash");
        assert.deepEqual(problems, [], 'the page reported problems');
      } finally {
        await context.close();
      }
    });
  }
});
