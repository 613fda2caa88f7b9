'use strict';
// Measures the site in headless chromium (scripts/measure-web.sh runs it):
//   - the download: the WebAssembly, the scripts, the page (HTML, CSS), data/
//     and the total, as stored and as gzip -9 would send them;
//   - the page over a slow link (1.6 Mbit/s, 150 ms): its first contentful
//     paint and when it waits for a start;
//   - for each CPU throttling rate (--rates, default 1,4,6) and each of RUNS
//     live runs: the time from the click to the first frame
//     (window.demoStats.firstFrameMs), the frame period's median and 95th
//     percentile over SECONDS of running (the start pause's backlog left out),
//     the page's own work per frame (main-thread task time over frames), and
//     the tab's memory: its JS heap (DevTools Performance.getMetrics), the
//     WebAssembly memory, and the resident and proportional set sizes of the
//     renderer process that holds the tab (the largest) and of the GPU process
//     (SwiftShader draws there);
//   - the longest gap in the sound under a 1 s stall of the page's thread;
//   - with --count-gl, one more live run that counts the WebGL calls per frame
//     and the page's own work per frame (lib/glcount.js), with --throttle N
//     under N-fold CPU throttling (DevTools Emulation.setCPUThrottlingRate);
//   - the load average before and after.
// Usage: node tests/web/measure.js [--seconds N] [--runs N] [--rates 1,4,6] [--count-gl [--throttle N]]

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const { Browser } = require('./lib/chromium.js');
const { StaticServer } = require('./lib/server.js');
const { requireSite } = require('./lib/site.js');
const { frameStatistics, percentile } = require('./lib/stats.js');
const { record, scheduleFaults, startLive, waitForMusic } = require('./lib/live.js');
const glcount = require('./lib/glcount.js');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
}

function loadAverage() {
  return fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
}

function files(folder) {
  const list = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) list.push(...files(full));
    else list.push(full);
  }
  return list;
}

function sizes(site) {
  const groups = { wasm: [], js: [], page: [], data: [] };
  for (const file of files(site)) {
    const relative = path.relative(site, file);
    if (relative.startsWith(`data${path.sep}`)) groups.data.push(file);
    else if (relative.endsWith('.wasm')) groups.wasm.push(file);
    else if (relative.endsWith('.js')) groups.js.push(file);
    else groups.page.push(file);
  }
  const result = {};
  let total = 0;
  let totalGzip = 0;
  for (const [group, list] of Object.entries(groups)) {
    let bytes = 0;
    let gzip = 0;
    for (const file of list) {
      const content = fs.readFileSync(file);
      bytes += content.length;
      gzip += zlib.gzipSync(content, { level: 9 }).length;
    }
    result[group] = { files: list.length, bytes, gzip };
    total += bytes;
    totalGzip += gzip;
  }
  result.total = { bytes: total, gzip: totalGzip };
  return result;
}

const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;

// The page's own work per frame: the main thread's task time (DevTools'
// TaskDuration, which grows with CPU throttling as the work does) over the
// frames drawn meanwhile.
async function taskSeconds(page) {
  return (await page.metrics()).TaskDuration;
}

