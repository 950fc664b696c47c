// The audio thread's side of a QuillAudio stream: a ring of 16-bit samples filled by blocks that
// the page posts, played 128 frames at a time. Works from any static server: no shared memory.
'use strict';

class QuillStream extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions || {};
    this.channels = o.channels || 1;
    this.capacity = o.capacityFrames || 65536; // frames; the page keeps far less queued
    this.ring = new Int16Array(this.capacity * this.channels);
    this.read = 0;
    this.count = 0;
    this.played = 0;    // frames taken from the ring
    this.underruns = 0; // blocks that found the ring short once data had come
    this.started = false;
    this.open = true;
    this.blocks = 0;
    this.port.onmessage = (e) => {
      const d = e.data;
      if (d.samples) this.take(d.samples);
      else if (d.close) this.open = false;
    };
  }

  take(samples) {
    const ch = this.channels;
    const frames = Math.min(samples.length / ch, this.capacity - this.count);
    let at = ((this.read + this.count) % this.capacity) * ch;
    const end = this.ring.length;
    for (let i = 0; i < frames * ch; ++i) {
      this.ring[at] = samples[i];
      if (++at === end) at = 0;
    }
    this.count += frames;
    this.started = true;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const n = out[0].length;
    const ch = this.channels;
    const have = Math.min(n, this.count);
    for (let c = 0; c < out.length; ++c) {
      const data = out[c];
      const source = Math.min(c, ch - 1);
      let at = this.read * ch + source;
      for (let i = 0; i < have; ++i) {
        data[i] = this.ring[at] / 32768;
        at += ch;
        if (at >= this.ring.length) at -= this.ring.length;
      }
      data.fill(0, have);
    }
    this.read = (this.read + have) % this.capacity;
    this.count -= have;
    this.played += have;
    if (have < n && this.started && this.open) ++this.underruns;
    // About every 46 ms: how far playing has come, from which the page reckons what the listener
    // has heard (and so its top-ups) by the audio clock until the next report.
    if (++this.blocks % 16 === 0 || !this.open)
      this.port.postMessage({played: this.played, queued: this.count, underruns: this.underruns, time: currentTime});
    return this.open;
  }
}

registerProcessor('quill-stream', QuillStream);
