'use strict';
// A live run in a test: the page opened, started, and watched through
// window.demoStats (src/web/page/demo-page.js), with the figures that say
// whether the frames, the sound and the sprites keep in step.

const { frameStatistics } = require('./stats.js');

// The frame timer's period in the browser: the demo's 33 ms rounded up to
// SDL 1.2's 10 ms resolution, on the demo's clock.
const FRAME_PERIOD_MS = 40;
// One chunk of the mixer: 1024 frames at 48 kHz.
const CHUNK_MS = 1024 / 48;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Opens `url` (the site's index.html with its query) and starts the demo with
// Enter; resolves once the page runs.
async function startLive(page, url) {
  await page.goto(url);
  const state = await page.waitForState(['waiting', 'error'], 60000);
  if (state !== 'waiting') throw new Error(`the page did not wait for a start: ${state}`);
  await page.press('Enter');
  await page.waitForState(['running'], 30000);
}

// The music time being heard at the latest frame (ms; negative before it).
function heardMs(page) {
  return page.evaluate('(() => { const h = window.demoStats.heard; return h.length ? h[h.length - 1][0] : -1; })()');
}

// Waits until the music heard has reached `ms`.
async function waitForMusic(page, ms, timeoutMs = 60000) {
  await page.waitFor(`(() => { const h = window.demoStats.heard; return h.length > 0 && h[h.length - 1][0] >= ${ms}; })()`, { timeoutMs });
}

// What the page recorded: frames, heard and scheduled sound, and the context.
function record(page) {
  return page.evaluate(`(() => {
    const s = window.demoStats;
    return {
      frames: s.frames,
      backlog: s.backlog,
      heard: s.heard,
      scheduled: s.scheduled,
      audioState: s.audio ? s.audio.state : null,
      audioTime: s.audio ? s.audio.currentTime : null,
      sources: s.sources.size,
      state: document.body.dataset.state,
      paused: document.body.dataset.paused || '',
    };
  })()`);
}

// The frames after the start pause's backlog, each with its number k since
// the music's start (the backlog's last frame is k = 0), the music time heard
// when it was drawn, the start of the chunk its levels came from, and the
// step between the two clocks: heard - k × the period. While frames and
// sound keep in step, the step stays put.
function musicFrames(run) {
  const { backlog } = frameStatistics(run.frames, run.backlog);
  const result = [];
  for (let i = backlog - 1; i < run.frames.length; ++i) {
    const [heard, chunk] = run.heard[i];
    const k = i - (backlog - 1);
    result.push({ index: i, k, t: run.frames[i].t, heardMs: heard, chunkMs: chunk, stepMs: heard - k * FRAME_PERIOD_MS });
  }
  return result;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[sorted.length >> 1] : NaN;
}

// The analysed frames whose levels did not come from the chunk being heard
// (chunkMs ≤ heardMs < chunkMs + one chunk), as text.
function framesOffTheHeardChunk(frames) {
  return frames
    .filter((f) => f.heardMs >= 0 && !(f.chunkMs >= 0 && f.chunkMs <= f.heardMs && f.heardMs < f.chunkMs + CHUNK_MS + 0.05))
    .map((f) => `frame ${f.index}: heard ${f.heardMs.toFixed(1)} ms, chunk ${f.chunkMs.toFixed(1)} ms`);
}

// The sound handed to the audio context, checked as one piece: runs that
// follow each other without a hole in the music, and how late the latest
// came (a late run loses its late part: a gap, then a jump).
function scheduleFaults(scheduled) {
  const faults = [];
  let longestLateMs = 0;
  for (let i = 0; i < scheduled.length; ++i) {
    const [, first, frames, late] = scheduled[i];
    longestLateMs = Math.max(longestLateMs, late * 1000);
    if (late > 0) faults.push(`run ${i} (music frame ${first}) came ${(late * 1000).toFixed(1)} ms late`);
    if (i > 0) {
      const [, prevFirst, prevFrames] = scheduled[i - 1];
      if (first !== prevFirst + prevFrames) faults.push(`run ${i} starts at music frame ${first}, not ${prevFirst + prevFrames}`);
    }
  }
  return { faults, longestLateMs };
}

module.exports = { FRAME_PERIOD_MS, CHUNK_MS, sleep, startLive, heardMs, waitForMusic, record, musicFrames, median, framesOffTheHeardChunk, scheduleFaults };
