'use strict';
// The live demo through what happens to a page in use: its thread stalls for
// 700 ms, it is hidden behind another tab for 5 s, the browser suspends its
// sound for 2 s. Each case starts a run, lets the music play, disturbs it,
// lets it go on, and checks:
//   - the sound handed to the audio context is one piece: no run came late
//     (a gap, then a jump), none leaves a hole in the music;
//   - while the demo is paused (hidden, suspended) no frame is drawn and the
//     sound stands still;
//   - after a pause the frames are in step with the sound heard as before:
//     the frames since the music's start, at 25 a second, match the music
//     time heard within one frame (a stall drops the frame timer's ticks it
//     held up, as SDL's timer drops late ticks: the frames fall behind by as
//     much, the sound does not);
//   - every frame's sprites come from the chunk being heard when it is drawn;
//   - the console shows no error.

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { serveSiteToBrowser } = require('./lib/session.js');
const { FRAME_PERIOD_MS, framesOffTheHeardChunk, median, musicFrames, record, scheduleFaults, sleep, startLive, waitForMusic } = require('./lib/live.js');

// The music played before the disturbance, and the time watched after it.
const BEFORE_MS = 6000;
const AFTER_MS = 3000;

async function hideBehindAnotherTab(page, browser, ms) {
  const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
  try {
    await browser.send('Target.activateTarget', { targetId });
    await page.waitFor('document.hidden && document.body.dataset.paused === "hidden"', { timeoutMs: 10000 });
    const start = await record(page);
    await sleep(ms);
    const end = await record(page);
    await browser.send('Target.activateTarget', { targetId: page.targetId });
    return { start, end };
  } finally {
    await browser.send('Target.closeTarget', { targetId }).catch(() => {});
  }
}

async function suspendFromOutside(page, browser, ms) {
  await page.evaluate('window.demoStats.audio.suspend()');
  await page.waitFor('document.body.dataset.paused === "audio"', { timeoutMs: 10000 });
  const start = await record(page);
  const asks = await page.evaluate('!!document.querySelector(\'#message [data-action="resume"]\')');
  await sleep(ms);
  const end = await record(page);
  await page.evaluate('window.demoStats.audio.resume()');
  return { start, end, asks };
}

const CASES = [
  {
    name: 'a 700 ms stall of the page\'s thread',
    disturb: async (page) => {
      await page.evaluate('(() => { const end = performance.now() + 700; while (performance.now() < end) {} })()');
      return null;
    },
    inStep: false,
  },
  { name: 'hidden behind another tab for 5 s', disturb: (page, browser) => hideBehindAnotherTab(page, browser, 5000) },
  { name: 'the sound suspended by the browser for 2 s', disturb: (page, browser) => suspendFromOutside(page, browser, 2000), asksForTap: true },
];

describe('the live demo through disturbances', () => {
  const session = serveSiteToBrowser();

  for (const disturbance of CASES) {
    test(disturbance.name, { timeout: 120000 }, async (t) => {
      const page = await session.browser.newPage();
      try {
        await startLive(page, session.server.url('index.html'));
        await waitForMusic(page, BEFORE_MS);
        const before = await record(page);
        const pause = await disturbance.disturb(page, session.browser);
        await page.waitFor('!document.body.dataset.paused', { timeoutMs: 10000 });
        const resumedAt = (await record(page)).frames.length;
        await sleep(AFTER_MS);
        const run = await record(page);
        assert.equal(run.state, 'running');

        const frames = musicFrames(run);
        const stepBefore = median(frames.filter((f) => f.index < before.frames.length && f.heardMs >= 0).map((f) => f.stepMs));
        const after = frames.filter((f) => f.index >= resumedAt);
        const stepAfter = median(after.map((f) => f.stepMs));
        const worst = Math.max(...after.map((f) => Math.abs(f.stepMs - stepBefore)));
        const sound = scheduleFaults(run.scheduled);
        t.diagnostic(`${frames.length} frames since the music's start; step of heard time over frames ${stepBefore.toFixed(1)} ms before, ${stepAfter.toFixed(1)} ms after (frames after: ${after.length}, farthest ${worst.toFixed(1)} ms off); latest sound run ${sound.longestLateMs.toFixed(1)} ms late`);

        assert.deepEqual(sound.faults, [], 'the sound is one piece: no run late, no hole');
        if (pause) {
          assert.ok(pause.end.frames.length - pause.start.frames.length <= 1, `no frames while paused (${pause.end.frames.length - pause.start.frames.length})`);
          assert.notEqual(pause.start.audioState, 'running', 'the audio context does not run while paused');
          assert.ok(Math.abs(pause.end.audioTime - pause.start.audioTime) < 0.05, `the sound stands still while paused (${pause.start.audioTime} s, then ${pause.end.audioTime} s)`);
        }
        if (disturbance.asksForTap) assert.ok(pause.asks, 'the page offers "tap to go on" while the browser holds the sound');
        assert.ok(after.length >= (AFTER_MS / FRAME_PERIOD_MS) / 2, `frames go on afterwards (${after.length})`);
        if (disturbance.inStep !== false) assert.ok(Math.abs(stepAfter - stepBefore) <= FRAME_PERIOD_MS, `frames and sound in step within a frame: ${stepBefore.toFixed(1)} ms before, ${stepAfter.toFixed(1)} ms after`);
        assert.deepEqual(framesOffTheHeardChunk(frames), [], 'every frame\'s sprites come from the chunk being heard');
        assert.deepEqual(page.errors, [], 'the console shows no error');
      } finally {
        await page.close();
      }
    });
  }
});
