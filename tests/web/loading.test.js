'use strict';
// The page over a slow link: the network of a mid-range phone (1.6 Mbit/s
// down, 750 kbit/s up, 150 ms round trip, as DevTools emulates it). The page
// must show what it is (its name, the poster, a progress bar) within 1.5 s,
// its progress must advance while the program and the data arrive, and it
// must reach `waiting` having counted every byte of the totals the manifest
// gives, with a clean console.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');

const { serveSiteToBrowser } = require('./lib/session.js');
const { SITE } = require('./lib/site.js');
const { sleep } = require('./lib/live.js');

const CASES = [
  { name: 'a mid-range phone\'s network', latency: 150, downBitsPerSecond: 1.6e6, upBitsPerSecond: 750e3, firstPaintMs: 1500 },
];

// The bytes the page must fetch: the program and the data, as the manifest
// lists them and as the site holds them.
function siteTotal() {
  const manifest = JSON.parse(fs.readFileSync(path.join(SITE, 'data', 'manifest.json'), 'utf8'));
  let listed = 0;
  let stored = 0;
  for (const [file, bytes] of manifest.program) {
    listed += bytes;
    stored += fs.statSync(path.join(SITE, file)).size;
  }
  for (const [file, bytes] of manifest.files) {
    listed += bytes;
    stored += fs.statSync(path.join(SITE, 'data', file)).size;
  }
  return { listed, stored };
}

describe('loading over a slow link', () => {
  const session = serveSiteToBrowser();

  for (const network of CASES) {
    test(network.name, { timeout: 180000 }, async (t) => {
      const page = await session.browser.newPage();
      try {
        await page.send('Network.enable');
        await page.send('Network.emulateNetworkConditions', {
          offline: false,
          latency: network.latency,
          downloadThroughput: network.downBitsPerSecond / 8,
          uploadThroughput: network.upBitsPerSecond / 8,
        });
        // Not waiting for the load event: the page is to show itself long before.
        await page.send('Page.navigate', { url: session.server.url('index.html') });
        const samples = [];
        let painted = null;
        for (;;) {
          const now = await page.evaluate(`(() => {
            const paint = performance.getEntriesByName('first-contentful-paint')[0];
            const poster = document.getElementById('poster');
            return { t: performance.now(), paint: paint ? paint.startTime : null, poster: !!(poster && poster.complete && poster.naturalWidth > 0),
                     state: document.body ? document.body.dataset.state : null,
                     received: window.demoStats ? window.demoStats.load.received : 0,
                     total: window.demoStats ? window.demoStats.load.total : 0 };
          })()`).catch(() => null);
          if (now) {
            samples.push(now);
            if (painted === null && now.paint !== null) painted = now.paint;
            if (now.state !== 'loading' && now.state !== null) break;
          }
          if (samples.length > 1200) throw new Error('the page did not leave loading in 120 s');
          await sleep(100);
        }
        const last = samples[samples.length - 1];
        const load = await page.evaluate('window.demoStats.load');
        const posterAt = samples.find((s) => s.poster);
        const total = siteTotal();
        const distinct = new Set(samples.filter((s) => s.state === 'loading').map((s) => s.received)).size;
        t.diagnostic(`first paint ${painted === null ? 'none' : painted.toFixed(0)} ms; poster by ${posterAt ? posterAt.t.toFixed(0) : '-'} ms; first progress ${load.firstProgressMs === undefined ? '-' : load.firstProgressMs.toFixed(0)} ms; waiting at ${load.waitingMs.toFixed(0)} ms; ${load.received} of ${load.total} bytes; ${distinct} steps of progress seen`);

        assert.equal(last.state, 'waiting', 'the page reaches waiting');
        assert.ok(painted !== null && painted <= network.firstPaintMs, `something of the page is drawn by ${network.firstPaintMs} ms (${painted})`);
        assert.ok(posterAt, 'the poster shows while the page loads');
        assert.equal(load.total, total.listed, 'the total is the manifest\'s');
        assert.equal(total.listed, total.stored, 'the manifest\'s sizes are the files\'');
        assert.equal(load.received, load.total, 'every byte of the total was counted');
        assert.ok(distinct >= 5, `the progress advances while loading (${distinct} steps seen)`);
        const bar = await page.evaluate('document.getElementById("progress").value');
        assert.equal(bar, 1, 'the progress bar is full');
        assert.deepEqual(page.errors, [], 'the console shows no error');
      } finally {
        await page.close();
      }
    });
  }
});
