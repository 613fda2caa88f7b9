'use strict';
// A DevTools client for Debian's chromium over --remote-debugging-pipe: the
// browser reads commands from its file descriptor 3 and writes answers and
// events to its descriptor 4, one JSON message per NUL-terminated record. No
// network port and no npm package: node's own child_process and streams.
//
//   const browser = await Browser.launch();          // headless, software WebGL
//   const page = await browser.newPage();
//   await page.goto('http://127.0.0.1:PORT/index.html?at=1');
//   await page.waitFor('document.body.dataset.state === "still"');
//   const value = await page.evaluate('1 + 1');
//   await browser.close();
//
// Every command has a time limit, so that a hung browser fails a test instead
// of stalling the suite; close() ends the browser process (and only it).

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const CHROMIUM = process.env.WEB_TEST_CHROMIUM || '/usr/bin/chromium';

// Headless with WebGL drawn by SwiftShader (no GPU here), sound allowed
// without a gesture (the ?autostart=1 flag needs it), and no throttling of
// timers or frames in a page nobody looks at.
const HEADLESS_FLAGS = [
  '--headless=new',
  '--use-gl=angle',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--autoplay-policy=no-user-gesture-required',
];

const QUIET_FLAGS = [
  '--no-first-run',
  '--no-default-browser-check',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-extensions',
  '--disable-default-apps',
  '--disable-background-timer-throttling',
  '--disable-backgrounding-occluded-windows',
  '--disable-renderer-backgrounding',
  '--disable-dev-shm-usage',
  '--window-size=1024,768',
];

const COMMAND_TIMEOUT_MS = 60000;

// WEB_TEST_DEBUG=1 logs every command and its answer on standard error.
const DEBUG = process.env.WEB_TEST_DEBUG === '1';

// The browsers this process started and has not closed. Should the process
// end without closing them (a test runner's timeout, a signal), they are
// killed with it rather than left running.
const LIVE = new Set();
process.once('exit', () => {
  for (const browser of LIVE) browser.child.kill('SIGKILL');
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    for (const browser of LIVE) browser.child.kill('SIGKILL');
    process.kill(process.pid, signal);
  });
}

class Browser {
  constructor(child, userDataDir) {
    this.child = child;
    this.userDataDir = userDataDir;
    this.nextId = 1;
    this.pending = new Map();
    this.sessions = new Map();
    this.exited = false;
    this.stderr = '';
    this.buffer = '';

    const output = child.stdio[4];
    output.setEncoding('utf8');
    output.on('data', (text) => this.receive(text));
    output.on('error', () => {});
    child.stdio[3].on('error', () => {});
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (text) => {
      // Kept short: only the last lines matter when the browser dies.
      this.stderr = (this.stderr + text).slice(-8000);
    });
    child.on('exit', (code, signal) => {
      this.exited = true;
      const reason = new Error(`chromium exited (${signal || code}); its last output:\n${this.stderr}`);
      for (const { reject, timer } of this.pending.values()) {
        clearTimeout(timer);
        reject(reason);
      }
      this.pending.clear();
    });
  }

  // Starts chromium. `args`: further command-line flags (e.g. --disable-webgl).
  static async launch({ args = [] } = {}) {
    if (!fs.existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing: apt-get install chromium`);
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-chromium-'));
    const flags = [...HEADLESS_FLAGS, ...QUIET_FLAGS, `--user-data-dir=${userDataDir}`, '--remote-debugging-pipe'];
    // Chromium refuses to run as root inside its sandbox.
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    const child = spawn(CHROMIUM, [...flags, ...args, 'about:blank'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
    });
    const browser = new Browser(child, userDataDir);
    LIVE.add(browser);
    child.once('exit', () => LIVE.delete(browser));
    // The first answer says the pipe works.
    await browser.send('Browser.getVersion');
    return browser;
  }

  get pid() { return this.child.pid; }

  receive(text) {
    this.buffer += text;
    let end;
    while ((end = this.buffer.indexOf('\0')) >= 0) {
      const record = this.buffer.slice(0, end);
      this.buffer = this.buffer.slice(end + 1);
      if (record) this.dispatch(JSON.parse(record));
    }
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      clearTimeout(waiting.timer);
      if (DEBUG) process.stderr.write(`[devtools ${new Date().toISOString()}] <- ${message.id} ${waiting.method}${message.error ? ' ' + message.error.message : ''}\n`);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    const session = message.sessionId ? this.sessions.get(message.sessionId) : null;
    if (session) session.emit(message.method, message.params);
  }

  // Sends one command (to the browser, or to a page's session) and resolves
  // with its result.
  send(method, params = {}, sessionId = undefined, timeoutMs = COMMAND_TIMEOUT_MS) {
    if (this.exited) return Promise.reject(new Error(`chromium has exited; cannot send ${method}`));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer from chromium within ${timeoutMs} ms`));
      }, timeoutMs);
      this.pending.set(id, { resolve, reject, timer, method });
      if (DEBUG) process.stderr.write(`[devtools ${new Date().toISOString()}] -> ${id} ${method} ${JSON.stringify(params).slice(0, 120)}\n`);
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Opens a new tab (1024×768 viewport) and attaches to it.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    this.sessions.set(sessionId, page);
    await page.start();
    return page;
  }

  // The browser's processes from /proc: this process and its descendants,
  // each with its pid, its --type (browser, renderer, gpu-process, ...) and
  // its resident and proportional set sizes in kB.
  processes() {
    const parents = new Map();
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
        const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
        parents.set(Number(entry), parent);
      } catch {
        // The process has gone meanwhile.
      }
    }
    const family = new Set([this.pid]);
    let grown = true;
    while (grown) {
      grown = false;
      for (const [pid, parent] of parents) {
        if (!family.has(pid) && family.has(parent)) {
          family.add(pid);
          grown = true;
        }
      }
    }
    const result = [];
    for (const pid of family) {
      try {
        // Chromium rewrites its command line into one string: search it whole.
        const typeFlag = /--type=([\w-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
        const rollup = readKb(`/proc/${pid}/smaps_rollup`, ['Rss', 'Pss']);
        result.push({ pid, type: typeFlag ? typeFlag[1] : 'browser', rssKb: rollup.Rss, pssKb: rollup.Pss });
      } catch {
        // Gone, or not ours to read.
      }
    }
    return result;
  }

  // Closes the browser: politely first, then by its process id.
  async close() {
    if (!this.exited) {
      const exited = new Promise((resolve) => this.child.once('exit', resolve));
      this.send('Browser.close', {}, undefined, 5000).catch(() => {});
      const timer = setTimeout(() => { if (!this.exited) this.child.kill('SIGKILL'); }, 5000);
      await exited;
      clearTimeout(timer);
    }
    fs.rmSync(this.userDataDir, { recursive: true, force: true });
  }
}

