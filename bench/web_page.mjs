// The web page reader's size and start: packs a 30000-byte document with
// selfdoc-pack --target web, and opens the page in headless Chromium again and again,
// timing each open from the start of the navigation to the first full screen drawn.
// Beside it the floor: the same page without the reader's module, its first screen's
// cells (recorded from the reader in the same run) written into the page itself, timed
// the same way, the two pages opened in turn. Then the cost of a key: a line move (Down
// or Up in the middle of a 700-line document) as the main thread's script, style and
// layout, beside its floor, the same rows moved and written by hand in the same page.
//
// Usage: node bench/web_page.mjs --pack build/selfdoc-pack [--runs N] [--keep DIR]
// (--keep DIR keeps the document, the page and the floor page in DIR)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Browser, findChromium, run } from "../tests/web/browser.mjs";

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const pack = option("--pack");
const runs = Number(option("--runs", "15"));
const keep = option("--keep");
if (!pack || !(runs > 0)) {
  console.error("Usage: node bench/web_page.mjs --pack PATH [--runs N] [--keep DIR]");
  process.exit(2);
}
const chromium = findChromium();
if (!chromium) {
  console.error("web_page: no Chromium found on PATH (or set SELFDOC_CHROMIUM)");
  process.exit(2);
}

// Made-up prose in lines of up to 76 columns, up to 30000 bytes of document (each line
// end is one byte there).
function prose(limit) {
  const words = ("the reader shows one document on the text screen of a PC and moves " +
    "through it by lines and pages while a menu entry leads to the line it names and a " +
    "search finds a text in either case").split(" ");
  const lines = [];
  let size = 0, n = 0;
  for (;;) {
    let line = "";
    while (line.length < 70) line += (line ? " " : "") + words[n++ % words.length];
    if (size + line.length + 1 > limit) break;
    lines.push(line);
    size += line.length + 1;
  }
  return { text: lines.join("\n") + "\n", bytes: size };
}

const dir = keep ? path.resolve(keep) : fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-bench-web-"));
fs.mkdirSync(dir, { recursive: true });
const doc = prose(30000);
const source = path.join(dir, "document.txt");
const page = path.join(dir, "document.html");
fs.writeFileSync(source, doc.text);
run(pack, ["--target", "web", "--plain", source, "-o", page]);
const pageBytes = fs.statSync(page).size;
const manual = path.join(path.dirname(path.resolve(pack)), "web", "selfdoc.html");

// 700 lines of 20 to 50 columns, some empty, as a text's lines are.
function lines700() {
  const words = prose(30000).text.replace(/\n/g, " ").split(" ");
  const lines = [];
  let n = 0;
  for (let i = 0; i < 700; i++) {
    const width = i % 9 === 8 ? 0 : 20 + ((i * 37) % 30);
    let line = "";
    while (line.length < width) line += (line ? " " : "") + words[n++ % words.length];
    lines.push(line);
  }
  return lines.join("\n") + "\n";
}
const keySource = path.join(dir, "lines.txt");
const keyPage = path.join(dir, "lines.html");
fs.writeFileSync(keySource, lines700());
run(pack, ["--target", "web", "--plain", keySource, "-o", keyPage]);
const MOVES = 200;

