// The browser edition as readers meet it, in headless Chromium on the real clock: the shipped page
// (served with its precompressed files, no test hooks) and the test flavour under "?test=real",
// which only reads the picture back. Every action is a reader's: mouse, keys, touch.
//
// The browser itself is watched from outside the page (an init script): which audio nodes the page
// makes, their sound, and the audio contexts' states.
//
// Usage: node reader_test.js SHIPPED_DIR TEST_FLAVOUR_DIR SERVE_PY
'use strict';

const fs = require('fs');
const path = require('path');
const {failures, check, finish, sleep, until, serve: serveWith, launch} = require('./browser_lib');

const [shipDir, testDir, servePy] = process.argv.slice(2);
if (!shipDir || !testDir || !servePy) {
  console.error('usage: node reader_test.js SHIPPED_DIR TEST_FLAVOUR_DIR SERVE_PY');
  process.exit(2);
}
const serve = (folder) => serveWith(folder, servePy);

// Watches the page's audio from outside: every AudioContext, every ScriptProcessor asked for, and
// every AudioWorkletNode with its channel count and an analyser of its own on its output.
function watchAudio() {
  const seen = window.__audioSeen = {contexts: [], scriptProcessors: 0, worklets: []};
  const Base = window.BaseAudioContext || window.AudioContext;
  const sp = Base.prototype.createScriptProcessor;
  Base.prototype.createScriptProcessor = function () {
    ++seen.scriptProcessors;
    return sp.apply(this, arguments);
  };
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(o) {
      super(o);
      seen.contexts.push(this);
    }
  };
  const Node = window.AudioWorkletNode;
  if (Node) {
    window.AudioWorkletNode = class extends Node {
      constructor(context, name, options) {
        super(context, name, options);
        const analyser = context.createAnalyser();
        analyser.fftSize = 2048;
        this.connect(analyser);
        const channels = options && options.outputChannelCount ? options.outputChannelCount[0] : 0;
        seen.worklets.push({channels, analyser});
      }
    };
  }
  // The loudest sample now playing from a stream of the given channel count (the newest one).
  window.__audioLevel = (channels) => {
    const w = seen.worklets.filter((x) => x.channels === channels).pop();
    if (!w) return -1;
    const data = new Float32Array(w.analyser.fftSize);
    w.analyser.getFloatTimeDomainData(data);
    return data.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  };
  window.__streams = (channels) => seen.worklets.filter((x) => x.channels === channels).length;
}

async function open(browser, base, query, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => failures.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') console.log(`console: ${m.text()}`);
  });
  await page.evaluateOnNewDocument(watchAudio);
  const responses = [];
  page.on('response', (r) => responses.push(r));
  await page.goto(`${base}/${query}`, {waitUntil: 'domcontentloaded'});
  await until(page, () => window.Module && Module.quill && Module.quill.ready, 'the program', 20000);
  return {page, responses};
}

// The intro loop runs once its SID tune (a mono stream) plays.
async function introPlays(page, timeout = 15000) {
  await until(page, () => window.__audioLevel(1) > 0.01, 'the intro\'s SID tune', timeout);
}

async function viewerPlays(page, streamsBefore, timeout = 10000) {
  await until(page, (n) => window.__streams(2) > n, 'the viewer\'s XM tune', timeout, streamsBefore);
}

// Test flavour on the real clock: the page panel's rows as prints, columns 20 .. 379 (away from the
// scrollbar and from a pointer parked on the right).
const panelPrints = (page) => page.evaluate(() => window.quillTest.rowPrints(20, 380, 192, 570));

const rowsDiffering = (a, b) => a.reduce((n, v, i) => n + (v !== b[i] ? 1 : 0), 0);

// The panel once it stands still but for an animated rule (three rows each).
async function steadyPanel(page, what) {
  let last = null;
  for (let i = 0; i < 60; ++i) {
    const now = await panelPrints(page);
    if (last && rowsDiffering(now, last) <= 12) return now;
    if (last && process.env.QUILL_DEBUG) console.log(`  ${what}: ${rowsDiffering(now, last)} rows moving, shift ${shiftOf(last, now)}`);
    last = now;
    await sleep(150);
  }
  throw new Error(`the page panel never stood still (${what})`);
}

