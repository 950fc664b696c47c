// The browser edition in headless Chromium: start prompt, intro, viewer, skins and sound, with the
// frames compared to the native headless golden frames.
//
// The page runs in its test mode (?test): the clock is virtual as on the headless platform and the
// program holds before the frames where this script gives input, so real DOM input (mouse, keys,
// wheel through the scaled canvas) lands on the same frames as the golden scenes' scripted input.
//
// Usage: node browser_test.js WEB_DIR GOLDEN_LIST [SCREENSHOT.png]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const {failures, check, finish, until, serve, launch} = require('./browser_lib');

const [webDir, goldenList, screenshotPath] = process.argv.slice(2);
if (!webDir || !goldenList) {
  console.error('usage: node browser_test.js WEB_DIR GOLDEN_LIST [SCREENSHOT.png]');
  process.exit(2);
}

// ---- the golden list ------------------------------------------------------------------------------

const golden = new Map();
for (const line of fs.readFileSync(goldenList, 'utf8').split('\n')) {
  if (!line || line.startsWith('#')) continue;
  const [name, hash] = line.split(/\s+/);
  golden.set(name, hash);
}

// What a line of screen pixels across alternating black and white picture pixels shows: runs of
// pure pixels (within a tenth of black or white) with mixed ones between. Each picture pixel must
// cover 2 or 3 screen pixels, at most 2 of them pure.
function stripeRuns(values, count, what) {
  const runs = [];
  let pending = 0;
  for (let i = 0; i < values.length;) {
    const dark = values[i] <= 25;
    if (!dark && values[i] < 230) {
      ++pending;
      ++i;
      continue;
    }
    let j = i;
    while (j < values.length && (values[j] <= 25) === dark && (values[j] <= 25 || values[j] >= 230)) ++j;
    if (runs.length) runs[runs.length - 1].after = pending;
    runs.push({length: j - i, before: pending, after: 0});
    pending = 0;
    i = j;
  }
  if (runs.length !== count) return [`${what}s: ${runs.length} pure runs, expected ${count}`];
  return runs.map((r, n) => ({n, total: r.length + r.before + r.after, length: r.length}))
      .filter((r) => r.total < 2 || r.total > 3 || r.length > 2)
      .slice(0, 5)
      .map((r) => `${what} ${r.n}: ${r.length} pure of ${r.total}`);
}

// ---- one page load ----------------------------------------------------------------------------------

class Run {
  constructor(page) {
    this.page = page;
    this.box = null;
  }

  async runTo(frame) {
    const at = await this.page.evaluate((n) => window.quillTest.runTo(n), frame);
    if (at !== frame) throw new Error(`the program stopped at ${at} before frame ${frame}`);
  }

  // Whole page coordinates (as mouse events report them) that land on a picture pixel through the
  // scaled canvas's mapping.
  async toPage(x, y) {
    if (!this.box) this.box = await this.page.evaluate(() => window.quillTest.canvasBox());
    const b = this.box;
    const pick = (v, start, size, count) => {
      const guess = Math.floor(start + (v + 0.5) * size / count);
      for (const c of [guess, guess + 1, guess - 1, guess + 2, guess - 2])
        if (Math.floor((c - start) * count / size) === v) return c;
      throw new Error(`no page coordinate lands on picture coordinate ${v}`);
    };
    return [pick(x, b.left, b.width, 800), pick(y, b.top, b.height, 600)];
  }

  async move(x, y) {
    const [px, py] = await this.toPage(x, y);
    await this.page.mouse.move(px, py);
  }

  async hash() { return this.page.evaluate(() => window.quillTest.frameHash()); }

  // Compares the frame shown last (frame - 1 when held at frame) with the golden one.
  async compare(name) {
    const got = await this.hash();
    const want = golden.get(name);
    check(got === want, `${name}: canvas ${got}, native ${want}`);
  }

  // Plays a scene: actions and shots by frame, relative to base. A fold names a run of frames
  // whose hashes are folded into one, as the golden list keeps every frame of a transition.
  async play(base, actions, shots, fold = null) {
    const frames = new Set([...actions.keys(), ...[...shots.keys()].map((f) => f + 1)]);
    if (fold)
      for (let f = fold.from; f <= fold.to; ++f) frames.add(f + 1);
    let folded = 0xCBF29CE484222325n;
    for (const f of [...frames].sort((a, b) => a - b)) {
      await this.runTo(base + f);
      if (shots.has(f - 1)) await this.compare(shots.get(f - 1));
      if (fold && f - 1 >= fold.from && f - 1 <= fold.to) {
        let v = BigInt('0x' + (await this.hash()));
        for (let b = 0; b < 8; ++b, v >>= 8n)
          folded = ((folded ^ (v & 0xFFn)) * 0x100000001B3n) & 0xFFFFFFFFFFFFFFFFn;
        if (f - 1 === fold.to) {
          const got = folded.toString(16).padStart(16, '0');
          check(got === golden.get(fold.name), `${fold.name}: canvas ${got}, native ${golden.get(fold.name)}`);
        }
      }
      for (const act of actions.get(f) || []) await act();
    }
  }

