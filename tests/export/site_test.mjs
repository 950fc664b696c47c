// The exported site in headless Chromium: page 11 looks like the viewer's page panel, every page's text
// reads back as the compiled-in issue's text, every link and resource resolves, from file:// and http://.
//
// Then as visitors use it: names in block letters reach search and screen readers, phones and zoom never
// scroll the document sideways, columns hold without the web fonts, print is dark on white, no seams at
// fractional scales, the contrast switch is remembered, axe-core finds nothing, every page is described.
//
// usage: node site_test.mjs SITE_DIR EXPECTED.json VIEWER_DIR RELEASES.csv
//   (VIEWER_DIR holds pagepng's frames, viewer-pageNN.png; RELEASES.csv is the issue's release table)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const [siteDir, expectedFile, viewerDir, releasesFile] = process.argv.slice(2).map((p) => path.resolve(p));
if (!releasesFile) {
  console.error('usage: node site_test.mjs SITE_DIR EXPECTED.json VIEWER_DIR RELEASES.csv');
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
  '.sid': 'audio/prs.sid', '.xm': 'audio/xm', '.js': 'text/javascript', '.xml': 'application/xml',
  '.txt': 'text/plain',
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
  const box = await page.$eval('.page', (e) => {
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
  for (let p = 1; p <= expected.pages.length; p += 1) {
    const r = await comparePage(browser, p, expected.pages[p - 1].length);
    if (p === 11)
      console.log(`page 11 text area: ${r.same} of ${r.total} pixels equal (${(100 * r.same / r.total).toFixed(3)} %); ` +
                  `of the ${r.ink} pixels lit in either picture ${(100 * r.inkSame / r.ink).toFixed(3)} % equal`);
    worst = Math.min(worst, r.ink ? r.inkSame / r.ink : 1);
  }
  console.log(`all ${expected.pages.length} pages' first screens: at least ${(100 * worst).toFixed(3)} % of lit pixels equal`);
}

// WCAG contrast of an "rgb(r, g, b)" colour on black.
function contrastOnBlack(css) {
  const [r, g, b] = css.match(/\d+/g).slice(0, 3).map((v) => {
    const c = Number(v) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05) / 0.05;
}

// The page's lines as a sighted reader sees them, from the DOM: each <pre> line, each one-line heading,
// each table row; the names hidden for screen readers (.vh) are not drawn and are left out.
const PAGE_LINES = `(() => {
  const lines = [];
  const linesOf = (text) => {
    const l = text.split('\\n');
    if (text.endsWith('\\n')) l.pop();
    return l;
  };
  const walk = (el) => {
    for (const child of el.children) {
      if (child.classList.contains('vh')) continue;
      if (child.tagName === 'PRE') lines.push(...linesOf(child.textContent));
      else if (child.tagName === 'TABLE') for (const tr of child.rows) lines.push(tr.textContent);
      else if (/^H[1-6]$/.test(child.tagName)) lines.push(child.textContent);
      else walk(child);
    }
  };
  walk(document.querySelector('.page'));
  return lines;
})()`;

// Each run takes its colour variant's palette; a reader asking for more contrast gets lifted palettes
// whose brightest ink reaches 7:1 on the black panel. The page's text is found by the browser's search.
async function checkRuns(page, file) {
  const runs = async () =>
    page.$$eval('.page span', (spans) =>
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
  const phrase = (await page.evaluate(PAGE_LINES)).map((l) => l.trim()).filter((l) => /^[\x20-\x7e]+$/.test(l))
    .sort((a, b) => b.length - a.length)[0] ?? null;
  // Selecting the page copies its lines (table cells apart by tabs), the hidden names among them; an
  // empty table row copies as nothing, so only lines with text are compared.
  const selection = await page.$eval('.page', (pre) => {
    const range = document.createRange();
    range.selectNodeContents(pre);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    const text = getSelection().toString();
    getSelection().removeAllRanges();
    return { text, names: [...pre.querySelectorAll('.vh')].map((e) => e.textContent) };
  });
  const copied = selection.text.replace(/\t/g, '').split('\n').filter((l) => !selection.names.includes(l))
    .map((l) => l.replace(/ +$/, '')).filter((l) => l);
  const shown = (await page.evaluate(PAGE_LINES)).map((l) => l.replace(/ +$/, '')).filter((l) => l);
  const differs = shown.findIndex((l, i) => copied[i] !== l);
  if (differs >= 0 || copied.length !== shown.length)
    fail(`${file}: the selected text differs from the page's text at line ${differs}: ` +
         `${JSON.stringify(copied[differs])} for ${JSON.stringify(shown[differs])}`);
  if (phrase && !(await page.evaluate((p) => window.find(p, true), phrase.slice(0, 40))))
    fail(`${file}: the browser's search does not find "${phrase.slice(0, 40)}"`);
}

// Every page read back through the browser, and every link and resource of every file.
async function checkPagesAndLinks(browser, base, expected, table) {
  const files = fs.readdirSync(siteDir).filter((f) => f.endsWith('.html')).sort();
  const wanted = ['index.html'];
  for (let p = 1; p <= expected.pages.length; p += 1) wanted.push(`page${String(p).padStart(2, '0')}.html`);
  for (const w of wanted) if (!files.includes(w)) fail(`${w} missing from the site`);
  const ids = new Map();
  const metadata = new Map();
  const links = [];
  for (const file of files) {
    const page = await open(browser, `${base}/${file}`);
    const info = await page.evaluate(() => ({
      ids: [...document.querySelectorAll('[id]')].map((e) => e.id),
      links: [...document.querySelectorAll('[href]:not([rel=canonical]), [src]')]
        .map((e) => e.getAttribute('href') ?? e.getAttribute('src')),
      canonical: document.querySelector('link[rel=canonical]')?.href ?? '',
      description: document.querySelector('meta[name=description]')?.content ?? '',
      lang: document.documentElement.lang,
      h1: document.querySelectorAll('h1').length,
      title: document.title,
      imagesWithoutAlt: [...document.querySelectorAll('img:not([alt])')].length,
    }));
    const m = /^page(\d\d)\.html$/.exec(file);
    const text = m && (await page.$('.page')) ? await page.evaluate(PAGE_LINES) : null;
    if (m) await checkRuns(page, file);
    await page.close();
    ids.set(file, new Set(info.ids));
    metadata.set(file, info);
    for (const l of info.links) links.push({ from: file, href: l });
    if (info.lang !== 'en' || info.h1 !== 1 || !info.title || info.imagesWithoutAlt)
      fail(`${file}: lang "${info.lang}", ${info.h1} h1 headings, title "${info.title}", ` +
           `${info.imagesWithoutAlt} images without alt text`);
    if (!m) continue;
    const want = expected.pages[Number(m[1]) - 1].map((hex) =>
      hex.match(/../g).map((h) => table[parseInt(h, 16)]).join('').replace(/ +$/, ''));
    if (text === null) {
      fail(`${file}: no page text`);
      continue;
    }
    const got = text.map((l) => l.replace(/ +$/, ''));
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
  checkMetadata(metadata);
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

// Runs job(item) for every item, a few pages at a time.
async function eachFile(items, job, tabs = 3) {
  const queue = [...items];
  await Promise.all(Array.from({ length: tabs }, async () => {
    while (queue.length) await job(queue.shift());
  }));
}

// The index and every page of the issue (as many as the issue has).
let pageCount = 0;
const htmlFiles = () => ['index.html', ...Array.from({ length: pageCount }, (_, i) => `page${two(i + 1)}.html`)];

// The groups of the release table, as block letters can spell them (capitals, digits, spaces).
function tableGroups() {
  const groups = new Set();
  for (const line of fs.readFileSync(releasesFile, 'utf8').split('\n').slice(1)) {
    if (!line.trim()) continue;
    const fields = line.match(/("([^"]|"")*"|[^,]*)(,|$)/g).map((f) => f.replace(/,$/, ''));
    const group = fields[1].replace(/^"|"$/g, '').replace(/""/g, '"');
    groups.add(group.toUpperCase().replace(/[^A-Z0-9 ]/g, '').replace(/ +/g, ' ').trim());
  }
  return [...groups].sort();
}

function axNodes(node, out = []) {
  if (!node) return out;
  out.push(node);
  for (const c of node.children ?? []) axNodes(c, out);
  return out;
}

// Page 4 names every group of the table as a heading, page 3 and 7 their group; search finds each, and
// the letters' block characters are not in the accessibility tree.
async function checkBlockNames(browser, base) {
  const groups = tableGroups();
  for (const [file, all] of [['page04.html', true], ['page03.html', false], ['page07.html', false]]) {
    const page = await open(browser, `${base}/${file}`);
    const nodes = axNodes(await page.accessibility.snapshot({ interestingOnly: false }));
    const headings = nodes.filter((n) => n.role === 'heading').map((n) => n.name);
    const named = headings.filter((h) => groups.includes(h));
    if (all ? named.join('|') !== groups.join('|') : named.length !== 1)
      fail(`${file}: group headings in the accessibility tree: ${named.length} (${named.slice(0, 3).join(', ')}...), ` +
           `the table has ${groups.length} groups`);
    const blocks = nodes.filter((n) => /[\u2580\u2584\u2588]{3}/.test(n.name ?? '')).length;
    if (blocks) fail(`${file}: ${blocks} accessibility nodes read block characters`);
    for (const name of named) {
      const found = await page.evaluate((n) => { getSelection().removeAllRanges(); return window.find(n, true, false, true); }, name);
      if (!found) fail(`${file}: the browser's search does not find "${name}"`);
    }
    if (all) {
      // An anchor per group, and a list of links to them.
      const links = await page.$$eval('nav.names a', (as) => as.map((a) => [a.textContent, a.getAttribute('href')]));
      const ids = await page.$$eval('.big .vh', (hs) => hs.map((h) => '#' + h.id));
      if (links.length !== groups.length || links.some(([, href], i) => href !== ids[i]))
        fail(`${file}: ${links.length} links to the groups, ${ids.length} anchors`);
    }
    await page.close();
  }
}

// Widths: at 390 pixels and at 200 % zoom (400 CSS pixels at two device pixels each) no document is wider
// than its window; a panel too wide scrolls inside itself, with its lines no smaller than 8 pixels.
async function checkWidths(browser, base) {
  for (const [width, height, scale] of [[390, 844, 3], [400, 300, 2]]) {
    const wide = [];
    await eachFile(htmlFiles(), async (file) => {
      const page = await browser.newPage();
      await page.setViewport({ width, height, deviceScaleFactor: scale });
      await page.goto(`${base}/${file}`, { waitUntil: 'load' });
      const r = await page.evaluate(() => ({
        doc: document.documentElement.scrollWidth, win: window.innerWidth,
        font: document.querySelector('.panel') ? parseFloat(getComputedStyle(document.querySelector('.panel')).fontSize) : 8,
      }));
      if (r.doc > r.win || r.font < 8) wide.push(`${file} (${r.doc} px, lines ${r.font} px)`);
      await page.close();
    });
    if (wide.length) fail(`at ${width} CSS pixels wide: ${wide.join(', ')} wider than the window ${width}`);
  }
}

// Without the web fonts (blocked), every character of a chart page still sits at its column and line:
// one advance a column, one line height a line.
async function checkFallbackColumns(browser, base) {
  for (const file of ['page01.html', 'page05.html', 'page08.html']) {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
    await page.setRequestInterception(true);
    page.on('request', (r) => (r.url().endsWith('.woff2') ? r.abort() : r.continue()));
    await page.goto(`${base}/${file}`, { waitUntil: 'load' });
    const r = await page.evaluate(() => {
      const cells = [];
      let line = 0, col = 0;
      const texts = (el) => {
        for (const child of el.childNodes) {
          if (child.nodeType === Node.TEXT_NODE) {
            for (let i = 0; i < child.data.length; i += 1) {
              if (child.data[i] === '\n') { line += 1; col = 0; continue; }
              if (child.data[i] !== ' ') cells.push({ node: child, i, line, col });
              col += 1;
            }
          } else if (!child.classList?.contains('vh')) {
            texts(child);
          }
        }
      };
      for (const block of document.querySelector('.page').children) {
        if (block.tagName === 'TABLE') for (const tr of block.rows) { texts(tr); line += 1; col = 0; }
        else {
          texts(block);
          if (block.tagName !== 'PRE' && !block.querySelector('pre')) line += 1;
          else if (!block.textContent.endsWith('\n')) line += 1;
          col = 0;
        }
      }
      const range = document.createRange();
      const at = (c) => { range.setStart(c.node, c.i); range.setEnd(c.node, c.i + 1); return range.getBoundingClientRect(); };
      const first = at(cells[0]);
      const advance = first.width;
      const font = [...document.fonts].map((f) => f.status).join(',');
      // Every character of one column at one x; every line one line height below the one above.
      const columnX = new Map();
      let worst = 0, where = null;
      for (let k = 0; k < cells.length; k += 2) {
        const box = at(cells[k]);
        if (!columnX.has(cells[k].col)) columnX.set(cells[k].col, box.left);
        const dx = Math.abs(box.left - columnX.get(cells[k].col));
        const dy = Math.abs(box.top - (first.top + (cells[k].line - cells[0].line) * 12));
        if (Math.max(dx, dy) > worst) { worst = Math.max(dx, dy); where = `line ${cells[k].line} column ${cells[k].col + 1}`; }
      }
      return { worst, where, advance, font, count: cells.length };
    });
    if (r.worst > 0.5 || Math.abs(r.advance - 9) < 0.01)
      fail(`${file} without web fonts (${r.font}): advance ${r.advance} px, a character ${r.worst.toFixed(2)} px off its cell at ${r.where}`);
    await page.close();
  }
}

// Page 11 printed to PDF: white paper, its body text dark.
async function checkPrint(browser, base) {
  const page = await open(browser, `${base}/page11.html`);
  const pdf = path.join(os.tmpdir(), `quillmere-print-${process.pid}.pdf`);
  fs.writeFileSync(pdf, await page.pdf({ format: 'A4', printBackground: true }));
  await page.close();
  const prefix = pdf.replace(/\.pdf$/, '');
  execFileSync('pdftoppm', ['-r', '60', '-f', '1', '-l', '1', '-png', '-singlefile', pdf, prefix]);
  const png = PNG.sync.read(fs.readFileSync(prefix + '.png'));
  fs.rmSync(pdf);
  fs.rmSync(prefix + '.png');
  let white = 0, dark = 0, coloured = 0;
  for (let i = 0; i < png.data.length; i += 4) {
    const [r, g, b] = [png.data[i], png.data[i + 1], png.data[i + 2]];
    if (r > 240 && g > 240 && b > 240) white += 1;
    else if (r < 110 && g < 110 && b < 110) dark += 1;
    else if (Math.max(r, g, b) - Math.min(r, g, b) > 60) coloured += 1;
  }
  const total = png.data.length / 4;
  if (white / total < 0.8 || dark < 2000 || coloured > dark / 20)
    fail(`page 11 printed: ${(100 * white / total).toFixed(1)} % white, ${dark} dark and ${coloured} coloured pixels`);
  else console.log(`page 11 printed: ${(100 * white / total).toFixed(1)} % white paper, ${dark} dark text pixels`);
}

// At fractional scales the half and full blocks side by side on page 7 show no seam: along a bar of
// three full blocks two lines high, every pixel inside is the bar's colour.
async function checkSeams(browser, base) {
  for (const scale of [1.25, 1.5, 1.75, 2.5]) {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 600, deviceScaleFactor: scale });
    await page.goto(`${base}/page07.html`, { waitUntil: 'load' });
    await page.evaluate(() => document.fonts.ready);
    const box = await page.evaluate(() => {
      for (const pre of document.querySelectorAll('.page pre')) {
        const text = pre.textContent;
        const lines = text.split('\n');
        for (let l = 0; l + 1 < lines.length; l += 1) {
          const col = lines[l].indexOf('\u2588\u2588\u2588');
          if (col < 0 || lines[l + 1].slice(col, col + 3) !== '\u2588\u2588\u2588') continue;
          // The text node and offset of that column.
          let offset = lines.slice(0, l).join('\n').length + (l ? 1 : 0) + col;
          const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
          for (let n = walker.nextNode(); n; n = walker.nextNode()) {
            if (offset < n.data.length) {
              const range = document.createRange();
              range.setStart(n, offset);
              range.setEnd(n, offset + 3);
              const r = range.getBoundingClientRect();
              return { x: r.left, y: r.top, w: r.width };
            }
            offset -= n.data.length;
          }
        }
      }
      return null;
    });
    if (!box) {
      fail('page07.html: no bar of full blocks found');
      await page.close();
      return;
    }
    const shot = PNG.sync.read(Buffer.from(await page.screenshot({ clip: { x: box.x, y: box.y, width: box.w, height: 24 } })));
    await page.close();
    const px = (x, y) => shot.data.slice((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3);
    const mid = px(Math.floor(shot.width / 2), Math.floor(shot.height / 4));
    let seams = 0;
    const edge = 2;
    for (let y = edge; y < shot.height - edge; y += 1)
      for (let x = edge; x < shot.width - edge; x += 1)
        if (px(x, y).some((c, i) => Math.abs(c - mid[i]) > 24)) seams += 1;
    if (seams) fail(`page07.html at scale ${scale}: ${seams} pixels inside a bar of full blocks differ from its colour`);
  }
}

// The switch lifts every run to the high-contrast palette and the next page keeps the choice.
async function checkContrastSwitch(browser, base) {
  const palettes = (page) => page.$$eval('.page span', (spans) => spans.map((s) => [s.className, getComputedStyle(s).fontPalette]));
  const page = await open(browser, `${base}/page01.html`);
  await page.click('#more-contrast');
  const lifted = (await palettes(page)).filter(([c, p]) => p !== `--${c}-more`);
  if (lifted.length) fail(`page01.html: with the switch on, ${lifted.length} runs keep the normal palette`);
  await page.goto(`${base}/page02.html`, { waitUntil: 'load' });
  const kept = await page.$eval('#more-contrast', (b) => b.checked);
  const still = (await palettes(page)).filter(([c, p]) => p !== `--${c}-more`);
  if (!kept || still.length) fail(`page02.html after the switch: checked ${kept}, ${still.length} runs in the normal palette`);
  await page.goto(`${base}/index.html`, { waitUntil: 'load' });
  const stated = await page.evaluate(() => [...document.querySelectorAll('.look-more, .look-normal')]
    .filter((e) => e.getClientRects().length).map((e) => e.className));
  if (stated.join() !== 'look-more') fail(`index.html states the look as ${stated.join() || 'nothing'} with the switch on`);
  await page.click('#more-contrast');
  await page.close();
}

// axe-core on every page: every rule in the magazine's own look but colour contrast, which the
// high-contrast look (the switch) must pass.
async function checkAxe(browser, base) {
  const axe = path.join(path.dirname(fileURLToPath(import.meta.url)), 'node_modules', 'axe-core', 'axe.min.js');
  let count = 0;
  await eachFile(htmlFiles(), async (file) => {
    const page = await open(browser, `${base}/${file}`);
    await page.addScriptTag({ path: axe });
    const run = (options) => page.evaluate(async (o) => (await window.axe.run(document, o)).violations
      .map((v) => `${v.id} (${v.nodes.length}: ${v.nodes[0]?.target})`), options);
    // The switch set without its change event, so that the choice stored for other tabs stays.
    const look = (more) => page.$eval('#more-contrast', (b, m) => { b.checked = m; }, more);
    await look(false);
    const plain = await run({ rules: { 'color-contrast': { enabled: false } } });
    await look(true);
    const contrast = await run({ runOnly: ['color-contrast', 'color-contrast-enhanced'] });
    for (const v of [...plain, ...contrast]) fail(`${file}: axe-core: ${v}`);
    count += 1;
    await page.close();
  });
  console.log(`axe-core: ${count} files checked`);
}

// Descriptions, distinct titles, canonical links, the sitemap listing every page, robots.txt naming it.
function checkMetadata(info) {
  const titles = new Set();
  for (const [file, i] of info) {
    if (i.description.length < 20) fail(`${file}: description "${i.description}"`);
    if (titles.has(i.title)) fail(`${file}: title "${i.title}" is another page's too`);
    titles.add(i.title);
    if (!/^https?:\/\//.test(i.canonical) || !i.canonical.endsWith('/' + file)) fail(`${file}: canonical link ${i.canonical}`);
  }
  const sitemap = fs.readFileSync(path.join(siteDir, 'sitemap.xml'), 'utf8');
  const locs = [...sitemap.matchAll(/<loc>([^<]*)<\/loc>/g)].map((m) => m[1]);
  for (const file of htmlFiles())
    if (!locs.some((l) => l === info.get(file)?.canonical)) fail(`sitemap.xml does not list ${file}`);
  const robots = fs.readFileSync(path.join(siteDir, 'robots.txt'), 'utf8');
  if (!robots.includes('Sitemap: ' + locs[0].replace(/index\.html$/, 'sitemap.xml'))) fail('robots.txt does not name the sitemap');
}

// The music page plays a SID tune (a chosen song of a file with several) and an XM tune through its
// audio graph, shows what plays and stops it. The probe listens where the graph meets the speakers.
async function checkPlayer(browser, base) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const connect = AudioNode.prototype.connect;
    window.heard = [];
    AudioNode.prototype.connect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode) {
        const probe = this.context.createAnalyser();
        probe.fftSize = 4096;
        connect.call(this, probe);
        window.heard.push(probe);
      }
      return connect.call(this, target, ...rest);
    };
    window.loudness = () => {
      let sum = 0, n = 0;
      for (const probe of window.heard) {
        const data = new Float32Array(probe.fftSize);
        probe.getFloatTimeDomainData(data);
        for (const v of data) { sum += v * v; n += 1; }
      }
      return n ? Math.sqrt(sum / n) : 0;
    };
  });
  await page.goto(`${base}/page15.html`, { waitUntil: 'load' });
  // Waits as long as a loaded machine may need to compile the worklet; done as soon as it holds.
  const poll = async (what, test, arg = null, ms = 30000) => {
    const until = Date.now() + ms;
    for (;;) {
      const v = await page.evaluate(test, arg);
      if (v) return true;
      if (Date.now() > until) { fail(`page15.html: ${what}`); return false; }
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const rows = await page.$$eval('#tunes tbody tr', (trs) => trs.map((tr) => ({
    title: tr.cells[1].textContent, file: tr.querySelector('a').getAttribute('href'), songs: tr.querySelector('select')?.options.length ?? 1,
  })));
  await poll('no song choice for a PSID file with several songs', () => document.querySelector('#tunes select') !== null);
  const songs = await page.$$eval('#tunes tbody tr', (trs) => trs.map((tr) => tr.querySelector('select')?.options.length ?? 1));
  const sid = songs.findIndex((n, i) => n > 1 && rows[i].file.endsWith('.sid'));
  const xm = rows.findIndex((r) => r.file.endsWith('.xm'));
  for (const [row, song] of [[sid, 2], [xm, 0]]) {
    const buttons = await page.$$('#tunes button.play');
    if (song) await page.select(`#tunes tbody tr:nth-child(${row + 1}) select`, String(song - 1));
    await buttons[row].click();
    const title = rows[row].title;
    await poll(`"${title}" is not shown as playing`, (t) => document.querySelector('.now-playing').textContent.includes(t), title)
      .then(() => page.evaluate((t) => document.querySelector('.now-playing').textContent, title))
      .then((text) => { if (song && !text.includes(`song ${song} of ${songs[row]}`)) fail(`page15.html: playing "${text}"`); });
    // Silence is exactly 0; -60 dB of full scale is sound.
    await poll(`"${title}" is silent`, () => window.loudness() > 0.001);
    const rms = await page.evaluate(() => window.loudness());
    console.log(`page 15: ${rows[row].file}${song ? ` song ${song}` : ''} plays at RMS ${rms.toFixed(3)}`);
    await buttons[row].click();
    await poll(`"${title}" does not stop`, () => document.querySelector('.now-playing').textContent === 'Nothing playing.' &&
      window.loudness() === 0);
    const pressed = await buttons[row].evaluate((b) => b.getAttribute('aria-pressed'));
    if (pressed !== 'false') fail(`page15.html: the button of "${title}" stays pressed`);
  }
  await page.close();
}

// Small things: the index's links reach 24 pixels' height, the credits carry no trailing spaces, the
// animated rule stays sharp when scaled.
async function checkSmallThings(browser, base) {
  const page = await open(browser, `${base}/index.html`);
  const low = await page.$$eval('.menus a', (as) => as.filter((a) => a.getBoundingClientRect().height < 24).map((a) => a.textContent));
  if (low.length) fail(`index.html: links lower than 24 pixels: ${low.join(', ')}`);
  const spaced = await page.$$eval('dl.credits dd', (dds) => dds.filter((d) => d.textContent !== d.textContent.trim()).length);
  if (spaced) fail(`index.html: ${spaced} credits with spaces around them`);
  await page.goto(`${base}/page04.html`, { waitUntil: 'load' });
  const rendering = await page.$eval('.rules image', (i) => getComputedStyle(i).imageRendering);
  if (rendering !== 'pixelated') fail(`page04.html: the animated rule is drawn with image-rendering ${rendering}`);
  await page.close();
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-export-chromium-'));
const args = ['--headless=new', '--disable-gpu', '--autoplay-policy=no-user-gesture-required', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--hide-scrollbars', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, userDataDir: profile });
const server = await serve(siteDir);
try {
  const expected = JSON.parse(fs.readFileSync(expectedFile, 'utf8'));
  pageCount = expected.pages.length;
  await comparePages(browser, expected);
  await checkPagesAndLinks(browser, `http://127.0.0.1:${server.address().port}`, expected, cp437Table());
  checkTunes();
  const base = `http://127.0.0.1:${server.address().port}`;
  await checkBlockNames(browser, base);
  await checkWidths(browser, base);
  await checkFallbackColumns(browser, base);
  await checkPrint(browser, base);
  await checkSeams(browser, base);
  await checkContrastSwitch(browser, base);
  await checkAxe(browser, base);
  await checkSmallThings(browser, base);
  await checkPlayer(browser, base);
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
