'use strict';
// The page on a phone (a 390×844 viewport at three device pixels per CSS
// pixel, touch events, no keyboard), upright and turned: the picture lies
// inside the screen with its 4:3 shape, filling its width or its height; the
// page neither scrolls nor zooms; a tap starts the demo, and the `end`
// control, which the page offers on a touch screen, ends it.

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const { serveSiteToBrowser } = require('./lib/session.js');

const CASES = [
  { name: 'upright', width: 390, height: 844 },
  { name: 'turned', width: 844, height: 390 },
];

// A tap at the middle of the element `selector`.
async function tap(page, selector) {
  const box = await page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  await page.send('Input.synthesizeTapGesture', { x: box.x, y: box.y, gestureSourceType: 'touch' });
}

describe('on a phone', () => {
  const session = serveSiteToBrowser();

  for (const screen of CASES) {
    test(`${screen.name}: a tap starts, the end control ends, the picture fits at 4:3`, { timeout: 120000 }, async () => {
      const page = await session.browser.newPage();
      try {
        await page.send('Emulation.setDeviceMetricsOverride', { width: screen.width, height: screen.height, deviceScaleFactor: 3, mobile: true, screenOrientation: screen.width < screen.height ? { type: 'portraitPrimary', angle: 0 } : { type: 'landscapePrimary', angle: 90 } });
        await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
        await page.goto(session.server.url('index.html'));
        assert.equal(await page.waitForState(['waiting', 'error'], 60000), 'waiting');

        const layout = await page.evaluate(`(() => {
          const r = document.getElementById('canvas').getBoundingClientRect();
          const s = document.scrollingElement;
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
                   viewWidth: window.innerWidth, viewHeight: window.innerHeight,
                   scrolls: s.scrollHeight > s.clientHeight || s.scrollWidth > s.clientWidth };
        })()`);
        const inside = layout.left >= -0.5 && layout.top >= -0.5 && layout.right <= layout.viewWidth + 0.5 && layout.bottom <= layout.viewHeight + 0.5;
        assert.ok(inside, `the picture lies inside the ${layout.viewWidth}×${layout.viewHeight} viewport: ${JSON.stringify(layout)}`);
        assert.ok(Math.abs(layout.width * 3 - layout.height * 4) <= 4, `the picture is 4:3: ${layout.width}×${layout.height}`);
        const fills = Math.abs(layout.width - layout.viewWidth) <= 0.5 || Math.abs(layout.height - layout.viewHeight) <= 0.5;
        assert.ok(fills, `the picture fills the width or the height: ${layout.width}×${layout.height}`);
        assert.ok(!layout.scrolls, 'the page does not scroll');
        const zoomable = await page.evaluate('getComputedStyle(document.body).touchAction');
        assert.equal(zoomable, 'none', 'no pinch or double-tap zoom on the page');

        await tap(page, '#canvas');
        assert.equal(await page.waitForState(['running', 'error'], 30000), 'running');
        await page.waitFor('!document.getElementById("controls").hidden', { timeoutMs: 10000 });
        await tap(page, '#canvas');
        await tap(page, '[data-action="end"]');
        assert.equal(await page.waitForState(['ended', 'error'], 30000), 'ended');
        await page.waitFor('document.querySelector(\'#message [data-action="again"]\') !== null', { timeoutMs: 5000 });
        assert.deepEqual(page.errors, [], 'the console shows no error');
      } finally {
        await page.close();
      }
    });
  }
});