  async soundOf(stream, what) {
    const level = await until(this.page, `(() => { const l = window.quillTest.level(${stream});
        return l > 0.01 ? l : 0; })()`, `sound from ${what}`, 10000).catch(() => 0);
    check(level > 0.01, `the audio graph plays ${what} (peak ${level.toFixed(3)})`);
  }
}

function scene() {
  const actions = new Map();
  const at = (frame, fn) => {
    if (!actions.has(frame)) actions.set(frame, []);
    actions.get(frame).push(fn);
  };
  return {actions, at};
}

// The golden viewer scene (tests/program/golden_*), relative to the first viewer frame: mute, scroll page 11,
// open page 4 through the charts menu, wheel, End, Page Up, arrows, Escape.
const TransitionStart = 21;
const AfterTransition = TransitionStart + 150;
function viewerScene(run, carbon) {
  const {actions, at} = scene();
  const key = (frame, name, holdFrames = 1) => {
    at(frame, () => run.page.keyboard.down(name));
    at(frame + holdFrames, () => run.page.keyboard.up(name));
  };
  const click = (frame, x, y) => {
    at(frame, async () => {
      await run.move(x, y);
      await run.page.mouse.down();
    });
    at(frame + 1, () => run.page.mouse.up());
  };
  // The MUTE button's middle on each skin (the program's button table).
  const mute = carbon ? MuteCarbon : MuteGrunge;
  if (carbon) key(0, 'F2');
  click(2, mute[0], mute[1]);
  at(3, () => run.move(600, 400));
  at(5, () => run.page.keyboard.down('ArrowDown'));
  at(7, () => run.page.keyboard.up('ArrowDown'));
  key(11, 'PageDown');
  click(16, 500, 112);
  click(20, 200, 102);
  const a = AfterTransition;
  at(a + 1, () => run.move(784, 300));
  at(a + 5, () => run.page.mouse.wheel({deltaY: 300}));
  key(a + 10, 'End');
  key(a + 15, 'PageUp');
  at(a + 16, () => run.page.keyboard.down('ArrowDown'));
  at(a + 19, () => run.page.keyboard.up('ArrowDown'));
  at(a + 16, () => run.move(300, 70));
  at(a + 24, () => run.page.keyboard.down('Escape')); // ends the program: released once it has
  const skin = carbon ? 'carbon/' : 'grunge/';
  const shots = new Map([
    [4, skin + 'page11-top'],
    [10, skin + 'page11-arrows'],
    [14, skin + 'page11-pagedown'],
    [TransitionStart + 40, skin + 'transition-closing'],
    [TransitionStart + 75 + 30, skin + 'transition-opening'],
    [a + 4, skin + 'page4-top'],
    [a + 8, skin + 'page4-wheel'],
    [a + 13, skin + 'page4-end'],
    [a + 20, skin + 'page4-pageup-arrows'],
  ]);
  const fold = {from: TransitionStart, to: AfterTransition - 1, name: skin + 'transition-every-frame'};
  return {actions, shots, fold};
}

const MuteGrunge = [716, 49];
const MuteCarbon = [736, 58];
const ArticlesGrunge = [79, 99];
const ChartsGrunge = [79, 74];

async function open(browser, base, query = '?test') {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 700}); // scaled: the mouse goes through the mapping
  page.on('pageerror', (e) => failures.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') console.log(`console: ${m.text()}`);
  });
  const started = Date.now();
  await page.goto(`${base}/${query}`, {waitUntil: 'domcontentloaded'});
  // The prompt is the page's own markup, shown before the program's script has loaded.
  const promptAtLoad = await page.$eval('#prompt', (e) => e.getClientRects().length > 0 &&
                                        getComputedStyle(e).visibility !== 'hidden');
  await page.waitForSelector('#prompt', {visible: true});
  const promptMs = Date.now() - started;
  const text = await page.$eval('#prompt', (e) => e.textContent);
  await until(page, () => window.Module && window.Module.quill && window.Module.quill.ready, 'the program');
  const readyMs = Date.now() - started;
  return {page, promptAtLoad, promptMs, readyMs, text};
}

