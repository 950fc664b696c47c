// The exported site in headless Chromium: page 11 looks like the viewer's page panel, every page's text
// reads back as the compiled-in issue's text, every link and resource resolves, from file:// and http://.
//
// usage: node site_test.mjs SITE_DIR EXPECTED.json VIEWER_DIR (pagepng's frames, viewer-pageNN.png)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const [siteDir, expectedFile, viewerDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!viewerDir) {
  console.error('usage: node site_test.mjs SITE_DIR EXPECTED.json VIEWER_DIR');
  process.exit(2);
}

let failures = 0;
function fail(message) {
  failures += 1;
  console.error('FAIL: ' + message);
}

// The viewer's page geometry: line 0's cell top at y 175, the rule's left end at x 20, glyphs clipped
// to rows 193..569; rules reach x 770.
const TEXT_AREA = { x: 20, y: 193, right: 770, bottom: 569 };
const LINE0_TOP = 175;
const SHORT_PAGE_DROP = 5; // the viewer lowers pages of 32 lines or fewer by 5 pixels
const two = (n) => String(n).padStart(2, '0');
const MIN_MATCH = 0.99;

// Code page 437 to Unicode, taken from Python's codec rather than the exporter's own table; 0x7F is
// the house glyph the viewer draws there.
function cp437Table() {
  const high = JSON.parse(
    execFileSync('python3', ['-c', 'import json; print(json.dumps(bytes(range(128, 256)).decode("cp437")))']).toString()
  );
  const table = [];
  for (let b = 0; b < 256; b += 1) {
    if (b < 0x20) table.push(' ');
    else if (b < 0x7f) table.push(String.fromCharCode(b));
    else if (b === 0x7f) table.push('\u2302');
    else table.push(high[b - 128]);
  }
  return table;
}

function chromiumPath() {
  if (process.env.QUILL_CHROMIUM) return process.env.QUILL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return '/usr/bin/chromium';
}

const MIME = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.woff2': 'font/woff2', '.png': 'image/png',
  '.sid': 'audio/prs.sid', '.xm': 'audio/xm',
};

