// The test flavour's hooks (never in the shipped page): on a page opened with "?test" the program
// runs on a virtual clock and holds at the frames a browser test asks for; with "?test=real" it runs
// on the real clock as a reader's does. Either way window.quillTest reads what the program showed
// and played.
(function () {
  'use strict';
  var q = Module.quill;
  var real = /[?&]test=real(&|$)/.test(location.search);
  q.test = !real && /[?&]test(&|=|$)/.test(location.search);
  if (!q.test && !real) return;
  if (window.QuillAudio) QuillAudio.analysers = true; // level() reads them
  var keyNumbers = {End: 18, Escape: 0, ArrowDown: 14, ArrowUp: 13};
  var opened = []; // every stream in opening order
  var open = q.audioOpen;
  q.audioOpen = function (id, rate, channels) {
    var got = open(id, rate, channels);
    if (got > 0) {
      var st = q.streams[id];
      st.index = opened.length;
      opened.push(st);
    }
    return got;
  };
  // Test holds: the program waits before taking frame pauseAt's input, or once it has opened
  // pauseStreams audio streams.
  q.pauseAt = 0;
  q.pauseStreams = Infinity;
  q.heldAt = -1;
  q.release = null;
  q.onHeld = null;
  q.holds = function (frame, streams) { return frame >= q.pauseAt || streams >= q.pauseStreams; };
  q.hold = function (frame) {
    return new Promise(function (resolve) {
      q.heldAt = frame;
      q.release = resolve;
      if (q.onHeld) q.onHeld(frame);
    });
  };
  q.onEnded = function () { if (q.onHeld) q.onHeld(-1); };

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

  // 64-bit FNV-1a over the picture's pixels as little-endian 0x00RRGGBB words, in hex.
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
      var d = q.image.data;
      for (var y = 0; y < q.height; ++y)
        for (var x = 0; x < q.width; ++x) {
          var i = (y * q.width + x) * 4, white = (y < q.height / 2 ? x : y) % 2 === 0;
          d[i] = d[i + 1] = d[i + 2] = white ? 255 : 0;
          d[i + 3] = 255;
        }
      q.context.putImageData(q.image, 0, 0);
      if (q.factor > 1) q.screen.drawImage(q.picture, 0, 0, q.canvas.width, q.canvas.height);
    },
    // One number per picture row y0 .. y1 - 1 over columns x0 .. x1 - 1: rows that show the same
    // pixels give the same number.
    rowPrints: function (x0, x1, y0, y1) {
      var d = q.context.getImageData(x0, y0, x1 - x0, y1 - y0).data, out = [];
      for (var y = 0; y < y1 - y0; ++y) {
        var h = 0;
        for (var i = y * (x1 - x0) * 4, e = i + (x1 - x0) * 4; i < e; i += 4)
          h = (Math.imul(h, 31) + ((d[i] << 16) | (d[i + 1] << 8) | d[i + 2])) | 0;
        out.push(h);
      }
      return out;
    },
    framesShown: function () { return Module._quillFramesShown(); },
    rowsUploaded: function () { return q.rowsUploaded; },
    // Whether the canvas holds the program's last shown frame, pixel for pixel.
    showsFrame: function () {
      var d = q.context.getImageData(0, 0, q.width, q.height).data;
      var frame = HEAPU8.subarray(q.rows, q.rows + d.length);
      for (var i = 0; i < d.length; ++i)
        if (d[i] !== frame[i]) return false;
      return true;
    },
    audioState: function () { return QuillAudio.context ? QuillAudio.context.state : 'none'; },
    streams: function () {
      return opened.map(function (st) {
        return {index: st.index, rate: st.rate, channels: st.channels, open: !st.closed,
                openedAtFrame: st.openedAtFrame, frames: st.played, underruns: st.underruns};
      });
    },
    // The loudest sample the stream's analyser holds now (0 .. 1): what the graph plays.
    level: function (index) {
      var st = opened[index];
      if (!st || !st.analyser) return 0;
      var data = new Float32Array(st.analyser.fftSize);
      st.analyser.getFloatTimeDomainData(data);
      var peak = 0;
      for (var i = 0; i < data.length; ++i) peak = Math.max(peak, Math.abs(data[i]));
      return peak;
    }
  };
})();
