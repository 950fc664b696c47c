// The browser edition's cost in headless Chromium (software rendering, as a plain tab gets): the CPU
// of every browser process (renderer, GPU, audio) over the intro, then over the idle viewer with its
// music playing, in the same page; then the floor, a page that only shows an 800x600 canvas laid
// out as the magazine's and updates the rows an idle viewer frame changes at 60 Hz. Repeated
// (QUILL_BENCH_REPS, default 3), interleaved; medians with the spread. Target: the viewer at most
// 40 % of the intro and under 20 % of a core.
//
// Usage: node web_cpu_bench.js WEB_DIR SERVE_PY
'use strict';
const fs = require('fs');
const {spawn, execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const [webDir, servePy] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const tick = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;
const reps = Math.max(1, Number(process.env.QUILL_BENCH_REPS) || 3);
const seconds = 8;

function kindOf(pid) {
  try {
    const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    const m = /--type=([a-z-]+)/.exec(cmd);
    const sub = /--utility-sub-type=([\w.]+)/.exec(cmd);
    return m ? (sub ? sub[1].split('.').pop() : m[1]) : 'browser';
  } catch (e) {
    return 'gone';
  }
}

// CPU seconds of every thread of a process and its descendants, keyed "process kind/thread name"
// (threads of one name summed).
function threadCpu(root) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const s = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(s.slice(s.lastIndexOf(')') + 2).split(' ')[1]));
    } catch (e) {
      // gone meanwhile
    }
  }
  const want = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of parents)
      if (!want.has(pid) && want.has(ppid)) {
        want.add(pid);
        grew = true;
      }
  }
  const out = {};
  for (const pid of want) {
    const kind = kindOf(pid);
    let tids = [];
    try {
      tids = fs.readdirSync(`/proc/${pid}/task`);
    } catch (e) {
      continue;
    }
    for (const tid of tids) {
      try {
        const s = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
        const key = `${kind}/${s.slice(s.indexOf('(') + 1, s.lastIndexOf(')'))}`;
        out[key] = (out[key] || 0) + (Number(f[11]) + Number(f[12])) / tick;
      } catch (e) {
        // gone meanwhile
      }
    }
  }
  return out;
}

// Percent of a core over the span: in all, by process kind and by thread.
async function span(pid) {
  const a = threadCpu(pid), t0 = Date.now();
  await sleep(seconds * 1000);
  const b = threadCpu(pid), wall = (Date.now() - t0) / 1000;
  const threads = {}, kinds = {};
  let total = 0;
  for (const k of Object.keys(b)) {
    const v = Math.max(0, 100 * (b[k] - (a[k] || 0)) / wall);
    threads[k] = v;
    const kind = k.slice(0, k.indexOf('/'));
    kinds[kind] = (kinds[kind] || 0) + v;
    total += v;
  }
  return {total, kinds, threads};
}

// The floor's page: the magazine's canvas layout and context, and at 60 Hz (the magazine's own
// pace) the rows an idle viewer frame hands on: the menu's animated rule, the status line, the
// page's animated rule.
const floorPage = `<!doctype html><html><head><style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
#stage { position: fixed; inset: 0; } canvas { position: absolute; display: block; }
</style></head><body><div id="stage"><canvas id="screen" width="800" height="600"></canvas></div><script>
var c = document.getElementById('screen'), stage = document.getElementById('stage');
var scale = Math.min(stage.clientWidth / 800, stage.clientHeight / 600) * (window.devicePixelRatio || 1);
var w = Math.round(800 * scale), h = Math.round(600 * scale), r = window.devicePixelRatio || 1;
c.style.width = w / r + 'px'; c.style.height = h / r + 'px';
c.style.left = Math.floor((stage.clientWidth * r - w) / 2) / r + 'px';
c.style.top = Math.floor((stage.clientHeight * r - h) / 2) / r + 'px';
c.style.imageRendering = w === 800 ? 'pixelated' : 'auto';
var g = c.getContext('2d', {alpha: false, desynchronized: true});
var image = new ImageData(800, 600), bands = [[56, 59], [121, 133], [396, 399]], t = 0;
var next = performance.now();
function frame() {
  ++t;
  for (var i = 0; i < bands.length; ++i) {
    var d = image.data;
    for (var p = bands[i][0] * 3200; p < bands[i][1] * 3200; p += 4) {
      d[p] = (p >> 2) + t; d[p + 1] = t; d[p + 2] = 64; d[p + 3] = 255;
    }
    g.putImageData(image, 0, 0, 0, bands[i][0], 800, bands[i][1] - bands[i][0]);
  }
  next += 1000 / 60;
  setTimeout(frame, Math.max(0, next - performance.now()));
}
frame();
// With sound: a stereo tone from an AudioWorklet at the magazine's rate and latency.
if (location.hash === '#sound') {
  var worklet = 'registerProcessor("tone", class extends AudioWorkletProcessor { constructor() { super(); this.n = 0; }' +
    ' process(i, o) { for (var c of o[0]) for (var k = 0; k < c.length; ++k) c[k] = 0.1 * Math.sin((this.n + k) * 0.0627);' +
    ' this.n += 128; return true; } });';
  var audio = new AudioContext({sampleRate: 44100, latencyHint: 'playback'});
  audio.audioWorklet.addModule(URL.createObjectURL(new Blob([worklet], {type: 'text/javascript'}))).then(function () {
    new AudioWorkletNode(audio, 'tone', {numberOfInputs: 0, outputChannelCount: [2]}).connect(audio.destination);
  });
}
</script></body></html>`;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const spread = (xs) => `${median(xs).toFixed(1)} (${Math.min(...xs).toFixed(1)}-${Math.max(...xs).toFixed(1)})`;