// How far the page moved up between two prints of the panel, in picture rows: the shift at which
// most rows of `after` are rows of `before`.
function shiftOf(before, after) {
  let best = -1, bestCount = 0;
  for (let d = 0; d < before.length - 24; ++d) {
    let same = 0;
    for (let y = 0; y + d < before.length; ++y) same += after[y] === before[y + d] ? 1 : 0;
    if (same > bestCount) {
      bestCount = same;
      best = d;
    }
  }
  return best;
}

// Start, leave the intro with Escape (once its tune has played introSeconds, on the test flavour)
// and wait for the viewer's page to stand still.
async function toViewer(page, introSeconds = 0) {
  await page.mouse.click(700, 500);
  await introPlays(page);
  if (introSeconds > 0)
    await until(page, (f) => window.quillTest.streams()[0].frames >= f, 'the intro\'s tune', 20000, introSeconds * 44100);
  // The intro's tune while it played: once Escape stops it, its stream runs dry until it is closed.
  page.introShort = await page.evaluate(() => window.quillTest.streams()[0].underruns);
  await page.keyboard.press('Escape', {delay: 100});
  await viewerPlays(page, 0);
  await page.mouse.move(790, 10);
  return steadyPanel(page, 'viewer');
}

async function holdDownDistance(browser, base, introSeconds = 0) {
  const {page} = await open(browser, base, '?test=real', {width: 800, height: 600});
  const before = await toViewer(page, introSeconds);
  const f0 = await page.evaluate(() => window.quillTest.framesShown());
  const t0 = Date.now();
  await page.keyboard.down('ArrowDown');
  await sleep(500);
  await page.keyboard.up('ArrowDown');
  const held = Date.now() - t0;
  const after = await steadyPanel(page, 'after Down');
  const frames = (await page.evaluate(() => window.quillTest.framesShown())) - f0;
  const rate = await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const t = performance.now();
    const step = () => (++n, performance.now() - t < 500 ? requestAnimationFrame(step) : resolve(n * 2));
    requestAnimationFrame(step);
  }));
  // 128-frame blocks the worklets found short: the intro's SID tune while it played, the XM tune.
  const short = [page.introShort, await page.evaluate(() => window.quillTest.streams()[1].underruns)];
  await page.close();
  return {distance: shiftOf(before, after), held, frames, rate, short};
}

