// What the browser tests share: checks and their tally, polling a page, launching Chromium, and
// serving a folder with the magazine's own server (cmake/web/serve.py, as make web-serve does).
'use strict';

const path = require('path');
const {spawn, execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// Prints the tally and ends the run, failed when a check failed.
function finish() {
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('all checks passed');
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls fn (with arg) in the page until it gives a true value, which it returns.
async function until(page, fn, what, timeoutMs = 10000, arg = undefined) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// The folder served on a free port: {child, base}; kill the child to stop it (an exit does).
function serve(folder, servePy = path.join(__dirname, '..', '..', 'cmake', 'web', 'serve.py')) {
  return new Promise((resolve, reject) => {
    const child = spawn('/usr/bin/python3', [servePy, folder, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
    process.on('exit', () => child.kill());
    child.stdout.once('data', (d) => resolve({child, base: `http://127.0.0.1:${parseInt(d, 10)}`}));
    child.once('error', reject);
  });
}

function chromiumPath() {
  if (process.env.QUILL_CHROMIUM) return process.env.QUILL_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) {
      // try the next name
    }
  }
  throw new Error('no Chromium on PATH; set QUILL_CHROMIUM');
}

// Headless Chromium without its own background traffic, with the extra switches.
function launch(extra = []) {
  const args = ['--headless=new', '--disable-background-networking', '--disable-component-update',
                '--disable-default-apps', '--disable-sync', '--no-first-run', '--disable-extensions',
                ...extra];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: chromiumPath(), args, headless: true});
}

module.exports = {failures, check, finish, sleep, until, serve, chromiumPath, launch};
