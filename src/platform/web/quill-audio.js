// QuillAudio: PCM streams played off the main thread by an AudioWorklet (quill-worklet.js), fed
// with blocks that the page posts to it. No SharedArrayBuffer, so any static server will do.
//
//   QuillAudio.unlock()                 on every input event until the context runs
//   s = QuillAudio.open(rate, channels, fill)
//                                       fill(frames) returns an Int16Array of frames x channels
//   s.start(); s.heard(); s.close();    QuillAudio.close() ends all and the context
// The page calls QuillAudio.pump() often (each frame and from a timer); a stream whose queue has
// fallen below aheadSeconds - refillSeconds is topped up to about aheadSeconds, so each post
// carries refillSeconds or more of sound. QuillAudio.analysers = true (before open) puts an
// AnalyserNode behind each stream, for reading what it plays.
(function (global) {
  'use strict';
  var A = {
    context: null,
    error: '',
    aheadSeconds: 0.25,
    refillSeconds: 0.08,
    analysers: false,
    workletUrl: 'quill-worklet.js',
    streams: [],
    moduleReady: null,
    createdNodes: 0
  };

  function makeContext() {
    var Context = global.AudioContext || global.webkitAudioContext;
    if (!Context) throw new Error('this browser has no Web Audio');
    A.context = new Context({sampleRate: 44100, latencyHint: 'playback'});
    if (!A.context.audioWorklet) throw new Error('this browser has no AudioWorklet');
    A.moduleReady = A.context.audioWorklet.addModule(A.workletUrl).then(function () {
      A.streams.forEach(makeNode);
    }, function (e) {
      A.error = 'the audio worklet did not load: ' + (e && e.message || e);
    });
  }

  // Creates the context at the first call (it must come from an input event) and resumes it until
  // the browser lets it run.
  A.unlock = function () {
    try {
      if (!A.context) makeContext();
      if (A.context.state !== 'running' && A.context.state !== 'closed') A.context.resume();
    } catch (e) {
      A.error = 'no audio output in this browser: ' + e.message;
    }
  };

  A.running = function () { return !!A.context && A.context.state === 'running'; };

  function makeNode(st) {
    if (st.node || st.closed || !A.context) return;
    st.node = new AudioWorkletNode(A.context, 'quill-stream', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [st.channels],
      processorOptions: {channels: st.channels, capacityFrames: 65536}
    });
    ++A.createdNodes;
    st.node.port.onmessage = function (e) {
      st.played = e.data.played;
      st.underruns = e.data.underruns;
      st.reportTime = e.data.time;
    };
    if (A.analysers) {
      st.analyser = A.context.createAnalyser();
      st.analyser.fftSize = 2048;
      st.node.connect(st.analyser);
      st.analyser.connect(A.context.destination);
    } else {
      st.node.connect(A.context.destination);
    }
    st.pending.forEach(function (block) { st.node.port.postMessage({samples: block}, [block.buffer]); });
    st.pending = [];
  }

  // A stream of rate Hz and 1 or 2 channels; null (A.error says why) when there is no audio.
  A.open = function (rate, channels, fill) {
    if (!A.context) {
      if (!A.error) A.error = 'no audio output in this browser';
      return null;
    }
    var st = {rate: rate, channels: channels, fill: fill, started: false, closed: false, node: null,
              analyser: null, pending: [], sent: 0, played: 0, reportTime: 0, underruns: 0, heardLast: 0};
    st.start = function () { st.started = true; A.pump(); };
    st.close = function () {
      if (st.closed) return;
      st.closed = true;
      if (st.node) {
        st.node.port.postMessage({close: true});
        st.node.disconnect();
        if (st.analyser) st.analyser.disconnect();
      }
      var i = A.streams.indexOf(st);
      if (i >= 0) A.streams.splice(i, 1);
    };
    // Frames the listener has heard: what the worklet played, plus the time since its report, less
    // the output's latency; never more than was sent and never back.
    st.heard = function () {
      var c = A.context;
      if (!c) return st.heardLast;
      var h = st.played + Math.max(0, c.currentTime - st.reportTime) * st.rate -
              (c.outputLatency || c.baseLatency || 0) * st.rate;
      h = Math.floor(Math.min(h, st.sent));
      if (h > st.heardLast) st.heardLast = h;
      return st.heardLast;
    };
    A.streams.push(st);
    if (A.context.audioWorklet && A.moduleReady) A.moduleReady.then(function () { makeNode(st); });
    return st;
  };

  // Frames the worklet still holds: what was sent less what it played, reckoned on from its last
  // report by the audio clock. (What the listener has heard lags that by the output's latency,
  // 70 ms and more in Chromium: a queue measured by it runs dry while it seems full.)
  function ringQueued(st) {
    var played = st.played;
    if (st.reportTime > 0) played += Math.max(0, A.context.currentTime - st.reportTime) * st.rate;
    return Math.max(0, st.sent - played);
  }

  // Tops every started stream whose queue runs low up to aheadSeconds of queued sound, in whole
  // 128-frame blocks. A context that does not run takes nothing, so nothing is rendered ahead of it.
  A.pump = function () {
    if (!A.context || A.context.state === 'closed') return;
    for (var i = 0; i < A.streams.length; ++i) {
      var st = A.streams[i];
      if (!st.started || st.closed) continue;
      var queued = ringQueued(st);
      if (st.sent > 0 && queued > (A.aheadSeconds - A.refillSeconds) * st.rate) continue;
      var want = Math.floor((A.aheadSeconds * st.rate - queued) / 128) * 128;
      if (A.context.state !== 'running' && st.sent > 0) want = 0;
      if (want <= 0) continue;
      var block = st.fill(want);
      if (!block) continue;
      st.sent += want;
      if (st.node) st.node.port.postMessage({samples: block}, [block.buffer]);
      else st.pending.push(block);
    }
  };

  A.close = function () {
    A.streams.slice().forEach(function (st) { st.close(); });
    if (A.context && A.context.state !== 'closed') A.context.close();
    A.context = null;
    A.moduleReady = null;
  };

  global.QuillAudio = A;
})(typeof window !== 'undefined' ? window : this);