async function main() {
  const ship = await serve(shipDir);
  const test = await serve(testDir);
  const browser = await launch();
  const fast = await launch(['--disable-frame-rate-limit', '--disable-gpu-vsync']);
  try {
    // ---- the shipped page: no hooks, served compressed ----------------------------------------------
    {
      const {page, responses} = await open(browser, ship.base, '?test', {width: 1000, height: 700});
      check(await page.evaluate(() => typeof window.quillTest === 'undefined'), 'the shipped page has no quillTest under ?test');
      const js = fs.readFileSync(path.join(shipDir, 'index.js'), 'utf8');
      check(!/quillTest|runToStreams/.test(js), 'the shipped script carries no test hooks');
      const wasm = responses.find((r) => r.url().endsWith('/index.wasm'));
      const h = wasm ? wasm.headers() : {};
      check(h['content-encoding'] === 'br' && h['content-type'] === 'application/wasm',
            `index.wasm comes precompressed with its type (${h['content-encoding']}, ${h['content-type']})`);
      const box = await page.$eval('#screen', (c) => [c.width, c.height]);
      await page.close();
      void box;
    }
    // ---- loading: progress, plain failures, no JavaScript ----------------------------------------
    {
      // At 16 Mbit/s the module takes about a second: the prompt shows how far it has come.
      const page = await browser.newPage();
      const client = await page.target().createCDPSession();
      await client.send('Network.enable');
      await client.send('Network.emulateNetworkConditions',
                        {offline: false, latency: 20, downloadThroughput: 2e6, uploadThroughput: 2e6});
      await page.goto(`${ship.base}/`, {waitUntil: 'domcontentloaded'});
      const seen = new Set();
      for (let i = 0; i < 200 && !(await page.evaluate(() => window.Module && Module.quill && Module.quill.ready)); ++i) {
        seen.add(await page.$eval('#loading-text', (e) => e.textContent));
        await sleep(25);
      }
      const parts = [...seen].filter((t) => / \d+ %$/.test(t));
      check(parts.length >= 2, `loading shows its progress (${parts.slice(0, 4).join(' | ')})`);
      await page.close();
    }
    {
      const page = await browser.newPage();
      await page.goto('file://' + path.resolve(shipDir, 'index.html'));
      const text = await page.$eval('#failure', (e) => getComputedStyle(e).display !== 'none' ? e.textContent : '');
      check(/web server/.test(text), `opened as a file, the page says it must be served ("${text.slice(0, 60)}...")`);
      await page.close();
    }
    {
      const missing = fs.mkdtempSync(path.join(require('os').tmpdir(), 'quill-missing-'));
      for (const f of ['index.html', 'index.js', 'quill-audio.js', 'quill-worklet.js']) fs.copyFileSync(path.join(shipDir, f), path.join(missing, f));
      const bare = await serve(missing);
      const page = await browser.newPage();
      await page.goto(`${bare.base}/`);
      const text = await until(page, () => {
        const f = document.getElementById('failure');
        return getComputedStyle(f).display !== 'none' && f.textContent;
      }, 'the failure message').catch(() => '');
      check(/could not be loaded.*404/.test(text), `a missing module is said plainly ("${text}")`);
      await page.close();
      bare.child.kill();
      fs.rmSync(missing, {recursive: true});
    }
    {
      const page = await browser.newPage();
      await page.setJavaScriptEnabled(false);
      await page.goto(`${ship.base}/`);
      const text = await page.$eval('noscript', (e) => e.textContent).catch(() => '');
      const shown = await page.evaluate(() => document.body.innerText);
      check(/needs JavaScript/.test(text) && /needs JavaScript/.test(shown), 'without JavaScript the page says it needs it');
      await page.close();
    }
    // ---- Escape first, a 0 ms click, the end and the restart ---------------------------------------
    {
      const {page} = await open(browser, ship.base, '', {width: 1000, height: 700});
      await page.keyboard.press('Escape');
      check(await page.$eval('#prompt', (e) => e.style.display === 'none'), 'Escape as the first key starts the magazine');
      let sound = true;
      await introPlays(page).catch(() => { sound = false; });
      const state = await page.evaluate(() => window.__audioSeen.contexts.map((c) => c.state).join(','));
      check(sound && /running/.test(state), `Escape as the first key starts the sound (contexts: ${state})`);
      // A press and release with no time between them, as a tap or an instant click gives.
      await page.mouse.click(500, 350, {delay: 0});
      let left = true;
      await viewerPlays(page, 0).catch(() => { left = false; });
      check(left, 'a mouse click held 0 ms leaves the intro');
      const seen = await page.evaluate(() => [window.__audioSeen.scriptProcessors, window.__audioSeen.worklets.length]);
      check(seen[0] === 0 && seen[1] >= 2, `no ScriptProcessor node; ${seen[1]} AudioWorklet nodes`);
      await sleep(3500); // the closing static
      await page.keyboard.press('Escape', {delay: 100});
      await until(page, () => getComputedStyle(document.getElementById('ended')).display !== 'none', 'the end screen');
      const endBox = await page.$eval('#ended .go', (e) => {
        const r = e.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      });
      check(Math.abs(endBox[0] - 500) < 30 && Math.abs(endBox[1] - 350) < 120, `the end screen is centred (${endBox.map(Math.round)})`);
      await until(page, () => window.__audioSeen.contexts.every((c) => c.state === 'closed'), 'the audio closed at the end');
      check(true, 'the end screen closes the audio');
      const hasFull = await page.$eval('#full-ended', (b) => getComputedStyle(b).display !== 'none');
      check(hasFull, 'the end screen offers full screen');
      const mono = await page.evaluate(() => window.__streams(1));
      await page.mouse.click(500, 200);
      let again = true;
      await until(page, (n) => window.__streams(1) > n && window.__audioLevel(1) > 0.01, 'the intro again', 15000, mono)
          .catch(() => { again = false; });
      check(again && await page.$eval('#ended', (e) => getComputedStyle(e).display === 'none'),
            'a click on the ended page starts the magazine again, with its sound');
      await page.close();
    }
    // ---- touch only, 844 x 390 ---------------------------------------------------------------------
    {
      const viewport = {width: 844, height: 390, hasTouch: true, isMobile: true, deviceScaleFactor: 1};
      const {page} = await open(browser, test.base, '?test=real', viewport);
      await page.touchscreen.tap(422, 300);
      check(await page.$eval('#prompt', (e) => e.style.display === 'none'), 'touch: a tap starts the magazine');
      await introPlays(page);
      // The canvas: 520 x 390 CSS pixels, centred; picture (x, y) is at 162 + x * 0.65, y * 0.65.
      const at = (x, y) => [162 + (x + 0.5) * 0.65, (y + 0.5) * 0.65];
      await page.touchscreen.tap(...at(600, 300));
      let left = true;
      await viewerPlays(page, 0).catch(() => { left = false; });
      check(left, 'touch: a tap leaves the intro');
      const before = await steadyPanel(page, 'touch viewer');
      // A swipe up of 160 CSS pixels on the right of the page: 246 picture pixels, about 20 lines.
      const client = await page.target().createCDPSession();
      const [sx, sy] = at(600, 500);
      await client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: sx, y: sy}]});
      for (let i = 1; i <= 16; ++i) {
        await client.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: sx, y: sy - 10 * i}]});
        await sleep(16);
      }
      await client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      const swiped = await steadyPanel(page, 'after the swipe');
      const d = shiftOf(before, swiped);
      check(Math.abs(d - 246) <= 48, `touch: a swipe of 160 CSS px scrolls the page ${d} picture px (about 246)`);
      // A tap low on the scrollbar's track acts as a click there: the thumb, and the page, go down.
      await page.touchscreen.tap(...at(783, 540));
      const tapped = await steadyPanel(page, 'after the scrollbar tap');
      const moved = shiftOf(swiped, tapped);
      check(rowsDiffering(tapped, swiped) > 100, `touch: a tap on the scrollbar moves the page (${moved > 0 ? moved + ' px' : 'changed'})`);
      // Articles menu, left row 2 (page 13): its page replaces the editorial after the transition.
      await page.touchscreen.tap(...at(260, 78));
      await sleep(1000); // into the transition, which would otherwise pass for a still panel
      const opened = await steadyPanel(page, 'after the menu tap');
      const changed = rowsDiffering(opened, tapped);
      check(changed > 100, `touch: a tap on a menu entry opens its page (${changed} panel rows changed)`);
      await page.close();
    }
    // ---- any refresh rate: Down held for 0.5 s -----------------------------------------------------
    {
      // Output latency is known only a little while after the sound starts: 4 s of the intro's tune.
      const normal = await holdDownDistance(browser, test.base, 4);
      const unlimited = await holdDownDistance(fast, test.base);
      console.log(`Down held: ${normal.distance} px in ${normal.held} ms, ${normal.frames} frames, display ${normal.rate} Hz; ` +
                  `${unlimited.distance} px in ${unlimited.held} ms, ${unlimited.frames} frames, display ${unlimited.rate} Hz`);
      // 6 pixels a frame at 60 frames a second, for the time the key was held.
      const want = 6 * 60 * normal.held / 1000;
      check(Math.abs(normal.distance - want) <= 0.15 * want, `Down at the display's own rate scrolls ${normal.distance} px (about ${want.toFixed(0)})`);
      // The sound is queued far enough ahead of the listener that no block goes short (a couple
      // are let pass for a machine that stalls the page now and then).
      check(normal.short.length === 2 && normal.short.every((n) => n <= 2),
            `the SID and the XM tune play without gaps (${normal.short.join(' and ')} blocks short)`);
      const ratio = unlimited.distance / normal.distance;
      check(Math.abs(ratio - 1) <= 0.15, `without a frame rate limit Down scrolls the same distance (${ratio.toFixed(2)}x)`);
    }
  } finally {
    await browser.close();
    await fast.close();
    ship.child.kill();
    test.child.kill();
  }
  finish();
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
