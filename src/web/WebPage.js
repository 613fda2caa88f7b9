// The page's functions that the program calls (WebPage.h). They reach the page
// through Module.demoPage, which page/demo-page.js sets before the program
// starts.

mergeInto(LibraryManager.library, {
  web_createGLContext__deps: ['$Browser'],
  web_createGLContext: function (width, height) {
    var canvas = Module['canvas'];
    canvas.width = width;
    canvas.height = height;
    var ctx = Browser.createContext(canvas, true, true, {
      antialias: false,
      alpha: false,
      depth: true,
      stencil: false,
      majorVersion: 1,
      // The still modes leave the frame in the canvas for the tests to read.
      preserveDrawingBuffer: Module.demoPage.preserveDrawingBuffer
    });
    return ctx ? 1 : 0;
  },

  web_setState: function (state) {
    Module.demoPage.setState(UTF8ToString(state));
  },

  web_fail: function (line) {
    Module.demoPage.fail(UTF8ToString(line));
  },

  web_failed: function () {
    return Module.demoPage.failed ? 1 : 0;
  },

  web_startRequested: function () {
    return Module.demoPage.startRequested ? 1 : 0;
  },

  web_takeKey: function () {
    var keys = Module.demoPage.keys;
    return keys.length ? keys.shift() : 0;
  },

  web_frameShown: function (b0, b1, b2, b3, heardMs, chunkMs) {
    Module.demoPage.frameShown([b0, b1, b2, b3], heardMs, chunkMs);
  },

  web_backlog: function (frames) {
    Module.demoPage.backlog(frames);
  },

  web_setBands: function (levels, count) {
    var bands = [];
    for (var i = 0; i < count; ++i) {
      var set = [];
      for (var b = 0; b < 4; ++b) set.push(HEAPF32[(levels >> 2) + 4 * i + b]);
      bands.push(set);
    }
    Module.demoPage.setBands(bands);
  },

  web_now: function () {
    return Module.demoPage.now();
  },

  web_paused: function () {
    return Module.demoPage.paused() ? 1 : 0;
  },

  web_audioStart: function (rate) {
    return Module.demoPage.audioBegin(rate) ? 1 : 0;
  },

  web_audioQueue: function (samples, frames, firstFrame) {
    var page = Module.demoPage;
    var ctx = page.audio;
    if (!ctx || ctx.state === 'closed') return;
    var buffer = ctx.createBuffer(2, frames, page.audioRate);
    var left = buffer.getChannelData(0);
    var right = buffer.getChannelData(1);
    var base = samples >> 1;
    for (var i = 0; i < frames; ++i) {
      left[i] = HEAP16[base + 2 * i] / 32768;
      right[i] = HEAP16[base + 2 * i + 1] / 32768;
    }
    page.audioSchedule(buffer, firstFrame);
  },

  web_audioHeardFrame: function () {
    return Module.demoPage.audioHeardFrame();
  }
});
