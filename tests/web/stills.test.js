'use strict';
// Still mode against the native capture: for a table of moments, the canvas
// of index.html?at=S in headless chromium is the picture `capture --at S`
// writes.
//
// Two software rasterisers draw the two pictures: Mesa's llvmpipe the native
// one, SwiftShader the browser's. They can round differently where a scaled
// sprite's edge or a texel boundary falls close to a pixel centre, so the
// picture as a whole is compared with a tolerance: the mean channel
// difference at most MEAN_TOLERANCE (of 255) and at most SHARE_TOLERANCE of
// the pixels off by more than PIXEL_THRESHOLD in some channel. Measured here:
// a mean of 0.02; some 33,000 pixels a few levels off (the background's linear
// filtering) and about 50 (0.006 %) by more than 24, all on the edges of the
// two small growing sprites. A missing sprite (2,000 pixels and more), a
// sprite a few pixels larger, a frame of another moment or a shifted word
// fail the tolerance.
// The magnified words are compared exactly: every 10×10 texel of a word's
// face or shadow colour in the native picture has the same pixels in the
// browser's, and the browser's picture has no such texel of its own.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { describe, test } = require('node:test');

const { blockDifferences, findWordTexels, pixelDifferences, wordTexelsAt } = require('./lib/compare.js');
const { readPng } = require('./lib/png.js');
const { serveSiteToBrowser } = require('./lib/session.js');
const { nativeStill } = require('./lib/site.js');

const MEAN_TOLERANCE = 0.25;
const PIXEL_THRESHOLD = 24;
const SHARE_TOLERANCE = 0.001;

// The moments, in seconds of music time (frames of 40 ms, as the capture's).
const MOMENTS = [
  { name: 'the music starts, after the start pause\'s backlog', at: 0 },
  { name: 'mid-scroller, with the animation', at: 40 },
  { name: 'the break', at: 88 },
  { name: 'the last second of the scroller', at: 132.4 },
];

// Drawing a late still runs the demo's frames up to it: allow for that.
const STILL_TIMEOUT_MS = 300000;

describe('still frames equal the native capture', () => {
  const session = serveSiteToBrowser();

  for (const moment of MOMENTS) {
    test(`?at=${moment.at}: ${moment.name}`, { timeout: STILL_TIMEOUT_MS + 120000 }, async (t) => {
      const reference = readPng(fs.readFileSync(nativeStill(moment.at)));

      const page = await session.browser.newPage();
      // The page's thread stays busy while the GPU process draws the frames
      // that the still mode queued, also after the state says still.
      page.timeoutMs = STILL_TIMEOUT_MS;
      try {
        await page.goto(session.server.url(`index.html?at=${moment.at}`));
        const state = await page.waitForState(['still', 'error'], STILL_TIMEOUT_MS);
        const message = await page.evaluate('document.getElementById("message") ? document.getElementById("message").textContent : null');
        assert.equal(state, 'still', `the page ended in ${state}: ${message}`);
        assert.deepEqual(page.errors, [], 'the still mode logs no error');
        const picture = readPng(await page.canvasPng());
        assert.equal(picture.width, 1024);
        assert.equal(picture.height, 768);

        const words = findWordTexels(reference);
        assert.ok(words.blocks.size > 100, `the reference shows words (${words.blocks.size} word texels)`);
        const wrong = blockDifferences(reference, picture, words.blocks);
        const extra = [...wordTexelsAt(picture, words.px, words.py)].filter((block) => !words.blocks.has(block));
        const overall = pixelDifferences(reference, picture, PIXEL_THRESHOLD);
        t.diagnostic(`word texels: ${words.blocks.size} (grid phase ${words.px},${words.py}); differing word pixels: ${wrong.count}; extra word texels: ${extra.length}`);
        t.diagnostic(`whole picture: mean channel difference ${overall.meanChannel.toFixed(3)}, ${(100 * overall.shareOver).toFixed(3)} % of pixels off by more than ${PIXEL_THRESHOLD}, largest ${overall.largest}`);

        assert.equal(wrong.count, 0, `the words' pixels equal the capture's exactly; first differences: ${JSON.stringify(wrong.examples)}`);
        assert.deepEqual(extra.slice(0, 10), [], 'the page draws no word texel that the capture lacks');
        assert.ok(overall.meanChannel <= MEAN_TOLERANCE, `mean channel difference ${overall.meanChannel.toFixed(3)} is at most ${MEAN_TOLERANCE}`);
        assert.ok(overall.shareOver <= SHARE_TOLERANCE, `${(100 * overall.shareOver).toFixed(3)} % of pixels off by more than ${PIXEL_THRESHOLD} (at most ${100 * SHARE_TOLERANCE} %)`);
      } finally {
        await page.close();
      }
    });
  }
});