// A live run watched for `seconds` at `rate` times CPU throttling (set once
// the page waits for its start, so that loading is not measured with it).
async function liveRun(browser, server, seconds, rate) {
  const page = await browser.newPage();
  try {
    await page.goto(server.url('index.html'));
    await page.waitForState(['waiting']);
    await page.send('Emulation.setCPUThrottlingRate', { rate });
    await page.click();
    await page.waitFor('window.demoStats && window.demoStats.frames.length > 0 && window.demoStats.firstFrameMs !== undefined', { timeoutMs: 120000 });
    // After the start pause's backlog.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const framesBefore = await page.evaluate('window.demoStats.frames.length');
    const tasksBefore = await taskSeconds(page);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const tasksAfter = await taskSeconds(page);
    const framesAfter = await page.evaluate('window.demoStats.frames.length');
    const firstFrameMs = await page.evaluate('window.demoStats.firstFrameMs');
    const frames = await page.evaluate('window.demoStats.frames');
    const backlog = await page.evaluate('window.demoStats.backlog');
    const metrics = await page.metrics();
    const wasmBytes = await page.evaluate(`(() => {
      const m = typeof Module !== 'undefined' ? Module : null;
      if (m && m.HEAPU8) return m.HEAPU8.length;
      if (m && m.wasmMemory) return m.wasmMemory.buffer.byteLength;
      if (typeof wasmMemory !== 'undefined') return wasmMemory.buffer.byteLength;
      return null;
    })()`).catch(() => null);
    const processes = browser.processes();
    const renderer = processes.filter((p) => p.type === 'renderer').sort((a, b) => b.pssKb - a.pssKb)[0];
    const gpu = processes.find((p) => p.type === 'gpu-process');
    const state = await page.state();
    await page.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const workMs = framesAfter > framesBefore ? ((tasksAfter - tasksBefore) * 1000) / (framesAfter - framesBefore) : NaN;
    return { firstFrameMs, stats: frameStatistics(frames.slice(0, framesAfter), backlog), frames: frames.length, workMs, metrics, wasmBytes, renderer, gpu, state };
  } finally {
    await page.close();
  }
}

// The page over a mid-range phone's network (1.6 Mbit/s down, 150 ms round
// trip): its first contentful paint and the moment it waits for a start.
async function slowLoad(browser, server) {
  const page = await browser.newPage();
  try {
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
    await page.send('Page.navigate', { url: server.url('index.html') });
    await page.waitForState(['waiting'], 180000);
    return await page.evaluate(`({ paint: performance.getEntriesByName('first-contentful-paint')[0].startTime,
      waiting: window.demoStats.load.waitingMs, bytes: window.demoStats.load.total })`);
  } finally {
    await page.close();
  }
}

// A live run whose page thread is held for `stallMs` 8 s into the music: the
// longest gap the sound got (how late the latest run of it came, or the
// longest hole between runs), and the frames' longest period.
async function stallRun(browser, server, stallMs) {
  const page = await browser.newPage();
  try {
    await startLive(page, server.url('index.html'));
    await waitForMusic(page, 8000, 120000);
    await page.evaluate(`(() => { const end = performance.now() + ${stallMs}; while (performance.now() < end) {} })()`);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const run = await record(page);
    const sound = scheduleFaults(run.scheduled);
    return { longestLateMs: sound.longestLateMs, faults: sound.faults, longestPeriod: Math.max(...frameStatistics(run.frames, run.backlog).periods) };
  } finally {
    await page.close();
  }
}

// A live run with the WebGL calls counted: from the 200th frame on (the
// start-up and the start pause's backlog are over) for `seconds`.
async function countRun(browser, server, seconds, throttle) {
  const page = await browser.newPage();
  try {
    await page.addScriptBeforeLoad(glcount.counterSource);
    if (throttle > 1) await page.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.goto(server.url('index.html'));
    await page.waitForState(['waiting']);
    await page.click();
    await page.waitFor('window.demoStats && window.demoStats.frames.length > 0 && window.demoStats.firstFrameMs !== undefined', { timeoutMs: 120000 });
    await page.waitFor('window.demoStats.frames.length >= 200', { timeoutMs: 300000 });
    const first = await glcount.snapshot(page);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    return glcount.perFrame(first, await glcount.snapshot(page));
  } finally {
    await page.close();
  }
}

