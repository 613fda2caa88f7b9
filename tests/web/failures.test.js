'use strict';
// Failures show one line on the page and in the console: a withheld picture,
// withheld music (the static server answers 404 for the file, so the program
// finds no such file and says so with its native line) and a browser without
// WebGL. In each case the page's state becomes `error`, #message holds the
// line, and console.error has it too.

const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');

const { Browser } = require('./lib/chromium.js');
const { StaticServer } = require('./lib/server.js');
const { requireSite } = require('./lib/site.js');

const CASES = [
  { name: 'a missing picture', withhold: ['data/scroller/back.png'], line: 'No such texname: data/scroller/back.png' },
  { name: 'missing music', withhold: ['data/zelkar14.ogg'], line: 'Unable to load music' },
  { name: 'no WebGL', browserArgs: ['--disable-webgl'], line: 'This browser has no WebGL' },
];

describe('failures show their line', () => {
  let browser;

  before(async () => {
    requireSite();
    browser = await Browser.launch();
  });

  after(async () => {
    if (browser) await browser.close();
  });

  for (const failure of CASES) {
    test(failure.name, { timeout: 120000 }, async () => {
      const server = await StaticServer.start(requireSite(), { withhold: failure.withhold || [] });
      const own = failure.browserArgs ? await Browser.launch({ args: failure.browserArgs }) : null;
      const page = await (own || browser).newPage();
      try {
        await page.goto(server.url('index.html?autostart=1'));
        const state = await page.waitForState(['error', 'ended'], 60000).catch(async (error) => {
          throw new Error(`${error.message}; #message: ${await page.evaluate('document.getElementById("message") && document.getElementById("message").textContent')}`);
        });
        const message = await page.evaluate('document.getElementById("message").textContent');
        const visible = await page.evaluate('(() => { const m = document.getElementById("message"); const s = getComputedStyle(m); return s.display !== "none" && s.visibility !== "hidden" && m.getBoundingClientRect().height > 0; })()');
        assert.equal(state, 'error', `the state is error (#message: ${message})`);
        assert.ok(message.includes(failure.line), `#message says "${failure.line}": ${JSON.stringify(message)}`);
        assert.ok(visible, '#message shows');
        const errors = page.console.filter((entry) => entry.type === 'error').map((entry) => entry.text);
        assert.ok(errors.some((text) => text.includes(failure.line)), `console.error says "${failure.line}": ${JSON.stringify(errors)}`);
        for (const file of failure.withhold || [])
          assert.ok(server.requests.some((request) => request.path === file && request.status === 404), `the page asked for ${file}`);
      } finally {
        await page.close().catch(() => {});
        if (own) await own.close();
        await server.close();
      }
    });
  }
});