// "name median (min-max), ..." over the runs, for the entries whose median is at least least.
function breakdown(runs, field, least) {
  const keys = new Set();
  for (const r of runs) for (const k of Object.keys(r[field])) keys.add(k);
  return [...keys].map((k) => [k, runs.map((r) => r[field][k] || 0)])
      .filter(([, v]) => median(v) >= least).sort((a, b) => median(b[1]) - median(a[1]))
      .map(([k, v]) => `${k} ${median(v).toFixed(1)}`).join(', ');
}

async function main() {
  const server = spawn('/usr/bin/python3', [servePy, webDir, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  const port = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(parseInt(d, 10))));
  process.on('exit', () => server.kill());
  const args = ['--headless=new', '--no-first-run', '--disable-extensions', '--disable-background-networking',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.QUILL_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim(), args, headless: true});
  // 4 % larger than the picture unless QUILL_BENCH_WINDOW says ("800x600").
  const [ww, wh] = (process.env.QUILL_BENCH_WINDOW || '832x624').split('x').map(Number);
  const pid = browser.process().pid;
  const intro = [], viewer = [], floor = [], floorSound = [];
  let backing = '';
  try {
    for (let rep = 0; rep < reps; ++rep) {
      const page = await browser.newPage();
      await page.setViewport({width: ww, height: wh});
      await page.goto(`http://127.0.0.1:${port}/`);
      await page.waitForFunction(() => window.Module && Module.quill && Module.quill.ready, {timeout: 30000});
      await page.mouse.click(400, 300);
      await sleep(4000); // the release wait and the opening static
      intro.push(await span(pid));
      await page.keyboard.press('Escape', {delay: 100});
      await sleep(5000); // the closing static; the viewer's first frames
      await page.mouse.move(ww - 12, 10);
      viewer.push(await span(pid));
      backing = await page.$eval('#screen', (c) => `${c.width}x${c.height}`);
      await page.close();

      for (const [hash, into] of [['', floor], ['#sound', floorSound]]) {
        const empty = await browser.newPage();
        await empty.setViewport({width: ww, height: wh});
        // Served by the bench itself, from the magazine's origin.
        await empty.setRequestInterception(true);
        empty.on('request', (r) => (/\/floor\.html$/.test(r.url().split('#')[0])
          ? r.respond({status: 200, contentType: 'text/html', body: floorPage}) : r.continue()));
        await empty.goto(`http://127.0.0.1:${port}/floor.html${hash}`);
        await sleep(1000);
        into.push(await span(pid));
        await empty.close();
      }
      console.log(`  run ${rep + 1}: intro ${intro[rep].total.toFixed(1)}, viewer ${viewer[rep].total.toFixed(1)}, ` +
                  `floor ${floor[rep].total.toFixed(1)}, with sound ${floorSound[rep].total.toFixed(1)} % of a core`);
    }
  } finally {
    await browser.close();
    server.kill();
  }
  const total = (runs) => runs.map((r) => r.total);
  console.log(`browser CPU (all Chromium processes), window ${ww}x${wh}, canvas ${backing}, ${reps} runs of ` +
              `${seconds} s each, medians (min-max):`);
  for (const [name, runs, what] of [['intro', intro, ''], ['viewer', viewer, '; music playing, only the chrome moving'],
                                    ['floor', floor, '; a bare canvas with the idle viewer\'s rows at 60 Hz'],
                                    ['+sound', floorSound, '; the same playing a tone through an AudioWorklet']]) {
    console.log(`  ${name.padEnd(6)} ${spread(total(runs))} % of a core (${breakdown(runs, 'kinds', 0.3)}${what})`);
    console.log(`         by thread: ${breakdown(runs, 'threads', 0.4)}`);
  }
  const ratios = viewer.map((v, i) => 100 * v.total / intro[i].total);
  const v = median(total(viewer));
  console.log(`  viewer / intro = ${spread(ratios)} % (target <= 40 %), viewer ${v < 20 ? 'under' : 'OVER'} 20 % ` +
              `of a core; the floor ${median(total(floor)).toFixed(1)} %, with sound ${median(total(floorSound)).toFixed(1)} %`);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