async function main() {
  const seconds = option('--seconds', 30);
  const runs = option('--runs', 1);
  const rates = (process.argv.includes('--rates') ? process.argv[process.argv.indexOf('--rates') + 1] : '1,4,6').split(',').map(Number);
  const site = requireSite();
  console.log(`Load average before: ${loadAverage()} (${require('node:os').cpus().length} cores)`);

  const size = sizes(site);
  console.log('Download (as stored; gzip -9 in brackets):');
  for (const file of files(site).sort()) {
    const content = fs.readFileSync(file);
    console.log(`  ${path.relative(site, file).padEnd(28)} ${String(content.length).padStart(9)} B (${zlib.gzipSync(content, { level: 9 }).length} B)`);
  }
  for (const group of ['wasm', 'js', 'page', 'data']) {
    if (size[group].files) console.log(`  ${group.padEnd(5)} ${mb(size[group].bytes)} (${mb(size[group].gzip)}), ${size[group].files} file(s)`);
  }
  console.log(`  total ${mb(size.total.bytes)} (${mb(size.total.gzip)})`);

  const server = await StaticServer.start(site);
  const browser = await Browser.launch();
  try {
    const slow = await slowLoad(browser, server);
    console.log(`Slow network (1.6 Mbit/s, 150 ms): first contentful paint ${slow.paint.toFixed(0)} ms, waiting for the start at ${slow.waiting.toFixed(0)} ms (${mb(slow.bytes)} fetched)`);
    for (const rate of rates) {
      const firsts = [];
      const medians = [];
      const p95s = [];
      const works = [];
      for (let run = 1; run <= runs; ++run) {
        const r = await liveRun(browser, server, seconds, rate);
        firsts.push(r.firstFrameMs);
        medians.push(r.stats.median);
        p95s.push(r.stats.p95);
        works.push(r.workMs);
        console.log(`CPU ${rate}x, run ${run} (${seconds} s watched, state ${r.state}):`);
        console.log(`  click to first frame: ${r.firstFrameMs.toFixed(0)} ms (window.demoStats.firstFrameMs)`);
        console.log(`  frames: ${r.frames} (backlog ${r.stats.backlog}); period median ${r.stats.median.toFixed(1)} ms, p95 ${r.stats.p95.toFixed(1)} ms, max ${r.stats.periods[r.stats.periods.length - 1].toFixed(1)} ms`);
        console.log(`  the page's own work per frame: ${r.workMs.toFixed(1)} ms (main-thread task time over frames drawn)`);
        console.log(`  memory: JS heap ${mb(r.metrics.JSHeapUsedSize)} used of ${mb(r.metrics.JSHeapTotalSize)}; WebAssembly memory ${r.wasmBytes === null ? 'not visible' : mb(r.wasmBytes)}`);
        if (r.renderer) console.log(`  renderer process (the tab): RSS ${mb(r.renderer.rssKb * 1024)}, PSS ${mb(r.renderer.pssKb * 1024)}`);
        if (r.gpu) console.log(`  GPU process (SwiftShader): RSS ${mb(r.gpu.rssKb * 1024)}, PSS ${mb(r.gpu.pssKb * 1024)}`);
      }
      if (runs > 1) {
        const med = (list) => percentile([...list].sort((a, b) => a - b), 0.5);
        console.log(`CPU ${rate}x over ${runs} runs (medians): click to first frame ${med(firsts).toFixed(0)} ms, period median ${med(medians).toFixed(1)} ms, p95 ${med(p95s).toFixed(1)} ms, work per frame ${med(works).toFixed(1)} ms`);
      }
    }
    const stall = await stallRun(browser, server, 1000);
    console.log(`A 1 s stall 8 s into the music: longest gap in the sound ${stall.longestLateMs.toFixed(1)} ms${stall.faults.length ? ` (${stall.faults.join('; ')})` : ''}; longest frame period ${stall.longestPeriod.toFixed(0)} ms`);
    if (process.argv.includes('--count-gl')) {
      const throttle = option('--throttle', 1);
      const c = await countRun(browser, server, seconds, throttle);
      console.log(`WebGL calls (${c.frames} frames, CPU throttling ${throttle}x): ${c.total.toFixed(0)} per frame, ${c.draws.toFixed(1)} draw calls; the page's work ${c.taskMs.toFixed(2)} ms per frame`);
      console.log(`  most called: ${c.top.map(([name, n]) => `${name} ${n.toFixed(1)}`).join(', ')}`);
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`Load average after: ${loadAverage()}`);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
