'use strict';
// Counts the page's WebGL calls: a script that runs before the page's own
// wraps every function of the WebGL contexts' prototypes with a counter by
// name (window.glCounts), and a reader that takes two snapshots of the counts,
// the frames drawn (window.demoStats.frames) and the page's own work
// (DevTools Performance.getMetrics: TaskDuration), and gives them per frame.

const counterSource = `(() => {
  const counts = Object.create(null);
  window.glCounts = counts;
  const protos = [window.WebGLRenderingContext, window.WebGL2RenderingContext]
    .filter((c) => c).map((c) => c.prototype);
  for (const proto of protos) {
    for (const name of Object.getOwnPropertyNames(proto)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      if (!d || typeof d.value !== 'function' || name === 'constructor') continue;
      const original = d.value;
      proto[name] = function (...args) {
        counts[name] = (counts[name] || 0) + 1;
        return original.apply(this, args);
      };
    }
  }
})();`;

async function snapshot(page) {
  const state = await page.evaluate('({ frames: window.demoStats.frames.length, counts: Object.assign({}, window.glCounts || {}) })');
  const metrics = await page.metrics();
  return { ...state, taskSeconds: metrics.TaskDuration };
}

// Per frame between two snapshots: every call, the draw calls, the most
// frequent names, and the page's task time in milliseconds.
function perFrame(first, second) {
  const frames = second.frames - first.frames;
  const delta = {};
  for (const [name, n] of Object.entries(second.counts)) {
    const d = n - (first.counts[name] || 0);
    if (d > 0) delta[name] = d / frames;
  }
  const total = Object.values(delta).reduce((a, b) => a + b, 0);
  const draws = (delta.drawElements || 0) + (delta.drawArrays || 0);
  const top = Object.entries(delta).sort((a, b) => b[1] - a[1]).slice(0, 8);
  return { frames, total, draws, top, taskMs: ((second.taskSeconds - first.taskSeconds) * 1000) / frames };
}

module.exports = { counterSource, snapshot, perFrame };
