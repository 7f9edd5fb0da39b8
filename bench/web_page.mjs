// The web page reader's size and start: packs a 30000-byte document with
// selfdoc-pack --target web, and opens the page in headless Chromium again and again,
// timing each open from the start of the navigation to the first full screen drawn.
//
// Usage: node bench/web_page.mjs --pack build/selfdoc-pack [--runs N] [--keep DIR]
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

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function firstScreens(browser, file) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const tab = await browser.newPage();
    await tab.open("file://" + file);
    await tab.settle();
    times.push(await tab.evaluate("selfdocPage.firstScreenAt"));
    await tab.close();
  }
  return times;
}

const browser = await Browser.start(chromium);
try {
  const rows = [["document bytes", String(doc.bytes)], ["page bytes", String(pageBytes)]];
  if (fs.existsSync(manual)) rows.push(["page bytes, the manual", String(fs.statSync(manual).size)]);
  const times = await firstScreens(browser, page);
  rows.push(["ms to first full screen: median", median(times).toFixed(1)]);
  rows.push(["ms to first full screen: slowest", Math.max(...times).toFixed(1)]);
  rows.push(["ms to first full screen: fastest", Math.min(...times).toFixed(1)]);
  const width = Math.max(...rows.map(([name]) => name.length));
  console.log(`The web page reader, ${runs} opens in headless Chromium (${chromium})`);
  for (const [name, value] of rows) console.log(name.padEnd(width + 2) + value.padStart(8));
} finally {
  await browser.close();
  if (!keep) fs.rmSync(dir, { recursive: true, force: true });
}
