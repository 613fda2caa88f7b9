'use strict';
// A suite's site and browser: the built site served by the tests' own static
// server and one headless chromium, started before the suite's tests and ended
// after them, whatever the tests did.

const { after, before } = require('node:test');

const { Browser } = require('./chromium.js');
const { StaticServer } = require('./server.js');
const { requireSite } = require('./site.js');

// Call at the top of a describe(); the tests find session.server and
// session.browser set.
function serveSiteToBrowser() {
  const session = { server: null, browser: null };
  before(async () => {
    session.server = await StaticServer.start(requireSite());
    session.browser = await Browser.launch();
  });
  after(async () => {
    if (session.browser) await session.browser.close();
    if (session.server) await session.server.close();
  });
  return session;
}

module.exports = { serveSiteToBrowser };
