'use strict';
// The band levels: for every chunk of the music (and a few of the silence
// after it), the levels that index.html?bands=FIRST,COUNT computes in the
// browser equal those of the native analyser on the native decode
// (tools/band-levels), within what the two decoders' differences explain.
//
// The browser decodes the music with the same libraries built for
// WebAssembly; a sample there may differ from the native one by ±1. A level is
// L_b = 40 m_b / S, with m_b = |X_b| the magnitude of bin b of the 32-point
// spectrum of the chunk's first 32 samples and S = m_0 + m_1 + m_2 + m_3. With
// every one of the 32 samples off by one, each |X_b| moves by at most 32
// (|ΔX_b| ≤ Σ|Δx_n|), S by at most 128, and so L_b by at most
//   40 (32 S + 128 m_b) / (S (S − 128)),
// which the test allows per chunk and level (plus FLOAT_SLACK for the
// rounding of the two builds' float code). Where S ≤ 128 (near silence) no
// bound follows and the chunk is not compared. Since such differences are
// rare (thousands of samples in millions), most chunks must agree to
// FLOAT_SLACK: at least AGREEING_SHARE of them. A chunk numbered one off, or
// levels from another block of the chunk, fail both by far.

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { serveSiteToBrowser } = require('./lib/session.js');
const { nativeBandLevels } = require('./lib/site.js');

const FLOAT_SLACK = 1e-3;
const AGREEING_SHARE = 0.95;
const SAMPLE_SLACK = 32;
const AFTER_THE_MUSIC = 16;
const BANDS_TIMEOUT_MS = 480000;

// The largest change of each level that ±1 on every sample can explain, or
// null where none can be given.
function allowedChange(magnitudes) {
  const sum = magnitudes.reduce((a, b) => a + b, 0);
  const sumSlack = 4 * SAMPLE_SLACK;
  if (sum <= sumSlack) return null;
  return magnitudes.map((m) => (40 * (SAMPLE_SLACK * sum + sumSlack * m)) / (sum * (sum - sumSlack)) + FLOAT_SLACK);
}

describe('band levels equal the native analyser\'s', () => {
  const session = serveSiteToBrowser();

  test('every chunk of the music and the silence after it', { timeout: 600000 }, async (t) => {
    const length = nativeBandLevels(0, 0).musicChunks;
    const count = length + AFTER_THE_MUSIC;
    const native = nativeBandLevels(0, count).chunks;
    assert.equal(native.length, count);

    const page = await session.browser.newPage();
    page.timeoutMs = BANDS_TIMEOUT_MS;
    let levels;
    try {
      await page.goto(session.server.url(`index.html?bands=0,${count}`));
      const state = await page.waitForState(['still', 'error'], BANDS_TIMEOUT_MS);
      const message = await page.evaluate('document.getElementById("message") ? document.getElementById("message").textContent : null');
      assert.equal(state, 'still', `the page ended in ${state}: ${message}`);
      assert.deepEqual(page.errors, [], 'the bands mode logs no error');
      levels = await page.evaluate('window.demoBands');
    } finally {
      await page.close();
    }

    assert.ok(Array.isArray(levels), 'window.demoBands is an array');
    assert.equal(levels.length, count, 'one set of levels per chunk asked for');
    let agreeing = 0;
    let compared = 0;
    let largest = 0;
    const beyond = [];
    for (let chunk = 0; chunk < count; ++chunk) {
      const page = levels[chunk];
      const reference = native[chunk];
      assert.ok(Array.isArray(page) && page.length === 4 && page.every(Number.isFinite), `chunk ${chunk}: four numbers, not ${JSON.stringify(page)}`);
      const differences = page.map((level, b) => Math.abs(level - reference.levels[b]));
      const worst = Math.max(...differences);
      if (worst <= FLOAT_SLACK) ++agreeing;
      const allowed = allowedChange(reference.magnitudes);
      if (allowed === null) continue;
      ++compared;
      largest = Math.max(largest, worst);
      if (differences.some((d, b) => d > allowed[b]) && beyond.length < 5)
        beyond.push({ chunk, page, native: reference.levels, allowed: allowed.map((a) => +a.toFixed(4)) });
    }
    t.diagnostic(`${count} chunks; ${agreeing} agree to ${FLOAT_SLACK}; ${compared} compared with the ±1 bound, largest difference ${largest.toFixed(5)}`);
    assert.deepEqual(beyond, [], 'every level lies within what ±1 per sample explains');
    assert.ok(agreeing >= AGREEING_SHARE * count, `${agreeing} of ${count} chunks agree to ${FLOAT_SLACK} (at least ${100 * AGREEING_SHARE} %)`);
  });
});
