'use strict';
// A live run in headless chromium: the page waits for a gesture (or, with
// ?autostart=1, starts without one), Enter starts the demo, frames come at
// the frame timer's pace, the sprites change size with the music, Escape ends
// the run, and the console shows the program's lines and no error. The frame
// period's median and 95th percentile are reported (scripts/measure-web.sh
// measures them on their own); the test only checks that the frames are paced
// by the timer, neither drawn at the browser's display rate nor stalled.

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { serveSiteToBrowser } = require('./lib/session.js');
const { frameStatistics } = require('./lib/stats.js');
const { framesOffTheHeardChunk, musicFrames, record } = require('./lib/live.js');

// How long to watch the running demo, after its first frame.
const WATCH_MS = 12000;

describe('a live run', () => {
  const session = serveSiteToBrowser();

  test('starts on Enter, runs paced and music-reactive, ends on Escape, without errors', { timeout: 180000 }, async (t) => {
    const page = await session.browser.newPage();
    try {
      await page.goto(session.server.url('index.html'));
      assert.equal(await page.waitForState(['waiting', 'error']), 'waiting');
      const invitation = await page.evaluate('document.getElementById("message").textContent');
      assert.match(invitation, /click|Enter|Space/i, 'the page asks for a gesture');

      await page.press('Enter');
      assert.equal(await page.waitForState(['running', 'error'], 30000), 'running');
      // The start pause, then the frames.
      await page.waitFor('window.demoStats && window.demoStats.frames.length > 0', { timeoutMs: 30000 });
      const firstFrameMs = await page.evaluate('window.demoStats.firstFrameMs');
      assert.ok(Number.isFinite(firstFrameMs) && firstFrameMs >= 0, `firstFrameMs is a number of ms: ${firstFrameMs}`);
      await new Promise((resolve) => setTimeout(resolve, WATCH_MS));
      const hidden = await page.evaluate('getComputedStyle(document.getElementById("message")).display === "none" || document.getElementById("message").textContent.trim() === "" || getComputedStyle(document.getElementById("message")).visibility === "hidden"');
      const frames = await page.evaluate('window.demoStats.frames');
      assert.equal(await page.state(), 'running', 'still running while watched');

      const stats = frameStatistics(frames, await page.evaluate('window.demoStats.backlog'));
      t.diagnostic(`first frame ${firstFrameMs.toFixed(0)} ms after the start (the pause excluded); ${frames.length} frames; period median ${stats.median.toFixed(1)} ms, p95 ${stats.p95.toFixed(1)} ms (after the backlog); ${stats.beforeAnalysis} frames before the first analysed chunk, then ${stats.bandSets} distinct band sets, band 0 from ${stats.bandRange[0].toFixed(2)} to ${stats.bandRange[1].toFixed(2)}`);
      assert.ok(hidden, 'nothing stands over the running picture');
      assert.ok(frames.length > 50, `frames arrive (${frames.length} in ${WATCH_MS} ms)`);
      // The timer's pace (40 ms): slower than the display's 60 Hz, and not stalled.
      assert.ok(stats.median >= 38 && stats.median <= 200, `the median frame period (${stats.median.toFixed(1)} ms) is the timer's, not the display's nor a stall`);
      // Every analysed frame's sprites come from the chunk being heard.
      assert.deepEqual(framesOffTheHeardChunk(musicFrames(await record(page))), [], 'every frame\'s levels come from the chunk being heard');
      // The sprites change size: the levels their frames used move with the music.
      assert.ok(stats.bandSets >= 20, `the frames' band levels change (${stats.bandSets} distinct sets)`);
      assert.ok(stats.bandRange[1] - stats.bandRange[0] >= 2, 'band 0 moves by pixels, not by rounding');
      assert.ok(stats.sumsNear40, 'from the first analysed chunk on, each frame\'s four levels add up to 40');

      await page.press('Escape');
      assert.equal(await page.waitForState(['ended', 'error'], 10000), 'ended');
      const farewell = await page.evaluate('document.getElementById("message").textContent');
      assert.match(farewell, /ended/i, 'the page says the demo has ended');
      await page.waitFor('document.body.dataset.state === "ended"');
      const lines = page.console.map((entry) => entry.text);
      assert.ok(lines.some((line) => line.includes('Exited cleanly')), `the console shows "Exited cleanly": ${JSON.stringify(lines.slice(-5))}`);
      assert.deepEqual(page.errors, [], 'the console shows no error');
    } finally {
      await page.close();
    }
  });

  test('?autostart=1 starts without a gesture', { timeout: 120000 }, async () => {
    const page = await session.browser.newPage();
    try {
      await page.goto(session.server.url('index.html?autostart=1'));
      assert.equal(await page.waitForState(['running', 'error'], 30000), 'running');
      await page.waitFor('window.demoStats && window.demoStats.frames.length > 10', { timeoutMs: 30000 });
      await page.press('Escape');
      assert.equal(await page.waitForState(['ended', 'error'], 10000), 'ended');
      assert.deepEqual(page.errors, [], 'the console shows no error');
    } finally {
      await page.close();
    }
  });
});
