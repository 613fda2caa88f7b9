'use strict';
// Every way a live run ends leaves the page silent: Escape during the music
// and the demo's own end (the whole run, about 140 s) both leave the audio
// context closed and no sound source scheduled, with "Exited cleanly" on the
// console, the page offering to play again, and no error.

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { serveSiteToBrowser } = require('./lib/session.js');
const { record, startLive, waitForMusic } = require('./lib/live.js');

const CASES = [
  {
    name: 'Escape during the music',
    end: async (page) => {
      await waitForMusic(page, 3000);
      await page.press('Escape');
    },
    timeoutMs: 60000,
  },
  {
    // The scroller ends 132.468 s after the music's start.
    name: 'the demo\'s own end',
    end: () => {},
    timeoutMs: 200000,
  },
];

describe('endings close the sound', () => {
  const session = serveSiteToBrowser();

  for (const ending of CASES) {
    test(ending.name, { timeout: ending.timeoutMs + 60000 }, async () => {
      const page = await session.browser.newPage();
      try {
        await startLive(page, session.server.url('index.html'));
        await ending.end(page);
        assert.equal(await page.waitForState(['ended', 'error'], ending.timeoutMs), 'ended');
        await page.waitFor('window.demoStats.audio.state === "closed"', { timeoutMs: 10000 });
        const run = await record(page);
        assert.equal(run.audioState, 'closed', 'the audio context is closed');
        assert.equal(run.sources, 0, 'no sound source is left scheduled');
        assert.ok(await page.evaluate('!!document.querySelector(\'#message [data-action="again"]\')'), 'the page offers to play again');
        assert.ok(page.console.some((entry) => entry.text.includes('Exited cleanly')), 'the console shows "Exited cleanly"');
        assert.deepEqual(page.errors, [], 'the console shows no error');
      } finally {
        await page.close();
      }
    });
  }
});
