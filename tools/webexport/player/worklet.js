// The audio worklet of the site's tune player: the module above, built into this file, renders the
// tune the page asks for, 128 frames a call. Messages: {play: bytes, kind, song}, {stop: true};
// answers {state: 'ready' | 'playing' | 'stopped' | 'ended' | 'refused'}.
const Frames = 128;

class QuillmereTunes extends AudioWorkletProcessor {
  constructor() {
    super();
    this.player = null;
    this.playing = false;
    this.pending = null;
    QuillmereTunePlayer().then((player) => {
      this.player = player;
      this.left = player._malloc(Frames * 4);
      this.right = player._malloc(Frames * 4);
      this.port.postMessage({ state: 'ready' });
      if (this.pending) this.command(this.pending);
    });
    this.port.onmessage = (e) => this.command(e.data);
  }

  command(c) {
    if (!this.player) {
      this.pending = c;
      return;
    }
    if (c.play) {
      const bytes = new Uint8Array(c.play);
      const at = this.player._tuneBuffer(bytes.length);
      this.player.HEAPU8.set(bytes, at);
      this.playing = this.player._tuneLoad(c.kind, c.song) === 1;
      this.port.postMessage({ state: this.playing ? 'playing' : 'refused' });
    } else if (c.stop) {
      this.player._tuneStop();
      this.playing = false;
      this.port.postMessage({ state: 'stopped' });
    }
  }

  process(inputs, outputs) {
    const out = outputs[0];
    if (!this.playing || !out.length) return true;
    const frames = Math.min(Frames, out[0].length);
    const got = this.player._tuneRender(this.left, this.right, frames);
    const heap = this.player.HEAPF32;
    out[0].set(heap.subarray(this.left >> 2, (this.left >> 2) + got));
    if (out.length > 1) out[1].set(heap.subarray(this.right >> 2, (this.right >> 2) + got));
    if (got < frames) {
      this.playing = false;
      this.port.postMessage({ state: 'ended' });
    }
    return true;
  }
}

registerProcessor('quillmere-tunes', QuillmereTunes);
