'use strict';
// The tests' own tools, checked against the browser: the PNG reader decodes
// a capture still as chromium does, pixel for pixel, and reads back a
// canvas's toDataURL; the static server serves, withholds and refuses as the
// other tests rely on; the DevTools driver fails a navigation at once, leaving
// nothing waiting behind. Needs no site, only the native capture.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const { Browser } = require('./lib/chromium.js');
const { readPng } = require('./lib/png.js');
const { StaticServer } = require('./lib/server.js');
const { nativeBandLevels, nativeStill } = require('./lib/site.js');

// FNV-1a over bytes, the same in node and in the page.
const FNV = `(bytes) => { let h = 0x811c9dc5; for (let i = 0; i < bytes.length; ++i) { h ^= bytes[i]; h = Math.imul(h, 0x01000193) >>> 0; } return h; }`;
const fnv = eval(FNV);

describe('the tests\' tools', () => {
  let folder;
  let server;
  let browser;

  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-support-'));
    fs.copyFileSync(nativeStill(0), path.join(folder, 'still.png'));
    fs.mkdirSync(path.join(folder, 'data'));
    fs.writeFileSync(path.join(folder, 'data', 'kept.txt'), 'kept\n');
    fs.writeFileSync(path.join(folder, 'data', 'withheld.txt'), 'withheld\n');
    fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html><body data-state="loading"><canvas width="1024" height="768"></canvas></body>');
    server = await StaticServer.start(folder, { withhold: ['data/withheld.txt'] });
    browser = await Browser.launch();
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
  });

  test('the PNG reader decodes a capture still as chromium does, and reads a canvas back', async () => {
    const mine = readPng(fs.readFileSync(path.join(folder, 'still.png')));
    assert.equal(mine.width, 1024);
    assert.equal(mine.height, 768);
    const page = await browser.newPage();
    try {
      await page.goto(server.url('index.html'));
      const theirs = await page.evaluate(`(async () => {
        const picture = new Image();
        picture.src = 'still.png';
        await picture.decode();
        const context = document.querySelector('canvas').getContext('2d');
        context.drawImage(picture, 0, 0);
        return (${FNV})(context.getImageData(0, 0, 1024, 768).data);
      })()`);
      assert.equal(fnv(mine.data), theirs, 'the same RGBA pixels');
      const back = readPng(await page.canvasPng());
      assert.ok(back.data.equals(mine.data), 'the canvas reads back as drawn');
    } finally {
      await page.close();
    }
  });

  test('band-levels gives each chunk its levels, from its magnitudes, wherever the range starts', () => {
    const whole = nativeBandLevels(0, 12);
    const part = nativeBandLevels(7, 5);
    assert.ok(whole.musicChunks > 6000, `the music has its chunks (${whole.musicChunks})`);
    assert.equal(whole.chunks.length, 12);
    assert.deepEqual(part.chunks, whole.chunks.slice(7));
    for (const { levels, magnitudes } of whole.chunks) {
      const sum = magnitudes.reduce((a, b) => a + b, 0);
      assert.ok(sum > 0, 'the music sounds from its first chunk on');
      levels.forEach((level, b) => assert.ok(Math.abs(level - (40 * magnitudes[b]) / sum) < 1e-4, `${level} is 40 m/S`));
    }
    const silence = nativeBandLevels(whole.musicChunks + 2, 1).chunks[0];
    assert.deepEqual(silence, { levels: [10, 10, 10, 10], magnitudes: [0, 0, 0, 0] });
  });

  test('the server serves, withholds and refuses', async () => {
    const status = async (relative) => (await fetch(server.url(relative))).status;
    const kept = await fetch(server.url('data/kept.txt'));
    assert.equal(kept.status, 200);
    assert.equal(await kept.text(), 'kept\n');
    assert.equal(await status('data/withheld.txt'), 404);
    assert.equal(await status('data/none.txt'), 404);
    assert.equal(await status('%2e%2e/%2e%2e/etc/passwd'), 404);
    assert.equal((await fetch(server.url(''))).headers.get('content-type'), 'text/html; charset=utf-8');
    assert.deepEqual(server.requests.filter((r) => r.path === 'data/withheld.txt'), [{ path: 'data/withheld.txt', status: 404 }]);
  });

  test('a page that cannot be loaded fails its goto at once with the browser\'s reason', async () => {
    const page = await browser.newPage();
    try {
      // A port that nothing listens on: the server's, once it is closed.
      const gone = await StaticServer.start(folder);
      const url = gone.url('index.html');
      await gone.close();
      await assert.rejects(page.goto(url), /ERR_CONNECTION_REFUSED/);
      // Nothing waits on for the load event: no timer, no late rejection.
      assert.equal(page.handlers.get('Page.loadEventFired').size, 0);
    } finally {
      await page.close();
    }
  });

  test('a page sees what the driver does: keys, clicks, console and errors', async () => {
    const page = await browser.newPage();
    try {
      await page.addScriptBeforeLoad(`addEventListener('keydown', (e) => console.log('key ' + e.key)); addEventListener('mousedown', () => console.error('clicked'));`);
      await page.goto(server.url('index.html'));
      await page.press('Escape');
      await page.press('Enter');
      await page.click();
      await page.evaluate('fetch("data/withheld.txt")');
      await page.waitFor('true');
      await new Promise((resolve) => setTimeout(resolve, 200));
      assert.deepEqual(page.console.map((entry) => `${entry.type} ${entry.text}`), ['log key Escape', 'log key Enter', 'error clicked']);
      assert.equal(page.errors[0], 'console.error: clicked');
      assert.match(page.errors[1], /404/);
    } finally {
      await page.close();
    }
  });
});