// Milliseconds of script, style and layout a line move costs, each move measured from
// the key event to the layout that shows it: the reader's, and the floor's (row 2 moved
// below row 24 and written with the next line, the status row written).
async function lineMoves(browser, file) {
  const tab = await browser.newPage();
  await tab.open("file://" + file);
  await tab.settle();
  for (let i = 0; i < 10; i++) await tab.press("PgDn");
  await tab.settle();
  const times = await tab.evaluate(`(() => {
    const screen = document.getElementById("screen");
    const reader = [], floor = [];
    const key = (name) => new KeyboardEvent("keydown", { key: name, code: name, bubbles: true });
    for (let i = 0; i < ${MOVES}; i++) {
      const event = key(i % 2 ? "ArrowUp" : "ArrowDown");
      const start = performance.now();
      screen.dispatchEvent(event);
      screen.getBoundingClientRect();
      document.body.offsetHeight;
      reader.push(performance.now() - start);
    }
    // The moves were made: a Down more shows the next line on row 24.
    const before = screen.querySelectorAll(".row")[23].textContent;
    screen.dispatchEvent(key("ArrowDown"));
    if (screen.querySelectorAll(".row")[22].textContent !== before) throw new Error("no line move");
    const line = screen.querySelectorAll(".row")[5].innerHTML;
    const status = screen.querySelectorAll(".row")[24].innerHTML;
    for (let i = 0; i < ${MOVES}; i++) {
      const start = performance.now();
      const rows = screen.querySelectorAll(".row");
      const moved = i % 2 ? rows[23] : rows[1];
      screen.insertBefore(moved, i % 2 ? rows[1] : rows[24]);
      moved.innerHTML = line;
      rows[24].innerHTML = status.replace(/[0-9]+/, String(i));
      screen.getBoundingClientRect();
      document.body.offsetHeight;
      floor.push(performance.now() - start);
    }
    return { reader, floor };
  })()`);
  await tab.close();
  return times;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The page's first screen as the reader drew it: the cells of the screen element.
async function recordFirstScreen(browser, file) {
  const tab = await browser.newPage();
  await tab.open("file://" + file);
  await tab.settle();
  const cells = await tab.evaluate("document.getElementById('screen').innerHTML");
  await tab.close();
  return cells;
}

// The floor page: the reader's page with its module and its script left out, the
// recorded cells in the screen element, and a script that notes when they are there.
function floorPage(html, cells) {
  const module = /<script id="selfdoc-module"[^>]*>[\s\S]*?<\/script>\s*/;
  const script = /<script>\s*"use strict";[\s\S]*?<\/script>/;
  const screen = /(<div id="screen"[^>]*>)(<\/div>)/;
  if (!module.test(html) || !script.test(html) || !screen.test(html)) {
    throw new Error("web_page: the page does not have the parts the floor page is made from");
  }
  const noted = "<script>\"use strict\";\n" +
    "window.selfdocPage = { state: \"key\", firstScreenAt: performance.now(), " +
    "keysWaiting: () => false };\n</script>";
  return html.replace(module, "").replace(script, () => noted)
    .replace(screen, (_, open, close) => open + cells + close);
}

async function openOnce(browser, file) {
  const tab = await browser.newPage();
  await tab.open("file://" + file);
  await tab.settle();
  const at = await tab.evaluate("selfdocPage.firstScreenAt");
  await tab.close();
  return at;
}

const browser = await Browser.start(chromium);
try {
  const rows = [["document bytes", String(doc.bytes)], ["page bytes", String(pageBytes)]];
  if (fs.existsSync(manual)) rows.push(["page bytes, the manual", String(fs.statSync(manual).size)]);
  const floorFile = path.join(dir, "first-screen-floor.html");
  fs.writeFileSync(floorFile, floorPage(fs.readFileSync(page, "utf8"), await recordFirstScreen(browser, page)));
  // In turn, so that a busy machine weighs on both alike.
  const times = [], floorTimes = [];
  for (let i = 0; i < runs; i++) {
    times.push(await openOnce(browser, page));
    floorTimes.push(await openOnce(browser, floorFile));
  }
  const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : "-");
  const moves = await lineMoves(browser, keyPage);
  const p90 = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.9)];
  rows.push(["ms to first full screen: median", median(times).toFixed(1)]);
  rows.push(["ms to first full screen: slowest", Math.max(...times).toFixed(1)]);
  rows.push(["ms to first full screen: fastest", Math.min(...times).toFixed(1)]);
  rows.push(["floor ms: median", median(floorTimes).toFixed(1)]);
  rows.push(["floor ms: slowest", Math.max(...floorTimes).toFixed(1)]);
  rows.push(["floor ms: fastest", Math.min(...floorTimes).toFixed(1)]);
  rows.push(["ratio to the floor: medians", ratio(median(times), median(floorTimes))]);
  rows.push(["line move ms (main thread): median", median(moves.reader).toFixed(2)]);
  rows.push(["line move ms (main thread): 90th percentile", p90(moves.reader).toFixed(2)]);
  rows.push(["line move floor ms: median", median(moves.floor).toFixed(2)]);
  rows.push(["line move floor ms: 90th percentile", p90(moves.floor).toFixed(2)]);
  rows.push(["line move ratio to the floor: medians", ratio(median(moves.reader), median(moves.floor))]);
  const width = Math.max(...rows.map(([name]) => name.length));
  console.log(`The web page reader, ${runs} opens in headless Chromium (${chromium}); the floor:`);
  console.log("the same page without the module, its first screen written into the page;");
  console.log(`line moves: ${MOVES} Down and Up in turn in a 700-line document; their floor: a row`);
  console.log("moved and written and the status row written by hand, in the same page");
  for (const [name, value] of rows) console.log(name.padEnd(width + 2) + value.padStart(8));
} finally {
  await browser.close();
  if (!keep) fs.rmSync(dir, { recursive: true, force: true });
}