function serve(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': MIME[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  const broken = [];
  page.on('requestfailed', (r) => broken.push(`${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => {
    if (r.status() >= 400) broken.push(`${r.url()} (status ${r.status()})`);
  });
  page.on('pageerror', (e) => broken.push(`script error ${e.message}`));
  await page.goto(url, { waitUntil: 'load' });
  await page.evaluate(() => document.fonts.ready);
  for (const b of broken) fail(`${url}: resource did not load: ${b}`);
  return page;
}

// A page at 800 pixels wide against the viewer's frame of the same page (top line 0), from file://.
// Returns the share of equal pixels in the text area and among the pixels lit in either picture.
async function comparePage(browser, number, lineCount) {
  const name = `page${two(number)}.html`;
  const page = await open(browser, pathToFileURL(path.join(siteDir, name)).href);
  const fonts = await page.evaluate(() => [...document.fonts].map((f) => `${f.family}:${f.status}`));
  if (fonts.some((f) => f.endsWith(':error'))) fail(`${name}: a font did not load: ${fonts.join(', ')}`);
  const box = await page.$eval('pre.page', (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left + window.scrollX, top: r.top + window.scrollY };
  });
  // Column 1 of the text is at the pre's left edge; in the viewer it is at x 32.
  const dx = box.left - 32;
  const dy = box.top - LINE0_TOP - (lineCount <= 32 ? SHORT_PAGE_DROP : 0);
  const shot = PNG.sync.read(Buffer.from(await page.screenshot({ fullPage: true, type: 'png' })));
  await page.close();
  const viewer = PNG.sync.read(fs.readFileSync(path.join(viewerDir, `viewer-page${two(number)}.png`)));
  if (!Number.isInteger(dx) || !Number.isInteger(dy)) fail(`${name}: text not on whole pixels: offset ${dx}, ${dy}`);
  let same = 0, total = 0, ink = 0, inkSame = 0;
  const diff = new PNG({ width: TEXT_AREA.right - TEXT_AREA.x + 1, height: TEXT_AREA.bottom - TEXT_AREA.y + 1 });
  for (let y = TEXT_AREA.y; y <= TEXT_AREA.bottom; y += 1) {
    for (let x = TEXT_AREA.x; x <= TEXT_AREA.right; x += 1) {
      const v = (y * viewer.width + x) * 4;
      const sx = Math.round(x + dx), sy = Math.round(y + dy);
      let equal = false, lit = false;
      if (sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height) {
        const s = (sy * shot.width + sx) * 4;
        equal = [0, 1, 2].every((c) => viewer.data[v + c] === shot.data[s + c]);
        lit = [0, 1, 2].some((c) => viewer.data[v + c] !== 0 || shot.data[s + c] !== 0);
      }
      total += 1;
      if (equal) same += 1;
      if (lit) {
        ink += 1;
        if (equal) inkSame += 1;
      }
      const d = ((y - TEXT_AREA.y) * diff.width + (x - TEXT_AREA.x)) * 4;
      diff.data[d] = equal ? 0 : 255;
      diff.data[d + 1] = equal && lit ? 96 : 0;
      diff.data[d + 2] = 0;
      diff.data[d + 3] = 255;
    }
  }
  const match = same / total, inkMatch = ink ? inkSame / ink : 1;
  if (match < MIN_MATCH || inkMatch < MIN_MATCH) {
    const out = path.join(os.tmpdir(), `quillmere-export-diff-${two(number)}-${process.pid}.png`);
    fs.writeFileSync(out, PNG.sync.write(diff));
    fail(`${name} matches the viewer in ${(100 * match).toFixed(3)} % of the text area and ` +
         `${(100 * inkMatch).toFixed(3)} % of its lit pixels; differences (red) in ${out}`);
  }
  return { same, total, ink, inkSame };
}

// Page 11 is the one the viewer opens with; every other page's first screen is held to the same mark.
async function comparePages(browser, expected) {
  let worst = 1;
  for (let p = 1; p <= 20; p += 1) {
    const r = await comparePage(browser, p, expected.pages[p - 1].length);
    if (p === 11)
      console.log(`page 11 text area: ${r.same} of ${r.total} pixels equal (${(100 * r.same / r.total).toFixed(3)} %); ` +
                  `of the ${r.ink} pixels lit in either picture ${(100 * r.inkSame / r.ink).toFixed(3)} % equal`);
    worst = Math.min(worst, r.ink ? r.inkSame / r.ink : 1);
  }
  console.log(`all 20 pages' first screens: at least ${(100 * worst).toFixed(3)} % of lit pixels equal`);
}

// WCAG contrast of an "rgb(r, g, b)" colour on black.
function contrastOnBlack(css) {
  const [r, g, b] = css.match(/\d+/g).slice(0, 3).map((v) => {
    const c = Number(v) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05) / 0.05;
}

// Each run takes its colour variant's palette; a reader asking for more contrast gets lifted palettes
// whose brightest ink reaches 7:1 on the black panel. The page's text is found by the browser's search.
async function checkRuns(page, file) {
  const runs = async () =>
    page.$$eval('pre.page span', (spans) =>
      spans.map((s) => ({ cls: s.className, palette: getComputedStyle(s).fontPalette, color: getComputedStyle(s).color })));
  for (const r of await runs())
    if (r.palette !== `--${r.cls}`) fail(`${file}: run "${r.cls}" drawn with palette ${r.palette}`);
  // Puppeteer's own emulation does not know this feature; the DevTools protocol does.
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-contrast', value: 'more' }] });
  for (const r of await runs()) {
    if (r.palette !== `--${r.cls}-more` || contrastOnBlack(r.color) < 7) {
      fail(`${file}: with more contrast, run "${r.cls}" has palette ${r.palette}, colour ${r.color}`);
      break;
    }
  }
  await cdp.send('Emulation.setEmulatedMedia', { features: [] });
  await cdp.detach();
  const phrase = await page.$eval('pre.page', (pre) =>
    pre.innerText.split('\n').map((l) => l.trim()).filter((l) => /^[\x20-\x7e]+$/.test(l))
      .sort((a, b) => b.length - a.length)[0] ?? null);
  // Selecting the page copies its text as the browser reads it.
  const selection = await page.$eval('pre.page', (pre) => {
    const range = document.createRange();
    range.selectNodeContents(pre);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    const text = getSelection().toString();
    getSelection().removeAllRanges();
    return { text, inner: pre.innerText };
  });
  // An empty last line has no text to select: the two may differ only in trailing line breaks.
  if (selection.text.replace(/\n+$/, '') !== selection.inner.replace(/\n+$/, ''))
    fail(`${file}: the selected text differs from the page's text`);
  if (phrase && !(await page.evaluate((p) => window.find(p, true), phrase.slice(0, 40))))
    fail(`${file}: the browser's search does not find "${phrase.slice(0, 40)}"`);
}

// Every page read back through the browser, and every link and resource of every file.
async function checkPagesAndLinks(browser, base, expected, table) {
  const files = fs.readdirSync(siteDir).filter((f) => f.endsWith('.html')).sort();
  const wanted = ['index.html'];
  for (let p = 1; p <= 20; p += 1) wanted.push(`page${String(p).padStart(2, '0')}.html`);
  for (const w of wanted) if (!files.includes(w)) fail(`${w} missing from the site`);
  const ids = new Map();
  const links = [];
  for (const file of files) {
    const page = await open(browser, `${base}/${file}`);
    const info = await page.evaluate(() => ({
      ids: [...document.querySelectorAll('[id]')].map((e) => e.id),
      links: [...document.querySelectorAll('[href], [src]')].map((e) => e.getAttribute('href') ?? e.getAttribute('src')),
      text: document.querySelector('pre.page')?.innerText ?? null,
      lang: document.documentElement.lang,
      h1: document.querySelectorAll('h1').length,
      title: document.title,
      imagesWithoutAlt: [...document.querySelectorAll('img:not([alt])')].length,
    }));
    const m = /^page(\d\d)\.html$/.exec(file);
    if (m) await checkRuns(page, file);
    await page.close();
    ids.set(file, new Set(info.ids));
    for (const l of info.links) links.push({ from: file, href: l });
    if (info.lang !== 'en' || info.h1 !== 1 || !info.title || info.imagesWithoutAlt)
      fail(`${file}: lang "${info.lang}", ${info.h1} h1 headings, title "${info.title}", ` +
           `${info.imagesWithoutAlt} images without alt text`);
    if (!m) continue;
    const want = expected.pages[Number(m[1]) - 1].map((hex) =>
      hex.match(/../g).map((h) => table[parseInt(h, 16)]).join('').replace(/ +$/, ''));
    if (info.text === null) {
      fail(`${file}: no page text`);
      continue;
    }
    const got = info.text.split('\n').map((l) => l.replace(/ +$/, ''));
    if (got.length !== want.length) fail(`${file}: ${got.length} lines of text, the issue has ${want.length}`);
    for (let i = 0; i < Math.min(got.length, want.length); i += 1) {
      if (got[i] !== want[i]) {
        fail(`${file} line ${i}:\n  browser: ${JSON.stringify(got[i])}\n  issue:   ${JSON.stringify(want[i])}`);
        break;
      }
    }
  }
  let checked = 0;
  for (const { from, href } of links) {
    const url = new URL(href, `${base}/${from}`);
    if (!url.href.startsWith(base + '/')) {
      fail(`${from}: link leaves the site: ${href}`);
      continue;
    }
    const target = decodeURIComponent(url.pathname.slice(1));
    const file = path.join(siteDir, target);
    if (!fs.existsSync(file) || !fs.statSync(file).isFile()) fail(`${from}: link to a missing file: ${href}`);
    else if (url.hash && !(ids.get(target)?.has(decodeURIComponent(url.hash.slice(1)))))
      fail(`${from}: link to a missing anchor: ${href}`);
    checked += 1;
  }
  console.log(`${files.length} HTML files read back; ${checked} links and resources resolved`);
}

// The tune files are the embedded bytes: PSID and XM signatures, twelve and four of them.
function checkTunes() {
  const dir = path.join(siteDir, 'tunes');
  const names = fs.readdirSync(dir).sort();
  const sid = names.filter((n) => n.endsWith('.sid')), xm = names.filter((n) => n.endsWith('.xm'));
  if (sid.length !== 12 || xm.length !== 4) fail(`tunes: ${sid.length} PSID and ${xm.length} XM files`);
  for (const n of sid)
    if (fs.readFileSync(path.join(dir, n)).subarray(0, 4).toString('latin1') !== 'PSID') fail(`${n} is not a PSID file`);
  for (const n of xm)
    if (fs.readFileSync(path.join(dir, n)).subarray(0, 17).toString('latin1') !== 'Extended Module: ')
      fail(`${n} is not an XM module`);
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-export-chromium-'));
const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--hide-scrollbars', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, userDataDir: profile });
const server = await serve(siteDir);
try {
  const expected = JSON.parse(fs.readFileSync(expectedFile, 'utf8'));
  await comparePages(browser, expected);
  await checkPagesAndLinks(browser, `http://127.0.0.1:${server.address().port}`, expected, cp437Table());
  checkTunes();
} catch (e) {
  fail(e.stack || String(e));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failures) {
  console.error(`${failures} failures`);
  process.exit(1);
}
console.log('exported site OK');
