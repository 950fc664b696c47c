// The browser edition's cost in headless Chromium (software rendering, as a plain tab gets): the CPU
// of every browser process (renderer, GPU, audio) over 10 s of the intro, then 10 s of the idle
// viewer with its music playing, side by side. Target: the viewer at most 40 % of the intro and
// under 20 % of a core.
//
// Usage: node web_cpu_bench.js WEB_DIR SERVE_PY
'use strict';
const fs = require('fs');
const {spawn, execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const [webDir, servePy] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const tick = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;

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

// CPU seconds of a process and all its descendants, in all and by process kind.
function treeCpu(root, kinds = null) {
  const stats = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const f = fs.readFileSync(`/proc/${name}/stat`, 'utf8').split(') ')[1].split(' ');
      stats.set(Number(name), {ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / tick});
    } catch (e) {
      // gone meanwhile
    }
  }
  let total = 0;
  const want = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, s] of stats)
      if (!want.has(pid) && want.has(s.ppid)) {
        want.add(pid);
        grew = true;
      }
  }
  for (const pid of want) {
    const c = stats.has(pid) ? stats.get(pid).cpu : 0;
    total += c;
    if (kinds) {
      const k = kindOf(pid);
      kinds[k] = (kinds[k] || 0) + c;
    }
  }
  return total;
}

// Percent of a core over the span, in all and by process kind ("renderer 20.1, gpu-process 9.3").
async function span(pid, seconds) {
  const k0 = {}, k1 = {};
  const c0 = treeCpu(pid, k0), t0 = Date.now();
  await sleep(seconds * 1000);
  const c1 = treeCpu(pid, k1), wall = (Date.now() - t0) / 1000;
  const parts = Object.keys(k1).map((k) => `${k} ${(100 * (k1[k] - (k0[k] || 0)) / wall).toFixed(1)}`).join(', ');
  return {total: 100 * (c1 - c0) / wall, parts};
}

async function main() {
  const server = spawn('/usr/bin/python3', [servePy, webDir, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  const port = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(parseInt(d, 10))));
  process.on('exit', () => server.kill());
  const args = ['--headless=new', '--no-first-run', '--disable-extensions', '--disable-background-networking',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.QUILL_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim(), args, headless: true});
  try {
    const page = await browser.newPage();
    // 4 % larger than the picture unless QUILL_BENCH_WINDOW says ("800x600").
    const [ww, wh] = (process.env.QUILL_BENCH_WINDOW || '832x624').split('x').map(Number);
    await page.setViewport({width: ww, height: wh});
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => window.Module && Module.quill && Module.quill.ready, {timeout: 30000});
    await page.mouse.click(400, 300);
    await sleep(4000); // the release wait and the opening static
    const pid = browser.process().pid;
    const intro = await span(pid, 10);
    await page.keyboard.press('Escape', {delay: 100});
    await sleep(5000); // the closing static; the viewer's first frames
    await page.mouse.move(820, 10);
    const viewer = await span(pid, 10);
    const backing = await page.$eval('#screen', (c) => `${c.width}x${c.height}`);
    console.log(`browser CPU (all Chromium processes), window ${ww}x${wh}, canvas ${backing}:`);
    console.log(`  intro  ${intro.total.toFixed(1)} % of a core (${intro.parts})`);
    console.log(`  viewer ${viewer.total.toFixed(1)} % of a core (${viewer.parts}; music playing, nothing moving but the chrome)`);
    const ratio = viewer.total / intro.total;
    console.log(`  viewer / intro = ${(100 * ratio).toFixed(0)} % (target <= 40 %), viewer ${viewer.total < 20 ? 'under' : 'OVER'} 20 % of a core`);
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
