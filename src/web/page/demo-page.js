// The page of the demo in a browser: loads the demo's data into the program's
// in-memory file system, starts the program (demo.js, demo.wasm), and gives it
// what a page holds: the start gesture, the keys, the audio context and the
// message over the picture. The program calls back through Module.demoPage
// (src/web/WebPage.js).
//
// Query: ?at=S the still frame of `capture --at S`; ?bands=FIRST,COUNT the band
// levels of those chunks (window.demoBands); ?autostart=1 starts without a
// click where the browser allows sound without one.
//
// document.body.dataset.state: loading, waiting, running, ended, error in the
// live mode; still once a still mode is done. window.demoStats.frames: one
// entry per frame drawn, { t, bands }; window.demoStats.firstFrameMs: from the
// start (click or autostart) to the first frame after the start pause, the
// pause's five seconds left out; window.demoStats.heard: per frame, the music
// time being heard and the start of the chunk its band levels came from (ms).
(function () {
  'use strict';

  var MAX_FRAMES = 20000;
  var START_TEXT = 'click / Enter / Space to start';
  var END_TEXT = 'The demo has ended \u2014 play again';
  // Lines of the program that mean the demo cannot show what it should.
  var FAILURE_LINES = [/^No such texname: /, /^Unable to decode picture /];
  // SDL's key symbol for Escape.
  var SDLK_ESCAPE = 27;
  // The demo's start pause, between the start and the music.
  var START_PAUSE_MS = 5000;
  // Notes of emscripten's GL emulation on its start: not the program's.
  var RUNTIME_NOTES = /^WARNING: using emscripten GL /;

  var params = new URLSearchParams(window.location.search);
  var at = params.get('at');
  var bands = params.get('bands');
  var autostart = params.get('autostart') === '1';
  var still = at !== null || bands !== null;

  var canvas = document.getElementById('canvas');
  var message = document.getElementById('message');

  window.demoStats = { frames: [], heard: [] };

  function state() {
    return document.body.dataset.state;
  }

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
  }

  function hideMessage() {
    message.hidden = true;
  }

  var page = {
    failed: false,
    startRequested: false,
    keys: [],
    audio: null,
    preserveDrawingBuffer: still,
    startTime: 0,

    setState: function (next) {
      if (page.failed) return;
      document.body.dataset.state = next;
      if (next === 'waiting') {
        if (autostart) {
          start();
        } else {
          showMessage(START_TEXT);
        }
      } else if (next === 'ended') {
        showMessage(END_TEXT);
      } else if (next !== 'error') {
        hideMessage();
      }
    },

    fail: function (line) {
      if (page.failed) return;
      console.error(line);
      showMessage(line);
      document.body.dataset.state = 'error';
      page.failed = true;
    },

    frameShown: function (levels, heardMs, chunkMs) {
      var stats = window.demoStats;
      var now = performance.now();
      // From the start to the first frame, the start pause left out.
      if (stats.firstFrameMs === undefined) stats.firstFrameMs = now - page.startTime - START_PAUSE_MS;
      if (stats.frames.length < MAX_FRAMES) {
        stats.frames.push({ t: now, bands: levels });
        stats.heard.push([heardMs, chunkMs]);
      }
    },

    setBands: function (levels) {
      window.demoBands = levels;
    }
  };

  function start() {
    if (page.startRequested || state() !== 'waiting') return;
    var AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (AudioContextClass) {
      try {
        page.audio = new AudioContextClass({ sampleRate: 48000 });
      } catch (e) {
        page.audio = new AudioContextClass();
      }
      page.audio.resume();
    }
    page.startTime = performance.now();
    page.startRequested = true;
    hideMessage();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen();
    }
  }

  function onKey(event) {
    if (still) return;
    var s = state();
    if (event.key === 'Escape') {
      if (s === 'waiting' || s === 'running') page.keys.push(SDLK_ESCAPE);
      event.preventDefault();
    } else if (event.key === 'f' || event.key === 'F') {
      toggleFullScreen();
      event.preventDefault();
    } else if (event.key === 'Enter' || event.key === ' ') {
      if (s === 'waiting') start();
      else if (s === 'ended') window.location.reload();
      event.preventDefault();
    }
  }

  function onClick() {
    var s = state();
    if (s === 'waiting') start();
    else if (s === 'ended') window.location.reload();
  }

  function hasWebGL() {
    var probe = document.createElement('canvas');
    try {
      return !!(probe.getContext('webgl') || probe.getContext('experimental-webgl'));
    } catch (e) {
      return false;
    }
  }

  // Every file the manifest lists, as [path, bytes]; a file the server does
  // not have is left out, so that the program reports it as natively.
  function fetchData() {
    return fetch('data/manifest.json')
      .then(function (response) {
        if (!response.ok) throw new Error('Unable to load data/manifest.json: ' + response.status);
        return response.json();
      })
      .then(function (paths) {
        return Promise.all(paths.map(function (path) {
          return fetch('data/' + path).then(function (response) {
            return response.ok ? response.arrayBuffer().then(function (bytes) { return [path, bytes]; }) : null;
          });
        }));
      })
      .then(function (files) {
        return files.filter(function (file) { return file !== null; });
      });
  }

  function startProgram(files) {
    var args = [];
    if (at !== null) args = ['--at', at];
    else if (bands !== null) args = ['--bands', bands];
    window.Module = {
      canvas: canvas,
      arguments: args,
      demoPage: page,
      print: function (text) {
        console.log(text);
        for (var i = 0; i < FAILURE_LINES.length; ++i) {
          if (FAILURE_LINES[i].test(text)) page.fail(text);
        }
      },
      printErr: function (text) {
        if (RUNTIME_NOTES.test(text)) console.debug(text);
        else console.error(text);
      },
      onAbort: function (what) {
        page.fail('The demo stopped: ' + what);
      },
      preRun: [function () {
        files.forEach(function (file) {
          var path = '/data/' + file[0];
          window.Module.FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
          window.Module.FS.writeFile(path, new Uint8Array(file[1]));
        });
      }]
    };
    var script = document.createElement('script');
    script.src = 'demo.js';
    script.onerror = function () {
      page.fail('Unable to load demo.js');
    };
    document.body.appendChild(script);
  }

  window.addEventListener('keydown', onKey);
  message.addEventListener('click', onClick);
  canvas.addEventListener('click', onClick);
  window.addEventListener('error', function (event) {
    page.fail(String(event.message || event.error));
  });

  if (!hasWebGL()) {
    page.fail('This browser has no WebGL');
    return;
  }
  fetchData().then(startProgram, function (error) {
    page.fail(error.message);
  });
})();
