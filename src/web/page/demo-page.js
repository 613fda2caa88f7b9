// The page of the demo in a browser. It shows what the demo is at once (the
// poster and the progress of the download), fetches the program (demo.js,
// demo.wasm, compiled while it streams) and the demo's data side by side,
// puts the data into the program's in-memory file system, and gives the
// program what a page holds: the start gesture, the keys and controls, the
// audio context with the sound scheduled on it, the demo's clock, and the
// message over the picture. The program calls back through Module.demoPage
// (src/web/WebPage.js).
//
// The demo pauses as a whole while the page is hidden or the browser has
// suspended its sound (a call, a locked phone): the sound (the audio context
// suspended), the demo's clock, and so the part's clock and the frame timer,
// which both read it. It goes on where it stopped, the clock put back in step
// with the sound.
//
// Query: ?at=S the still frame of `capture --at S`; ?bands=FIRST,COUNT the band
// levels of those chunks (window.demoBands); ?autostart=1 starts without a
// click where the browser allows sound without one.
//
// document.body.dataset.state: loading, waiting, running, ended, error in the
// live mode; still once a still mode is done. document.body.dataset.paused:
// set while the demo is paused (why: hidden, audio), absent otherwise.
// window.demoStats (read by the tests and measurements):
//   frames       one entry per frame drawn, { t, bands }
//   heard        per frame, the music time being heard and the start of the
//                chunk its band levels came from (ms)
//   firstFrameMs from the start to the first frame after the start pause, the
//                pause's five seconds left out
//   backlog      how many of the first frames the start pause left due (drawn
//                back to back as the music starts)
//   scheduled    per run of sound handed to the audio context: [context time
//                it starts at, first music frame, frames, seconds it came late]
//   load         { total, received, firstProgressMs, waitingMs }
//   audio        the audio context; sources, the sources not yet ended
(function () {
  'use strict';

  var MAX_FRAMES = 20000;
  var START_TEXT = 'click / Enter / Space to start';
  var TAP_START_TEXT = 'tap to start';
  var END_TEXT = 'The demo has ended \u2014 play again';
  var RESUME_TEXT = 'tap to go on';
  // Lines of the program that mean the demo cannot show what it should.
  var FAILURE_LINES = [/^No such texname: /, /^Unable to decode picture /];
  // SDL's key symbol for Escape.
  var SDLK_ESCAPE = 27;
  // The demo's start pause, between the start and the music.
  var START_PAUSE_MS = 5000;
  // Notes of emscripten's GL emulation on its start: not the program's.
  var RUNTIME_NOTES = /^WARNING: using emscripten GL /;
  // How long the download waits for the poster to arrive first.
  var POSTER_WAIT_MS = 1000;
  // How long the controls stay over the picture after a touch or a move.
  var CONTROLS_SHOWN_MS = 3000;
  // How long a resumed audio context may take before the page asks for a tap.
  var RESUME_WAIT_MS = 1000;
  // The music's first sample is scheduled this far after the first chunks are
  // handed over, for them to arrive.
  var AUDIO_START_DELAY_S = 0.05;

  var params = new URLSearchParams(window.location.search);
  var at = params.get('at');
  var bands = params.get('bands');
  var autostart = params.get('autostart') === '1';
  var still = at !== null || bands !== null;
  var touch = (navigator.maxTouchPoints || 0) > 0 || ('ontouchstart' in window);

  var body = document.body;
  var canvas = document.getElementById('canvas');
  var message = document.getElementById('message');
  var controls = document.getElementById('controls');
  var progress = document.getElementById('progress');
  var progressText = document.getElementById('progress-text');

  var stats = { frames: [], heard: [], scheduled: [], load: {}, audio: null, sources: new Set() };
  window.demoStats = stats;

  function state() {
    return body.dataset.state;
  }

  // The message over the picture: a button for `action`, or a plain line.
  function showMessage(text, action) {
    var element = document.createElement(action ? 'button' : 'div');
    if (action) {
      element.type = 'button';
      element.dataset.action = action;
    }
    element.textContent = text;
    message.replaceChildren(element);
    message.hidden = false;
  }

  function hideMessage() {
    message.hidden = true;
    message.replaceChildren();
  }

  // The demo's clock: the page's monotonic clock, stopped while the demo is
  // paused. `holds` names what keeps it paused (hidden, audio); `floor` keeps
  // it from going back when it is put in step with the sound again.
  var clock = { pausedAt: null, pausedTotal: 0, floor: 0, holds: new Set() };
  // The demo's clock less the audio context's, in ms, at the last frames
  // drawn while both ran: how the two stand to each other.
  var offsets = [];
  var OFFSETS_KEPT = 9;

  function clockNow() {
    var now = (clock.pausedAt !== null ? clock.pausedAt : performance.now()) - clock.pausedTotal;
    return Math.max(now, clock.floor);
  }

  var page = {
    failed: false,
    startRequested: false,
    keys: [],
    audio: null,
    preserveDrawingBuffer: still,
    startTime: 0,
    audioStart: undefined,
    audioRate: 0,

    now: clockNow,
    paused: paused,

    setState: function (next) {
      if (page.failed) return;
      body.dataset.state = next;
      if (next === 'waiting') {
        stats.load.waitingMs = performance.now();
        if (autostart) start();
        else showMessage(touch ? TAP_START_TEXT : START_TEXT, 'start');
      } else if (next === 'ended') {
        closeAudio();
        hideControls();
        showMessage(END_TEXT, 'again');
      } else if (next === 'running') {
        hideMessage();
        if (touch) showControls();
      } else if (next !== 'error') {
        hideMessage();
      }
    },

    fail: function (line) {
      if (page.failed) return;
      console.error(line);
      closeAudio();
      hideControls();
      showMessage(line);
      body.dataset.state = 'error';
      page.failed = true;
    },

    frameShown: function (levels, heardMs, chunkMs) {
      var now = performance.now();
      // From the start to the first frame, the start pause left out.
      if (stats.firstFrameMs === undefined) stats.firstFrameMs = now - page.startTime - START_PAUSE_MS;
      sampleOffset();
      if (stats.frames.length < MAX_FRAMES) {
        stats.frames.push({ t: now, bands: levels });
        stats.heard.push([heardMs, chunkMs]);
      }
    },

    backlog: function (frames) {
      stats.backlog = frames;
    },

    setBands: function (levels) {
      window.demoBands = levels;
    },

    // The music's first sample, a moment from now in the audio context.
    audioBegin: function (rate) {
      var ctx = page.audio;
      if (!ctx || ctx.state === 'closed') return false;
      page.audioRate = rate;
      page.audioStart = ctx.currentTime + AUDIO_START_DELAY_S;
      return true;
    },

    // Plays `buffer`, the music's frames from `firstFrame` on, at their place
    // after the music's start. A run that comes late plays only its rest, so
    // that the music stays in place; how late it was is noted.
    audioSchedule: function (buffer, firstFrame) {
      var ctx = page.audio;
      if (!ctx || ctx.state === 'closed') return;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(ctx.destination);
      var when = page.audioStart + firstFrame / page.audioRate;
      var now = ctx.currentTime;
      var late = Math.max(0, now - when);
      if (stats.scheduled.length < MAX_FRAMES) stats.scheduled.push([when, firstFrame, buffer.length, late]);
      if (late >= buffer.duration) return;
      source.start(late === 0 ? when : now, late);
      stats.sources.add(source);
      source.onended = function () {
        stats.sources.delete(source);
        source.disconnect();
      };
    },

    // The music frame leaving the speakers now (negative before the music's
    // first sample).
    audioHeardFrame: function () {
      if (!page.audio || page.audioStart === undefined) return -1;
      return (heardTime() - page.audioStart) * page.audioRate;
    }
  };

  // The context time of the sound leaving the speakers now: the output time
  // stamp where the browser gives one (smoother than currentTime, which moves
  // a block at a time), else the render time less the output latency; never
  // past what has been rendered, so that a suspended context reads where it
  // stopped.
  function heardTime() {
    var ctx = page.audio;
    var heard = ctx.currentTime - (ctx.outputLatency || ctx.baseLatency || 0);
    var stamp = ctx.state === 'running' && ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
    if (stamp && stamp.contextTime > 0 && stamp.performanceTime > 0)
      heard = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    return Math.min(heard, ctx.currentTime);
  }

  // Every scheduled sound stopped and the context closed: the ending of every
  // run, a failure included.
  function closeAudio() {
    stats.sources.forEach(function (source) {
      source.onended = null;
      try {
        source.stop();
      } catch (e) {
        // Not started yet: nothing to stop.
      }
      source.disconnect();
    });
    stats.sources.clear();
    var ctx = page.audio;
    if (ctx && ctx.state !== 'closed') ctx.close().catch(function () {});
  }

  // --- Pausing -------------------------------------------------------------

  function paused() {
    return clock.pausedAt !== null;
  }

  function showPaused() {
    if (clock.holds.size === 0) delete body.dataset.paused;
    else body.dataset.paused = Array.from(clock.holds).join(' ');
  }

  function hold(reason) {
    clock.holds.add(reason);
    if (!paused()) clock.pausedAt = performance.now();
    showPaused();
  }

  function sampleOffset() {
    var ctx = page.audio;
    if (paused() || !ctx || ctx.state !== 'running' || page.audioStart === undefined) return;
    offsets.push(clockNow() - ctx.currentTime * 1000);
    if (offsets.length > OFFSETS_KEPT) offsets.shift();
  }

  function median(values) {
    var sorted = values.slice().sort(function (a, b) { return a - b; });
    return sorted[sorted.length >> 1];
  }

  // Lets the clock go on when nothing holds it and the sound plays. Once the
  // music has begun, the clock goes on from where the sound is, as the two
  // stood before the pause: the sound may have stopped a moment before or
  // after the clock did (a suspension takes effect later than it is asked
  // for, and the browser's own is noticed late), and it may have gone on a
  // moment before this call.
  function release(reason) {
    clock.holds.delete(reason);
    showPaused();
    var ctx = page.audio;
    if (clock.holds.size > 0 || !paused()) return;
    if (ctx && ctx.state !== 'running' && ctx.state !== 'closed') return;
    var stopped = clockNow();
    var now = performance.now();
    if (ctx && ctx.state === 'running' && offsets.length > 0) {
      clock.pausedTotal = now - (ctx.currentTime * 1000 + median(offsets));
      offsets = [];
    } else {
      clock.pausedTotal += now - clock.pausedAt;
    }
    clock.floor = stopped;
    clock.pausedAt = null;
  }

  function live() {
    var s = state();
    return !still && page.startRequested && (s === 'running' || s === 'waiting');
  }

  // The page's own suspension (hidden) against the browser's (anything else).
  var suspendedByPage = false;

  function onVisibility() {
    var ctx = page.audio;
    if (!live()) return;
    if (document.hidden) {
      hold('hidden');
      if (ctx && ctx.state === 'running') {
        suspendedByPage = true;
        ctx.suspend().catch(function () {});
      }
      return;
    }
    if (ctx && ctx.state !== 'running' && ctx.state !== 'closed') {
      ctx.resume().catch(function () {});
      // A context that the browser will resume only after a gesture.
      setTimeout(function () {
        if (live() && page.audio.state !== 'running' && !document.hidden) {
          clock.holds.add('audio');
          showPaused();
          showMessage(RESUME_TEXT, 'resume');
        }
      }, RESUME_WAIT_MS);
    }
    release('hidden');
  }

  function onAudioState() {
    var ctx = page.audio;
    if (!live() || !ctx) return;
    if (ctx.state === 'running') {
      suspendedByPage = false;
      if (message.querySelector('[data-action="resume"]')) hideMessage();
      release('audio');
      return;
    }
    if (ctx.state === 'closed') return;
    // Suspended or interrupted by the browser: the demo waits for it, and a
    // visible page asks for a tap, which may be what it needs to go on.
    if (suspendedByPage) return;
    hold('audio');
    if (!document.hidden) showMessage(RESUME_TEXT, 'resume');
  }

  function resumeAudio() {
    var ctx = page.audio;
    if (ctx && ctx.state !== 'closed') ctx.resume().catch(function () {});
  }

  // --- Starting, keys, controls ------------------------------------------

  function start() {
    if (page.startRequested || state() !== 'waiting') return;
    var AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (AudioContextClass) {
      try {
        page.audio = new AudioContextClass({ sampleRate: 48000 });
      } catch (e) {
        page.audio = new AudioContextClass();
      }
      stats.audio = page.audio;
      page.audio.onstatechange = onAudioState;
      page.audio.resume().catch(function () {});
    }
    page.startTime = performance.now();
    page.startRequested = true;
    hideMessage();
  }

  function end() {
    var s = state();
    if (s === 'waiting' || s === 'running') page.keys.push(SDLK_ESCAPE);
  }

  function toggleFullScreen() {
    var element = document.documentElement;
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (element.requestFullscreen) {
      element.requestFullscreen().catch(function () {});
    } else if (element.webkitRequestFullscreen) {
      element.webkitRequestFullscreen();
    }
  }

  var controlsTimer = 0;

  function showControls() {
    if (state() !== 'running') return;
    controls.hidden = false;
    controls.classList.remove('faded');
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(function () {
      controls.classList.add('faded');
    }, CONTROLS_SHOWN_MS);
  }

  function hideControls() {
    clearTimeout(controlsTimer);
    controls.hidden = true;
  }

  var ACTIONS = {
    start: start,
    end: end,
    fullscreen: toggleFullScreen,
    again: function () {
      window.location.reload();
    },
    resume: resumeAudio
  };

  // A tap or a click on the picture, the message or a control. Taps are
  // taken on pointerup (a touch screen may not follow a tap with a click);
  // the click that may still follow is then not taken again.
  var lastPointerUp = -Infinity;

  function onPointerUp(event) {
    if (event.button > 0) return;
    lastPointerUp = event.timeStamp;
    onActivate(event);
  }

  function onClick(event) {
    if (event.timeStamp - lastPointerUp < 1000) return;
    onActivate(event);
  }

  function onActivate(event) {
    if (still) return;
    var target = event.target.closest ? event.target.closest('[data-action]') : null;
    if (target && ACTIONS[target.dataset.action]) {
      ACTIONS[target.dataset.action]();
      event.preventDefault();
      return;
    }
    // On the picture: what the message offers, or the controls.
    var s = state();
    if (s === 'waiting') start();
    else if (s === 'ended') ACTIONS.again();
    else if (message.querySelector('[data-action="resume"]')) resumeAudio();
    else showControls();
  }

  function onKey(event) {
    if (still) return;
    var s = state();
    if (event.key === 'Escape') {
      end();
      event.preventDefault();
    } else if (event.key === 'f' || event.key === 'F') {
      toggleFullScreen();
      event.preventDefault();
    } else if (event.key === 'Enter' || event.key === ' ') {
      if (s === 'waiting') start();
      else if (s === 'ended') ACTIONS.again();
      else if (message.querySelector('[data-action="resume"]')) resumeAudio();
      event.preventDefault();
    }
  }

  // --- Loading -------------------------------------------------------------

  function hasWebGL() {
    var probe = document.createElement('canvas');
    try {
      return !!(probe.getContext('webgl') || probe.getContext('experimental-webgl'));
    } catch (e) {
      return false;
    }
  }

  var load = stats.load;
  load.total = 0;
  load.received = 0;

  function showProgress() {
    if (load.received > 0 && load.firstProgressMs === undefined) load.firstProgressMs = performance.now();
    if (load.total > 0) {
      progress.value = Math.min(load.received / load.total, 1);
      progressText.textContent = 'Loading ' + (load.received / 1e6).toFixed(1) + ' of ' + (load.total / 1e6).toFixed(1) + ' MB';
    }
  }

  // The body of `response` as a stream that counts its bytes as they come
  // (after any decompression, as the manifest counts them).
  function counted(response) {
    var reader = response.body.getReader();
    return new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (chunk) {
          if (chunk.done) {
            controller.close();
            return;
          }
          load.received += chunk.value.byteLength;
          showProgress();
          controller.enqueue(chunk.value);
        });
      },
      cancel: function (reason) {
        return reader.cancel(reason);
      }
    });
  }

  function fetchCounted(url) {
    return fetch(url).then(function (response) {
      if (!response.ok) return null;
      return new Response(counted(response), { headers: response.headers });
    });
  }

  function required(url) {
    return function (response) {
      if (!response) throw new Error('Unable to load ' + url);
      return response;
    };
  }

  // The manifest: { files: [[path, bytes], ...], program: [[path, bytes], ...] }.
  function fetchManifest() {
    return fetch('data/manifest.json').then(function (response) {
      if (!response.ok) throw new Error('Unable to load data/manifest.json: ' + response.status);
      return response.json();
    });
  }

  // Every file the manifest lists, as [path, bytes]; a file the server does
  // not have is left out, so that the program reports it as natively.
  function fetchData(manifest) {
    return Promise.all(manifest.files.map(function (file) {
      return fetchCounted('data/' + file[0]).then(function (response) {
        return response ? response.arrayBuffer().then(function (bytes) { return [file[0], bytes]; }) : null;
      });
    })).then(function (files) {
      return files.filter(function (file) { return file !== null; });
    });
  }

  // The program's module, compiled while it streams in.
  function compileProgram() {
    return fetchCounted('demo.wasm').then(required('demo.wasm')).then(function (response) {
      var wasm = new Response(response.body, { headers: { 'Content-Type': 'application/wasm' } });
      return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(wasm)
        : wasm.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    });
  }

  function startProgram(script, module, data) {
    var args = [];
    if (at !== null) args = ['--at', at];
    else if (bands !== null) args = ['--bands', bands];
    var Module = {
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
      instantiateWasm: function (imports, receive) {
        module.then(function (compiled) {
          return WebAssembly.instantiate(compiled, imports).then(function (instance) {
            receive(instance, compiled);
          });
        }).catch(function (error) {
          page.fail('Unable to start the demo: ' + error.message);
        });
        return {};
      },
      // main() waits for the data, which may still be arriving.
      preRun: [function () {
        Module.addRunDependency('data');
        data.then(function (files) {
          files.forEach(function (file) {
            var path = '/data/' + file[0];
            Module.FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
            Module.FS.writeFile(path, new Uint8Array(file[1]));
          });
          Module.removeRunDependency('data');
        }, function (error) {
          page.fail(error.message);
        });
      }]
    };
    window.Module = Module;
    var element = document.createElement('script');
    element.textContent = script;
    body.appendChild(element);
  }

  var stage = document.getElementById('stage');
  stage.addEventListener('pointerup', onPointerUp);
  stage.addEventListener('click', onClick);
  window.addEventListener('keydown', onKey);
  window.addEventListener('pointermove', function (event) {
    if (event.pointerType === 'mouse') showControls();
  });
  document.addEventListener('visibilitychange', onVisibility);
  window.addEventListener('error', function (event) {
    page.fail(String(event.message || event.error));
  });

  // The poster first, so that a slow link shows it soon (but not waiting for
  // it long); then everything at once: the program's two files, the
  // manifest, then the data.
  function posterShown() {
    var poster = document.getElementById('poster');
    if (poster.complete) return Promise.resolve();
    return new Promise(function (resolve) {
      poster.addEventListener('load', resolve);
      poster.addEventListener('error', resolve);
      setTimeout(resolve, POSTER_WAIT_MS);
    });
  }

  function loadAndStart() {
    var script = fetchCounted('demo.js').then(required('demo.js')).then(function (response) { return response.text(); });
    var module = compileProgram();
    var manifest = fetchManifest();
    manifest.then(function (list) {
      list.files.concat(list.program).forEach(function (file) { load.total += file[1]; });
      showProgress();
    }, function () {});
    var data = manifest.then(fetchData);
    module.catch(function () {});
    data.catch(function () {});
    script.then(function (text) {
      startProgram(text, module, data);
    }).catch(function (error) {
      page.fail(error.message);
    });
    Promise.all([module, manifest]).catch(function (error) {
      page.fail(error.message);
    });
  }

  // Once the page has been drawn (making a WebGL context may take the
  // browser a while, and the page should show itself first), WebGL is
  // checked before anything large is fetched.
  function afterFirstPaint() {
    return new Promise(function (resolve) {
      requestAnimationFrame(function () {
        setTimeout(resolve, 0);
      });
    });
  }

  afterFirstPaint().then(function () {
    if (!hasWebGL()) {
      page.fail('This browser has no WebGL');
      return;
    }
    posterShown().then(loadAndStart);
  });
})();
