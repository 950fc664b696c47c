// The page side of the browser platform: loading, the start prompt and the end screen, the canvas,
// DOM input (mouse, touch, keys) into the program's queue, the 60 Hz frame pace, audio through
// QuillAudio (quill-audio.js) and the message box.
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
  var FrameMs = 1000 / 60;
  var Audio = window.QuillAudio || null;

  var q = Module.quill = {
    test: false, // the test flavour's hooks switch it on under ?test
    events: [],
    running: false,
    ready: false,
    startWanted: false,
    ended: false,
    canvas: null,   // what shows
    screen: null,   // its context
    picture: null,  // the frame at the program's size (the canvas itself at a factor of 1)
    context: null,  // its context
    image: null,
    factor: 1,
    width: 800,
    height: 600,
    rows: null,     // the program's RGBA frame in its memory
    dirty: null,    // 1 for each row not yet shown
    nextFrameAt: 0,
    streams: {},
    audioError: '',
    wheelCarry: 0,
    touch: null,
    uploads: 0,     // frames handed to the canvas
    rowsUploaded: 0 // picture rows put into it
  };

  function push(kind, a, b) {
    if (q.running) q.events.push([kind, a || 0, b || 0]);
  }

  function byId(id) { return document.getElementById(id); }

  // ---- loading -----------------------------------------------------------------------------------

  function failLoading(text) {
    if (window.quillLoadFailed) window.quillLoadFailed(text);
  }

  // The module is fetched here so that the prompt can show how far it has come.
  Module.instantiateWasm = function (imports, receive) {
    var bar = byId('loading-bar'), label = byId('loading-text');
    var expected = window.quillWasmBytes || 0;
    function progress(got) {
      if (!expected) return;
      var part = Math.min(1, got / expected);
      if (bar) bar.value = part;
      if (label) label.textContent = 'Loading the magazine\u2026 ' + Math.floor(part * 100) + ' %';
    }
    fetch('index.wasm').then(function (response) {
      if (!response.ok) throw new Error('the server answered ' + response.status + ' for index.wasm');
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader(), parts = [], got = 0;
      function next() {
        return reader.read().then(function (r) {
          if (r.done) {
            var all = new Uint8Array(got), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all.buffer;
          }
          parts.push(r.value);
          got += r.value.length;
          progress(got);
          return next();
        });
      }
      return next();
    }).then(function (bytes) {
      return WebAssembly.instantiate(bytes, imports);
    }).then(function (result) {
      receive(result.instance, result.module);
    }).catch(function (e) {
      failLoading('The magazine\'s program could not be loaded: ' + (e && e.message || e) + '.');
    });
    return {};
  };

  Module.onRuntimeInitialized = function () {
    q.ready = true;
    var loading = byId('loading');
    if (loading) loading.style.display = 'none';
    if (q.startWanted) start();
  };

  Module.onAbort = function (what) { failLoading('The magazine stopped: ' + what); };

  // ---- start, end, restart -----------------------------------------------------------------------

  function unlockAudio() {
    if (Audio) Audio.unlock();
  }

  function start() {
    if (q.running) return;
    q.running = true;
    q.ended = false;
    q.events = [];
    q.nextFrameAt = 0;
    byId('prompt').style.display = 'none';
    byId('ended').style.display = 'none';
    Module.callMain([]);
  }

  // The click, tap or key that starts (or restarts) the magazine is also the gesture that lets the
  // page play sound.
  function onStartGesture(e) {
    if (q.running) return;
    if (e.target && e.target.classList && e.target.classList.contains('full')) return;
    if (e.type === 'keydown' && (e.repeat || e.key === 'F11' || e.ctrlKey || e.altKey || e.metaKey)) return;
    if (e.cancelable) e.preventDefault();
    unlockAudio();
    q.startWanted = true;
    if (q.ready) start();
  }

  function fullScreen(e) {
    e.stopPropagation();
    var stage = byId('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
  }
  byId('full-prompt').addEventListener('click', fullScreen);
  byId('full-ended').addEventListener('click', fullScreen);

  // ---- canvas ------------------------------------------------------------------------------------

  // The picture is shown sharp at any size, as on the desktop: the canvas holds it at the smallest
  // whole factor that reaches the window's size in device pixels, by nearest neighbour, and the
  // browser filters that down. Where that factor would give the canvas more than 1.5 times the
  // window's pixels (just above a whole factor), the factor below is taken and the browser enlarges.
  function fit() {
    if (!q.canvas) return;
    var ratio = window.devicePixelRatio || 1;
    var stage = byId('stage');
    var cw = stage.clientWidth || window.innerWidth, ch = stage.clientHeight || window.innerHeight;
    var scale = Math.min(cw / q.width, ch / q.height) * ratio;
    var up = Math.max(1, Math.ceil(scale - 1e-9));
    var factor = up * up <= 1.5 * scale * scale ? up : Math.max(1, Math.floor(scale + 1e-9));
    var w = Math.max(1, Math.round(q.width * scale)), h = Math.max(1, Math.round(q.height * scale));
    if (factor !== q.factor || !q.context) setFactor(factor);
    q.canvas.style.width = w / ratio + 'px';
    q.canvas.style.height = h / ratio + 'px';
    q.canvas.style.left = Math.floor((cw * ratio - w) / 2) / ratio + 'px';
    q.canvas.style.top = Math.floor((ch * ratio - h) / 2) / ratio + 'px';
    q.canvas.style.imageRendering = w === q.canvas.width ? 'pixelated' : 'auto';
  }

  function setFactor(factor) {
    q.factor = factor;
    q.canvas.width = q.width * factor;
    q.canvas.height = q.height * factor;
    // Desynchronized: the canvas's frames go to the display compositor directly instead of through
    // the page's own compositing each frame, which in a software-rendered tab costs as much again.
    q.screen = q.canvas.getContext('2d', {alpha: false, desynchronized: true, willReadFrequently: q.test});
    q.screen.imageSmoothingEnabled = false;
    if (factor === 1) {
      q.picture = q.canvas;
      q.context = q.screen;
    } else {
      q.picture = document.createElement('canvas');
      q.picture.width = q.width;
      q.picture.height = q.height;
      q.context = q.picture.getContext('2d', {alpha: false, willReadFrequently: q.test});
    }
    if (q.image) {
      q.context.putImageData(q.image, 0, 0);
      if (factor > 1) q.screen.drawImage(q.picture, 0, 0, q.canvas.width, q.canvas.height);
    }
  }

  q.openCanvas = function (title, width, height) {
    document.title = title;
    q.width = width;
    q.height = height;
    q.canvas = byId('screen');
    q.context = null;
    q.image = new ImageData(width, height);
    q.canvas.style.display = 'block';
    fit();
    // The click that started the program has just given the page the focus.
    q.events.push([Activate, 1, 0]);
  };

  // Hands the rows of the bands (count pairs [first, last) at address bands) of the program's RGBA
  // frame at address rgba to the canvas at once: the frames come at 60 Hz by the page's clock, and
  // waiting for an animation frame would make the page run its rendering steps each frame too.
  q.showRows = function (rgba, bands, count) {
    q.rows = rgba;
    if (!q.dirty || q.dirty.length !== q.height) q.dirty = new Uint8Array(q.height);
    for (var i = 0; i < count; ++i) {
      var first = HEAP32[(bands >> 2) + 2 * i], last = HEAP32[(bands >> 2) + 2 * i + 1];
      q.dirty.fill(1, Math.max(0, first), Math.min(q.height, last));
    }
    draw();
  };

  // Each run of changed rows on its own: the status line, the analyzer and a page's animated rule
  // are far apart, and the rows between them have not changed.
  function draw() {
    if (!q.context || !q.dirty) return;
    var row = q.width * 4, f = q.factor, d = q.dirty;
    for (var top = 0; top < q.height;) {
      if (!d[top]) {
        ++top;
        continue;
      }
      var bottom = top;
      while (bottom < q.height && d[bottom]) d[bottom++] = 0;
      q.image.data.set(HEAPU8.subarray(q.rows + top * row, q.rows + bottom * row), top * row);
      q.context.putImageData(q.image, 0, 0, 0, top, q.width, bottom - top);
      if (f > 1) q.screen.drawImage(q.picture, 0, top, q.width, bottom - top, 0, top * f, q.width * f, (bottom - top) * f);
      q.rowsUploaded += bottom - top;
      top = bottom;
    }
    ++q.uploads;
  }

  // The program's frames run on a 60 Hz clock of their own, whatever the display's refresh: each
  // frame waits for its time; a frame that is late goes on at once (yielding to the page), and a
  // pause of more than a quarter second (a hidden tab) starts the count again.
  q.pace = function () {
    var now = performance.now();
    if (!q.nextFrameAt || now - q.nextFrameAt > 250) q.nextFrameAt = now;
    q.nextFrameAt += FrameMs;
    feedAudio();
    var wait = q.nextFrameAt - now;
    return new Promise(function (resolve) { setTimeout(resolve, wait > 0 ? wait : 0); });
  };

  q.closeCanvas = function () {
    q.running = false;
    q.ended = true;
    q.events = [];
    if (Audio) Audio.close(); // a new context is made when the magazine starts again
    q.streams = {};
    if (q.canvas) q.canvas.style.display = 'none';
    document.body.style.cursor = 'default';
    byId('message').style.display = 'none';
    byId('ended').style.display = 'flex';
    if (q.onEnded) q.onEnded();
  };

  q.hideCursor = function () {
    document.body.style.cursor = 'none';
    byId('stage').style.cursor = 'none';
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

  // The keys the magazine takes from the browser: F1 and F2 (skins, tunes), F3 to F12 only while
  // a SID tune plays (the intro's tunes), and the paging keys. The rest (F11, F5, ...) stay the
  // browser's.
  function taken(k) {
    if (k >= 3 && k <= 12) {
      for (var id in q.streams)
        if (q.streams[id].channels === 1) return true;
      return false;
    }
    return true;
  }

  window.addEventListener('keydown', function (e) {
    unlockAudio();
    if (!q.running) {
      onStartGesture(e);
      return;
    }
    var k = keyNumber(e);
    if (k < 0 || !taken(k)) return;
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
    unlockAudio();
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
  function wheelSteps(amount) {
    q.wheelCarry += amount;
    while (q.wheelCarry >= 1) {
      push(Wheel, -1);
      q.wheelCarry -= 1;
    }
    while (q.wheelCarry <= -1) {
      push(Wheel, 1);
      q.wheelCarry += 1;
    }
  }

  window.addEventListener('wheel', function (e) {
    if (!q.running) return;
    e.preventDefault();
    var per = e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 1 : 100;
    wheelSteps(e.deltaY / per);
  }, {passive: false});

  // Touch: the finger is the pointer and the left button. A tap is a click (press and release in
  // one pump count as held for a frame); a touch on the scrollbar presses there and drags; a
  // vertical swipe elsewhere scrolls like the wheel, one line per 12 picture pixels of travel
  // (a wheel step is four lines).
  var TapSlop = 10, LinePixels = 12, WheelLines = 4;

  function onScrollbar(x, y) { return x >= 772 && y > 196 && y < 566; }

  function touchOf(list) {
    if (!q.touch) return null;
    for (var i = 0; i < list.length; ++i)
      if (list[i].identifier === q.touch.id) return list[i];
    return null;
  }

  window.addEventListener('touchstart', function (e) {
    unlockAudio();
    if (!q.running || !q.canvas) return;
    e.preventDefault(); // no mouse events made up from the touch, no page zoom or scroll
    if (q.touch) return;
    var t = e.changedTouches[0];
    var x = pictureX(t.clientX), y = pictureY(t.clientY);
    q.touch = {id: t.identifier, x0: t.clientX, y0: t.clientY, lastY: t.clientY, lines: 0,
               mode: onScrollbar(x, y) ? 'drag' : 'tap'};
    push(Move, x, y);
    if (q.touch.mode === 'drag') push(LeftDown);
  }, {passive: false});

  window.addEventListener('touchmove', function (e) {
    var t = touchOf(e.changedTouches);
    if (!t || !q.running) return;
    e.preventDefault();
    var m = q.touch;
    if (m.mode === 'tap' && Math.max(Math.abs(t.clientX - m.x0), Math.abs(t.clientY - m.y0)) > TapSlop) {
      m.mode = Math.abs(t.clientY - m.y0) >= Math.abs(t.clientX - m.x0) ? 'swipe' : 'none';
      m.lastY = m.y0; // the swipe counts from where the finger came down
    }
    if (m.mode === 'drag') {
      push(Move, pictureX(t.clientX), pictureY(t.clientY));
    } else if (m.mode === 'swipe') {
      var perPixel = q.height / q.canvas.getBoundingClientRect().height; // picture pixels per CSS px
      // A finger moving up pulls the page up: the view goes down the page, as the wheel towards
      // the reader does.
      m.lines += (m.lastY - t.clientY) * perPixel / LinePixels;
      while (m.lines >= WheelLines) {
        push(Wheel, -1);
        m.lines -= WheelLines;
      }
      while (m.lines <= -WheelLines) {
        push(Wheel, 1);
        m.lines += WheelLines;
      }
    }
    m.lastY = t.clientY;
  }, {passive: false});

  function touchEnd(e) {
    var t = touchOf(e.changedTouches);
    if (!q.running) {
      // The start and the end screen take a tap as a click; a click on the full-screen button is
      // its own.
      if (e.type === 'touchend' && !(e.target && e.target.classList && e.target.classList.contains('full')))
        onStartGesture(e);
      return;
    }
    if (!t) return;
    e.preventDefault();
    var m = q.touch;
    q.touch = null;
    if (m.mode === 'tap') {
      push(Move, pictureX(t.clientX), pictureY(t.clientY));
      push(LeftDown);
      push(LeftUp);
    } else if (m.mode === 'drag') {
      push(Move, pictureX(t.clientX), pictureY(t.clientY));
      push(LeftUp);
    } else if (m.mode === 'swipe' && Math.abs(m.lines) >= WheelLines / 2) {
      push(Wheel, m.lines > 0 ? -1 : 1); // the travel left over, to the nearest step
    }
  }
  window.addEventListener('touchend', touchEnd, {passive: false});
  window.addEventListener('touchcancel', touchEnd, {passive: false});

  window.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  // Losing the focus lets go of the keys and the button, as the desktop's window system does.
  window.addEventListener('blur', function () { push(Activate, 0); });
  window.addEventListener('focus', function () { push(Activate, 1); });
  document.addEventListener('visibilitychange', function () { push(Activate, document.hidden ? 0 : 1); });

  // ---- audio -------------------------------------------------------------------------------------

  var lastFeed = 0;
  function feedAudio() {
    lastFeed = performance.now();
    if (Audio) Audio.pump();
  }
  // The program's frames top the streams up; this covers its long waits (a message box, a frame
  // the page held up) well inside the 170 ms of sound still queued when a top-up is due.
  setInterval(function () {
    if (performance.now() - lastFeed > 30) feedAudio();
  }, 40);

  // Returns the frames queued ahead, or 0 when no stream can be opened (audioError says why).
  q.audioOpen = function (id, rate, channels) {
    if (!Audio) {
      q.audioError = 'the page\'s audio script (quill-audio.js) did not load';
      return 0;
    }
    var st = Audio.open(rate, channels, function (frames) {
      var at = Module._quillAudioFill(id, frames) >> 1;
      return at ? HEAP16.slice(at, at + frames * channels) : null;
    });
    if (!st) {
      q.audioError = Audio.error;
      return 0;
    }
    st.id = id;
    st.openedAtFrame = Module._quillFramesShown();
    q.streams[id] = st;
    return Math.ceil(Audio.aheadSeconds * rate);
  };

  q.audioStart = function (id) {
    var st = q.streams[id];
    if (st) st.start();
  };

  q.audioHeard = function (id) {
    var st = q.streams[id];
    return st ? st.heard() : 0;
  };

  q.audioClose = function (id) {
    var st = q.streams[id];
    if (!st) return;
    st.close();
    delete q.streams[id];
  };

  // ---- message box -------------------------------------------------------------------------------

  q.messageBox = function (caption, text) {
    return new Promise(function (resolve) {
      var box = byId('message');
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
})();