function readKb(file, keys) {
  const values = {};
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const match = /^(\w+):\s+(\d+) kB/.exec(line);
    if (match && keys.includes(match[1])) values[match[1]] = Number(match[2]);
  }
  return values;
}

// One tab. Collects what its console and its page say, from the moment it is
// opened: `console` holds { type, text } for every console call, and
// `errors` every uncaught exception, console.error call and error logged by
// the browser itself (a failed load, a WebGL error), as text.
class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.handlers = new Map();
    // How long a command may take. A page whose thread is busy (the GPU
    // process still drawing what the page queued) answers only afterwards.
    this.timeoutMs = COMMAND_TIMEOUT_MS;
    this.console = [];
    this.errors = [];
    this.on('Runtime.consoleAPICalled', (event) => {
      const text = event.args.map(describe).join(' ');
      this.console.push({ type: event.type, text });
      if (event.type === 'error' || event.type === 'assert') this.errors.push(`console.${event.type}: ${text}`);
    });
    this.on('Runtime.exceptionThrown', (event) => {
      const details = event.exceptionDetails;
      const text = details.exception ? describe(details.exception) : details.text;
      this.errors.push(`uncaught: ${text}`);
    });
    this.on('Log.entryAdded', (event) => {
      if (event.entry.level === 'error') this.errors.push(`browser: ${event.entry.text} ${event.entry.url || ''}`.trim());
    });
  }

  async start() {
    await Promise.all([this.send('Runtime.enable'), this.send('Page.enable'), this.send('Log.enable')]);
    // A 1024×768 viewport, so that the demo's picture shows 1:1.
    await this.send('Emulation.setDeviceMetricsOverride', { width: 1024, height: 768, deviceScaleFactor: 1, mobile: false });
  }

  send(method, params = {}, timeoutMs = this.timeoutMs) {
    return this.browser.send(method, params, this.sessionId, timeoutMs);
  }

  on(method, handler) {
    if (!this.handlers.has(method)) this.handlers.set(method, new Set());
    this.handlers.get(method).add(handler);
    return () => this.handlers.get(method).delete(handler);
  }

  emit(method, params) {
    const handlers = this.handlers.get(method);
    if (handlers) for (const handler of [...handlers]) handler(params);
  }

  // Resolves with the parameters of the next `method` event within the time.
  // The promise's cancel() stops the wait (it then resolves with undefined):
  // for an event that will not come, so that neither its timer nor its
  // rejection outlives the caller.
  waitForEvent(method, timeoutMs = this.timeoutMs) {
    let cancel;
    const promise = new Promise((resolve, reject) => {
      const timer = setTimeout(() => { off(); reject(new Error(`no ${method} within ${timeoutMs} ms`)); }, timeoutMs);
      const off = this.on(method, (params) => { clearTimeout(timer); off(); resolve(params); });
      cancel = () => { clearTimeout(timer); off(); resolve(undefined); };
    });
    promise.cancel = cancel;
    return promise;
  }

  // Runs `source` in the page before any of its own scripts, on every load.
  addScriptBeforeLoad(source) {
    return this.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }

  // Loads `url` and waits for its load event; a navigation that fails throws
  // the browser's reason (net::ERR_CONNECTION_REFUSED, ...) at once.
  async goto(url, timeoutMs = this.timeoutMs) {
    const loaded = this.waitForEvent('Page.loadEventFired', timeoutMs);
    try {
      const result = await this.send('Page.navigate', { url }, timeoutMs);
      if (result.errorText) throw new Error(`${url}: ${result.errorText}`);
    } catch (error) {
      loaded.cancel();
      throw error;
    }
    await loaded;
  }

  // The value of a JavaScript expression in the page (promises awaited);
  // throws what the page threw.
  async evaluate(expression, timeoutMs = this.timeoutMs) {
    const result = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, timeoutMs);
    if (result.exceptionDetails) {
      const details = result.exceptionDetails;
      throw new Error(`in the page: ${details.exception ? describe(details.exception) : details.text}`);
    }
    return result.result.value;
  }

  // Polls `expression` until it is truthy and returns its value; throws after
  // `timeoutMs` with `describeState`'s value, to show where the page stood.
  // With `stopOnUncaught`, an uncaught exception in the page throws at once.
  async waitFor(expression, { timeoutMs = 60000, intervalMs = 100, describeState = 'document.body && document.body.dataset.state', stopOnUncaught = false } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const uncaught = this.errors.find((error) => error.startsWith('uncaught: '));
      if (stopOnUncaught && uncaught) {
        const state = await this.evaluate(describeState).catch((error) => error.message);
        throw new Error(`the page threw before ${expression}: ${uncaught.slice(10)} (its state: ${JSON.stringify(state)})`);
      }
      // A page that keeps its thread busy (a still drawn in one go) answers
      // late: wait for the answer as long as for the condition itself.
      const value = await this.evaluate(expression, Math.max(deadline - Date.now(), 0) + this.timeoutMs);
      if (value) return value;
      if (Date.now() > deadline) {
        const state = await this.evaluate(describeState).catch((error) => error.message);
        throw new Error(`waited ${timeoutMs} ms for ${expression}; the page stands at ${JSON.stringify(state)}`);
      }
      await new Promise((resolve) => setTimeout(resolve, intervalMs));
    }
  }

  // document.body.dataset.state, or undefined before the body exists.
  state() {
    return this.evaluate('document.body ? document.body.dataset.state : undefined');
  }

  // Waits until the page's state is one of `states` and returns it. An
  // exception that the page does not catch ends the wait at once: the page
  // may never reach a state after it.
  waitForState(states, timeoutMs = 60000) {
    const list = JSON.stringify([].concat(states));
    return this.waitFor(`${list}.includes(document.body && document.body.dataset.state) && document.body.dataset.state`, { timeoutMs, stopOnUncaught: true });
  }

  // One key press (down and up), e.g. press('Escape').
  async press(key) {
    const codes = { Escape: 27, Enter: 13, ' ': 32, f: 70, F: 70 };
    const code = codes[key] || key.toUpperCase().charCodeAt(0);
    const common = { key, code: key === ' ' ? 'Space' : key.length === 1 ? `Key${key.toUpperCase()}` : key, windowsVirtualKeyCode: code, nativeVirtualKeyCode: code };
    await this.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...common, ...(key.length === 1 ? { text: key } : {}) });
    if (key.length === 1) await this.send('Input.dispatchKeyEvent', { type: 'char', ...common, text: key });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
  }

  // One left click at (x, y) of the viewport.
  async click(x = 512, y = 384) {
    const common = { x, y, button: 'left', clickCount: 1 };
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...common });
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...common });
  }

  // The canvas's pixels as a PNG file (Buffer), read with toDataURL: the
  // page's WebGL context must keep its drawing buffer.
  async canvasPng(selector = 'canvas') {
    const url = await this.evaluate(`document.querySelector(${JSON.stringify(selector)}).toDataURL('image/png')`);
    const prefix = 'data:image/png;base64,';
    if (typeof url !== 'string' || !url.startsWith(prefix)) throw new Error('the canvas gave no PNG');
    return Buffer.from(url.slice(prefix.length), 'base64');
  }

  // DevTools' performance metrics of the tab, by name (JSHeapUsedSize, ...).
  async metrics() {
    await this.send('Performance.enable');
    const { metrics } = await this.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
  }

  close() {
    return this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }
}

// A console argument or exception as text.
function describe(remote) {
  if (remote.type === 'string') return remote.value;
  if (remote.value !== undefined) return String(remote.value);
  if (remote.unserializableValue !== undefined) return remote.unserializableValue;
  return remote.description || remote.type;
}

module.exports = { Browser, Page, CHROMIUM };
