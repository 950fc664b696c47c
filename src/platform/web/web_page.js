// The page side of the browser platform: the start prompt, the canvas, DOM input into the
// program's queue, the Web Audio graph, the message box, and the hooks a browser test drives.
//
// Input is queued as [kind, a, b] and taken by the program when its display pumps; the kinds and
// the key numbers are those of web_platform.cpp and platform::Key.

var Module = typeof Module !== 'undefined' ? Module : {};
Module.noInitialRun = true;

(function () {
  'use strict';
  var KeyDown = 0, KeyUp = 1, Move = 2, LeftDown = 3, LeftUp = 4, Wheel = 5, Activate = 6;
  var keyNumbers = {
    Escape: 0, F1: 1, F2: 2, F3: 3, F4: 4, F5: 5, F6: 6, F7: 7, F8: 8, F9: 9, F10: 10, F11: 11, F12: 12,
    ArrowUp: 13, ArrowDown: 14, PageUp: 15, PageDown: 16, Home: 17, End: 18
  };

  var q = Module.quill = {
    test: /[?&]test(&|=|$)/.test(location.search),
    events: [],
    running: false,
    ready: false,
    startWanted: false,
    ended: false,
    canvas: null,   // what shows
    screen: null,   // its context
    picture: null,  // the frame at the program's size
    context: null,  // its context
    width: 800,
    height: 600,
    audio: null,
    audioError: '',
    streams: [],
    // Test holds: the program waits before taking frame pauseAt's input, or once it has opened
    // pauseStreams audio streams.
    pauseAt: 0,
    pauseStreams: Infinity,
    heldAt: -1,
    release: null,
    onHeld: null,
    wheelCarry: 0
  };

  function push(kind, a, b) {
    if (q.running) q.events.push([kind, a || 0, b || 0]);
  }

  // ---- start -------------------------------------------------------------------------------------

  function startAudio() {
    if (q.audio) return;
    try {
      var Context = window.AudioContext || window.webkitAudioContext;
      q.audio = new Context({sampleRate: 44100});
      if (q.audio.state === 'suspended') q.audio.resume();
    } catch (e) {
      q.audio = null;
      q.audioError = 'no audio output in this browser: ' + e.message;
    }
  }

  function start() {
    if (q.running || q.ended) return;
    q.running = true;
    var prompt = document.getElementById('prompt');
    if (prompt) prompt.style.display = 'none';
    Module.callMain([]);
  }

  // The click or key that starts the magazine is the gesture that lets the page play sound.
  function onStartGesture(e) {
    if (q.running || q.ended) return;
    e.preventDefault();
    startAudio();
    q.startWanted = true;
    if (q.ready) start();
  }

  Module.onRuntimeInitialized = function () {
    q.ready = true;
    if (q.startWanted) start();
  };

  // ---- canvas ------------------------------------------------------------------------------------

  // The picture is shown sharp at any size, as on the desktop: the canvas holds it at the smallest
  // whole factor that reaches the window's size in device pixels, by nearest neighbour, and the
  // browser filters that down to the window, aspect kept, centred on whole device pixels.
  function fit() {
    if (!q.canvas) return;
    var ratio = window.devicePixelRatio || 1;
    var scale = Math.min(window.innerWidth / q.width, window.innerHeight / q.height) * ratio;
    var factor = Math.max(1, Math.ceil(scale - 1e-9));
    var w = Math.max(1, Math.round(q.width * scale)), h = Math.max(1, Math.round(q.height * scale));
    if (q.canvas.width !== q.width * factor) {
      q.canvas.width = q.width * factor;
      q.canvas.height = q.height * factor;
    }
    q.canvas.style.width = w / ratio + 'px';
    q.canvas.style.height = h / ratio + 'px';
    q.canvas.style.left = Math.floor((window.innerWidth * ratio - w) / 2) / ratio + 'px';
    q.canvas.style.top = Math.floor((window.innerHeight * ratio - h) / 2) / ratio + 'px';
    q.canvas.style.imageRendering = w === q.canvas.width ? 'pixelated' : 'auto';
    showPicture();
  }

  // The picture at the canvas's whole factor (a resized canvas forgets its smoothing setting).
  function showPicture() {
    if (!q.screen) return;
    q.screen.imageSmoothingEnabled = false;
    q.screen.drawImage(q.picture, 0, 0, q.canvas.width, q.canvas.height);
  }

  q.openCanvas = function (title, width, height) {
    document.title = title;
    q.width = width;
    q.height = height;
    // The program's frames land in a picture of their own size, which the test hooks read.
    q.picture = document.createElement('canvas');
    q.picture.width = width;
    q.picture.height = height;
    q.context = q.picture.getContext('2d', {willReadFrequently: q.test});
    q.image = q.context.createImageData(width, height);
    q.canvas = document.getElementById('screen');
    q.screen = q.canvas.getContext('2d', {alpha: false});
    q.canvas.style.display = 'block';
    fit();
    // The click that started the program has just given the page the focus.
    q.events.push([Activate, 1, 0]);
  };

  q.showFrame = function (rgba, width, height) {
    q.image.data.set(rgba);
    q.context.putImageData(q.image, 0, 0);
    showPicture();
  };

  q.closeCanvas = function () {
    q.running = false;
    q.ended = true;
    var end = document.getElementById('ended');
    if (end) end.style.display = 'block';
    if (q.canvas) q.canvas.style.cursor = 'default';
    if (q.onHeld) q.onHeld(-1);
  };

  q.hideCursor = function () {
    if (q.canvas) q.canvas.style.cursor = 'none';
    document.body.style.cursor = 'none';
  };

  // ---- input -------------------------------------------------------------------------------------

  function pictureX(clientX) {
    var r = q.canvas.getBoundingClientRect();
    var x = Math.floor((clientX - r.left) * q.width / r.width);
    return Math.max(0, Math.min(q.width - 1, x));
  }

  function pictureY(clientY) {
    var r = q.canvas.getBoundingClientRect();
    var y = Math.floor((clientY - r.top) * q.height / r.height);
    return Math.max(0, Math.min(q.height - 1, y));
  }

  function keyNumber(e) {
    if (e.code in keyNumbers) return keyNumbers[e.code];
    if (e.key in keyNumbers) return keyNumbers[e.key];
    return -1;
  }

  window.addEventListener('keydown', function (e) {
    if (!q.running) {
      onStartGesture(e);
      return;
    }
    var k = keyNumber(e);
    if (k < 0) return;
    e.preventDefault(); // F5 would reload, F1 open help, the arrows scroll the page
    if (!e.repeat) push(KeyDown, k);
  });

  window.addEventListener('keyup', function (e) {
    var k = keyNumber(e);
    if (k < 0 || !q.running) return;
    e.preventDefault();
    push(KeyUp, k);
  });

  window.addEventListener('click', function (e) {
    if (!q.running && e.button === 0) onStartGesture(e);
  });

  window.addEventListener('mousemove', function (e) {
    if (q.running && q.canvas) push(Move, pictureX(e.clientX), pictureY(e.clientY));
  });

  window.addEventListener('mousedown', function (e) {
    if (!q.running || e.button !== 0) return;
    e.preventDefault();
    push(Move, pictureX(e.clientX), pictureY(e.clientY));
    push(LeftDown);
  });

  window.addEventListener('mouseup', function (e) {
    if (!q.running || e.button !== 0) return;
    push(Move, pictureX(e.clientX), pictureY(e.clientY));
    push(LeftUp);
  });

  // One step per notch: 100 pixels, three lines or a page of wheel movement; up is away from the user.
  window.addEventListener('wheel', function (e) {
    if (!q.running) return;
    e.preventDefault();
    var per = e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 1 : 100;
    q.wheelCarry += e.deltaY / per;
    while (q.wheelCarry >= 1) {
      push(Wheel, -1);
      q.wheelCarry -= 1;
    }
    while (q.wheelCarry <= -1) {
      push(Wheel, 1);
      q.wheelCarry += 1;
    }
  }, {passive: false});

  window.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  window.addEventListener('resize', fit);

  // Losing the focus lets go of the keys and the button, as the desktop's window system does.
  window.addEventListener('blur', function () { push(Activate, 0); });
  window.addEventListener('focus', function () { push(Activate, 1); });
  document.addEventListener('visibilitychange', function () { push(Activate, document.hidden ? 0 : 1); });

  // ---- audio -------------------------------------------------------------------------------------

  function streamOf(id) {
    for (var i = 0; i < q.streams.length; ++i)
      if (q.streams[i].id === id && q.streams[i].open) return q.streams[i];
    return null;
  }

  // Returns the node's buffer in frames, or 0 when no stream can be opened (audioError says why).
  q.audioOpen = function (id, rate, channels, bufferFrames) {
    if (!q.audio) {
      if (!q.audioError) q.audioError = 'no audio output in this browser';
      return 0;
    }
    var size = 256;
    while (size < bufferFrames && size < 16384) size *= 2;
    var st = {id: id, index: q.streams.length, rate: rate, channels: channels, open: true,
              openedAtFrame: Module._quillFramesShown(), frames: 0, peak: 0};
    try {
      st.node = q.audio.createScriptProcessor(size, 0, channels);
      st.analyser = q.audio.createAnalyser();
      st.analyser.fftSize = 2048;
    } catch (e) {
      q.audioError = 'the audio graph refused a stream: ' + e.message;
      return 0;
    }
    st.node.onaudioprocess = function (ev) {
      if (!st.open) return;
      var out = ev.outputBuffer;
      var frames = out.length;
      var at = Module._quillAudioFill(id, frames) >> 1;
      var samples = HEAP16;
      for (var c = 0; c < channels; ++c) {
        var data = out.getChannelData(c);
        for (var i = 0; i < frames; ++i) data[i] = samples[at + i * channels + c] / 32768;
      }
      st.frames += frames;
    };
    st.node.connect(st.analyser);
    st.analyser.connect(q.audio.destination);
    q.streams.push(st);
    return size;
  };

  q.audioStart = function (id) {
    if (q.audio && q.audio.state === 'suspended') q.audio.resume();
  };

  q.audioClose = function (id) {
    var st = streamOf(id);
    if (!st) return;
    st.open = false;
    st.node.onaudioprocess = null;
    st.node.disconnect();
    st.analyser.disconnect();
  };

  // ---- message box -------------------------------------------------------------------------------

  q.messageBox = function (caption, text) {
    return new Promise(function (resolve) {
      var box = document.getElementById('message');
      if (!box) {
        resolve();
        return;
      }
      box.querySelector('.caption').textContent = caption;
      box.querySelector('.text').textContent = text;
      box.style.display = 'block';
      var button = box.querySelector('button');
      button.onclick = function () {
        box.style.display = 'none';
        resolve();
      };
      button.focus();
    });
  };

  // ---- test hooks --------------------------------------------------------------------------------

  q.holds = function (frame, streams) { return frame >= q.pauseAt || streams >= q.pauseStreams; };

  q.hold = function (frame) {
    return new Promise(function (resolve) {
      q.heldAt = frame;
      q.release = resolve;
      if (q.onHeld) q.onHeld(frame);
    });
  };

  function runUntil(frame, streams) {
    return new Promise(function (resolve) {
      if (q.ended) {
        resolve(-1);
        return;
      }
      if (q.release && streams === Infinity && q.heldAt >= frame) {
        resolve(q.heldAt); // already held there (or beyond: the caller sees where)
        return;
      }
      q.pauseAt = frame;
      q.pauseStreams = streams;
      q.onHeld = function (at) {
        q.onHeld = null;
        resolve(at);
      };
      var go = q.release;
      q.release = null;
      q.heldAt = -1;
      if (go) go();
    });
  }

  // 64-bit FNV-1a over the canvas's pixels as little-endian 0x00RRGGBB words, in hex.
  function canvasHash() {
    var d = q.context.getImageData(0, 0, q.width, q.height).data;
    var hi = 0xCBF29CE4, lo = 0x84222325;
    function step(b) {
      lo = (lo ^ b) >>> 0;
      var t = lo * 0x1B3;
      var nlo = t >>> 0;
      hi = (hi * 0x1B3 + Math.floor(t / 4294967296) + ((lo << 8) >>> 0)) >>> 0;
      lo = nlo;
    }
    for (var i = 0; i < d.length; i += 4) {
      step(d[i + 2]);
      step(d[i + 1]);
      step(d[i]);
      step(0);
    }
    return ('0000000' + hi.toString(16)).slice(-8) + ('0000000' + lo.toString(16)).slice(-8);
  }

  if (q.test) {
    window.quillTest = {
      // Runs until the program is about to take frame n's input (n frames shown) and holds it there.
      runTo: function (n) { return runUntil(n, Infinity); },
      // Runs until the program has opened n audio streams, then holds it before its next frame.
      runToStreams: function (n) { return runUntil(Infinity, n); },
      // Lets the program run on without holds; resolves when it has ended.
      runFree: function () { return runUntil(Infinity, Infinity); },
      heldAt: function () { return q.heldAt; },
      keyState: function (name) { return Module._quillKeyState(keyNumbers[name]); },
      ended: function () { return q.ended; },
      frameHash: canvasHash,
      pixel: function (x, y) {
        var d = q.context.getImageData(x, y, 1, 1).data;
        return (d[0] << 16) | (d[1] << 8) | d[2];
      },
      canvasBox: function () {
        var r = q.canvas.getBoundingClientRect();
        return {left: r.left, top: r.top, width: r.width, height: r.height,
                backingWidth: q.canvas.width, backingHeight: q.canvas.height,
                rendering: getComputedStyle(q.canvas).imageRendering};
      },
      // Shows, while the program is held, alternating white and black columns over the top half
      // and alternating rows over the bottom half: what the screen makes of single pixels.
      showStripes: function () {
        var rgba = new Uint8ClampedArray(q.width * q.height * 4);
        for (var y = 0; y < q.height; ++y)
          for (var x = 0; x < q.width; ++x) {
            var i = (y * q.width + x) * 4, white = (y < q.height / 2 ? x : y) % 2 === 0;
            rgba[i] = rgba[i + 1] = rgba[i + 2] = white ? 255 : 0;
            rgba[i + 3] = 255;
          }
        q.showFrame(rgba);
      },
      audioState: function () { return q.audio ? q.audio.state : 'none'; },
      streams: function () {
        return q.streams.map(function (st) {
          return {index: st.index, rate: st.rate, channels: st.channels, open: st.open,
                  openedAtFrame: st.openedAtFrame, frames: st.frames};
        });
      },
      // The loudest sample the stream's analyser holds now (0 .. 1): what the graph plays.
      level: function (index) {
        var st = q.streams[index];
        if (!st) return 0;
        var data = new Float32Array(st.analyser.fftSize);
        st.analyser.getFloatTimeDomainData(data);
        var peak = 0;
        for (var i = 0; i < data.length; ++i) peak = Math.max(peak, Math.abs(data[i]));
        return peak;
      }
    };
  }
})();