// The folder as served: the page, its scripts and module, each with its .gz and .br, the module
// under 6 MB compressed; the gzip form is the file itself, compressed.
function checkFolder(dir) {
  const zlib = require('zlib');
  const names = fs.readdirSync(dir).filter((n) => !n.startsWith('.')).sort();
  const files = ['index.html', 'index.js', 'index.wasm', 'quill-audio.js', 'quill-worklet.js'];
  const want = files.flatMap((f) => [f, f + '.br', f + '.gz']).sort();
  check(names.join(' ') === want.join(' '), `the folder holds ${names.join(', ')}`);
  let packed = 0;
  for (const f of files) {
    const plain = fs.readFileSync(path.join(dir, f));
    const gz = fs.readFileSync(path.join(dir, f + '.gz'));
    const br = fs.readFileSync(path.join(dir, f + '.br'));
    check(zlib.gunzipSync(gz).equals(plain) && zlib.brotliDecompressSync(br).equals(plain), `${f}.gz and ${f}.br hold ${f}`);
    packed += br.length;
  }
  console.log(`folder: ${(packed / 1e6).toFixed(2)} MB compressed`);
  check(packed < 6e6, `the folder is under 6 MB compressed (${(packed / 1e6).toFixed(2)} MB)`);
}

async function main() {
  checkFolder(webDir);
  const server = await serve(webDir);
  const base = server.base;
  const browser = await launch(['--metrics-recording-only', '--autoplay-policy=no-user-gesture-required']);
  try {
    // ---- grunge: the prompt, the intro's frames and tune, Escape, the viewer scene -----------------
    {
      const {page, promptAtLoad, promptMs, readyMs, text} = await open(browser, base);
      check(/click, tap or press a key/i.test(text) && /sound/i.test(text),
            `the page asks for a click or key and says why: "${text.trim().replace(/\s+/g, ' ')}"`);
      console.log(`prompt after ${promptMs} ms, program ready after ${readyMs} ms`);
      // How soon is the benchmarks' business, not a pass or fail on a loaded machine.
      check(promptAtLoad, 'the prompt stands as soon as the page is parsed');
      // Before the program runs, the page already carries the title the menu file gives.
      const menu = fs.readFileSync(path.join(__dirname, '..', '..', 'assets', 'issue', 'menu.txt'), 'utf8');
      const title = /^title = "(.*)"$/m.exec(menu)[1];
      const titles = await page.evaluate(() => [document.title, ...[...document.querySelectorAll('.cover h1')].map((h) => h.textContent)]);
      check(titles.length === 3 && titles.every((t) => t === title), `the page and its covers carry the issue's title (${titles.join(' | ')})`);
      const run = new Run(page);
      await page.mouse.click(500, 350);
      check(await page.$eval('#prompt', (e) => e.style.display === 'none'), 'the click starts the magazine');
      const box = await page.evaluate(() => window.quillTest.canvasBox());
      // 1000 x 700 is a scale of 7/6: twice the picture would be 2.9 times the window's pixels, so
      // the canvas holds it at its own size, which the browser enlarges to 933 x 700.
      check(Math.round(box.width) === 933 && Math.round(box.height) === 700 && box.backingWidth === 800 &&
            box.backingHeight === 600 && box.rendering === 'auto',
            `canvas fills the window with the aspect kept, sharp (${box.width}x${box.height} from ` +
            `${box.backingWidth}x${box.backingHeight}, ${box.rendering})`);

      const intro = new Map([[112, 'intro/early'], [300, 'intro/title'], [760, 'intro/scroller'],
                             [900, 'intro/scroller-later']]);
      const {actions, at} = scene();
      at(400, () => run.soundOf(0, 'the SID tune'));
      at(910, () => page.keyboard.down('Escape'));
      at(911, () => page.keyboard.up('Escape'));
      await run.play(0, actions, intro);
      const sid = (await page.evaluate(() => window.quillTest.streams()))[0];
      check(sid && sid.rate === 44100 && sid.channels === 1, `the SID tune streams 44,100 Hz mono`);

      const first = await page.evaluate(() => window.quillTest.runToStreams(2));
      const streams = await page.evaluate(() => window.quillTest.streams());
      check(!streams[0].open && streams[1].channels === 2, 'Escape ends the SID tune; the XM tune streams stereo');
      await run.soundOf(1, 'the XM tune');
      const viewer = viewerScene(run, false);
      // Beyond the golden script (its last shot is frame a + 20, then only Escape at a + 24): the
      // side buttons ARTICLES and CHARTS, then a charts entry, whose page opens after its transition.
      const a = AfterTransition;
      let pageFour = '';
      viewer.actions.set(a + 21, [async () => { pageFour = await run.hash(); }]);
      const side = (frame, button) => {
        viewer.actions.set(frame, [async () => { await run.move(...button); await run.page.mouse.down(); }]);
        viewer.actions.set(frame + 1, [() => run.page.mouse.up()]);
      };
      const escape = viewer.actions.get(a + 24);
      viewer.actions.delete(a + 24);
      side(a + 22, ArticlesGrunge);
      side(a + 26, ChartsGrunge);
      side(a + 30, [200, 90]);
      await run.play(first, viewer.actions, viewer.shots, viewer.fold);
      const menuOnly = await run.hash();
      await run.runTo(first + a + 31 + 40);
      const closing = await run.hash();
      await run.runTo(first + a + 31 + 160);
      const opened = await run.hash();
      check(closing !== menuOnly && closing !== opened, 'CHARTS and an entry: the transition runs');
      check(opened !== pageFour && opened !== menuOnly, 'the entry\'s page is open after its transition');
      // Idle, only the status line, the analyzer, the animated rules and glows change: the canvas
      // gets those rows alone, and still shows every frame as the program drew it.
      const rows0 = await page.evaluate(() => window.quillTest.rowsUploaded());
      await run.runTo(first + a + 31 + 190);
      const idleRows = ((await page.evaluate(() => window.quillTest.rowsUploaded())) - rows0) / 30;
      check(idleRows > 0 && idleRows <= 120 && await page.evaluate(() => window.quillTest.showsFrame()),
            `an idle viewer frame hands the canvas ${idleRows.toFixed(1)} of 600 rows, and it shows the frame`);
      for (const act of escape) await act();
      if (screenshotPath) {
        await page.setViewport({width: 800, height: 600});
        await page.screenshot({path: screenshotPath});
      }
      await page.evaluate(() => window.quillTest.runFree());
      await page.keyboard.up('Escape');
      check(await page.$eval('#ended', (e) => e.style.display === 'flex' && /has ended/.test(e.textContent)), 'the page says the magazine ended');
      await page.close();
    }
    // ---- carbon: Escape early, F2 in the viewer's first frame, the same scene -----------------------
    {
      const {page} = await open(browser, base);
      const run = new Run(page);
      await page.keyboard.press('Enter'); // a key starts it as well
      const {actions, at} = scene();
      at(150, () => page.keyboard.down('Escape'));
      at(151, () => page.keyboard.up('Escape'));
      await run.play(0, actions, new Map());
      const first = await page.evaluate(() => window.quillTest.runToStreams(2));
      const viewer = viewerScene(run, true);
      // After the last shot: a held key is let go when the page loses the focus.
      const a = AfterTransition;
      const escape = viewer.actions.get(a + 24);
      viewer.actions.delete(a + 24);
      await run.play(first, viewer.actions, viewer.shots, viewer.fold);
      await page.keyboard.down('End');
      await run.runTo(first + a + 25);
      const held = await page.evaluate(() => window.quillTest.keyState('End'));
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      await run.runTo(first + a + 26);
      const after = await page.evaluate(() => window.quillTest.keyState('End'));
      check((held & 0x8000) !== 0 && (after & 0x8000) === 0,
            `losing the focus lets go of a held key (0x${held.toString(16)} -> 0x${after.toString(16)})`);
      await page.evaluate(() => window.dispatchEvent(new Event('focus')));
      await page.keyboard.up('End');
      for (const act of escape) await act();
      await page.evaluate(() => window.quillTest.runFree());
      check(await page.evaluate(() => window.quillTest.ended()), 'Escape in the viewer ends the magazine');
      await page.close();
    }
    // ---- sharp scaling at 1440 x 1080 (a scale of 1.8) ---------------------------------------------
    // Every picture column shows on two screen columns, or on two and one mixed with its neighbour,
    // never on one alone; the same for rows.
    {
      const {page} = await open(browser, base);
      await page.setViewport({width: 1440, height: 1080});
      await page.mouse.click(700, 500);
      await new Run(page).runTo(5);
      await page.evaluate(() => window.quillTest.showStripes());
      const shot = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'quill-web-')), 'stripes.png');
      await page.screenshot({path: shot});
      const grey = execFileSync('convert', [shot, '-depth', '8', 'gray:-'], {maxBuffer: 1 << 24});
      fs.rmSync(path.dirname(shot), {recursive: true});
      const at = (x, y) => grey[y * 1440 + x];
      const problems = [
        ...stripeRuns(Array.from({length: 1440}, (_, x) => at(x, 271)), 800, 'column'),
        ...stripeRuns(Array.from({length: 540}, (_, y) => at(720, 540 + y)), 300, 'row'),
      ];
      check(problems.length === 0, `1.8x keeps every pixel two or three screen pixels wide ${problems.join('; ')}`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.child.kill();
  }
  finish();
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
