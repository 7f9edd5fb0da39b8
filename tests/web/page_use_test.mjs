// The web page used as web pages are, in headless Chromium: the wheel, swipes and taps
// move through the document as the keys do and do nothing inside a prompt; the key bar
// of touch screens; the screen at every window width; the title, description and text
// before any script runs; printing through the browser, page by page against the test
// PC's print run.
//
// Environment: SELFDOC_WEB_PAGE (the manual's page), SELFDOC_PACK, SELFDOC_WEB_EXPECT,
// optionally SELFDOC_CHROMIUM and SELFDOC_PDFTOTEXT. Exit 77 when no browser is found.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Browser, chromiumOrSkip, run } from "./browser.mjs";
import { READ_PAGE, compare, expectedScreens } from "./screens.mjs";
import { finish, test } from "./runner.mjs";

const page = path.resolve(process.env.SELFDOC_WEB_PAGE);
const pack = process.env.SELFDOC_PACK;
const pdftotext = process.env.SELFDOC_PDFTOTEXT || "pdftotext";
const chromium = chromiumOrSkip();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-web-use-"));


// A tab of `width` x `height` CSS pixels (touch: a phone's coarse pointer), at `file`.
async function openPage(browser, file, { width = 1280, height = 800, touch = false, query = "" } = {}) {
  const tab = await browser.newPage();
  await tab.send("Emulation.setDeviceMetricsOverride", {
    width, height, deviceScaleFactor: 1, mobile: touch,
  });
  if (touch) await tab.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  // The print dialog would hold the page: count the calls instead.
  await tab.send("Page.addScriptToEvaluateOnNewDocument", {
    source: "window.print = () => { window.printCalls = (window.printCalls || 0) + 1; };",
  });
  await tab.open("file://" + path.resolve(file) + query);
  await tab.settle();
  return tab;
}

// The centre of cell `column`, `row` (1-based) in CSS pixels of the viewport.
async function cellCentre(tab, column, row) {
  return tab.evaluate(`(() => {
    const box = document.getElementById("screen").getBoundingClientRect();
    return { x: box.left + (${column} - 0.5) * box.width / 80,
             y: box.top + (${row} - 0.5) * box.height / 25 };
  })()`);
}

async function wheel(tab, deltaY, at = { x: 300, y: 300 }) {
  await tab.send("Input.dispatchMouseEvent", { type: "mouseWheel", x: at.x, y: at.y, deltaX: 0, deltaY });
  await tab.settle();
}

async function click(tab, at) {
  for (const type of ["mousePressed", "mouseReleased"]) {
    await tab.send("Input.dispatchMouseEvent", { type, x: at.x, y: at.y, button: "left", clickCount: 1 });
  }
  await tab.settle();
}

// A swipe from `fromY` to `toY` at `x` in `steps` moves, `stepMs` apart; the finger
// rests `restMs` before it lets go. The events carry their times, so that the page sees
// the speed meant whatever the machine's load.
let touchClock = 0;
async function swipe(tab, x, fromY, toY, { steps = 10, stepMs = 30, restMs = 0 } = {}) {
  touchClock = Math.max(touchClock + 1, Date.now() / 1000);
  const touch = (type, touchPoints) =>
    tab.send("Input.dispatchTouchEvent", { type, touchPoints, timestamp: touchClock });
  await touch("touchStart", [{ x, y: fromY, id: 1 }]);
  for (let i = 1; i <= steps; i++) {
    touchClock += stepMs / 1000;
    await touch("touchMove", [{ x, y: fromY + (toY - fromY) * i / steps, id: 1 }]);
  }
  touchClock += restMs / 1000;
  await touch("touchEnd", []);
  await tab.settle();
}

async function rowHeight(tab) {
  return tab.evaluate('document.getElementById("screen").getBoundingClientRect().height / 25');
}

// Checks that the page shows what the test PC shows after `keys`.
async function shows(tab, file, keys, where) {
  const expected = expectedScreens(file, "", keys, scratch);
  compare(await tab.evaluate(READ_PAGE), expected[expected.length - 1], where);
}

const browser = await Browser.start(chromium);
try {
  await test("a wheel notch moves three lines, as Down or Up three times; a large delta pages", async () => {
    const tab = await openPage(browser, page);
    await wheel(tab, 100);
    await shows(tab, page, ["Down", "Down", "Down"], "one notch down");
    await wheel(tab, 50);  // half a notch: a line and a half
    await wheel(tab, 50);
    await shows(tab, page, Array(6).fill("Down"), "two half notches");
    await wheel(tab, -100);
    await shows(tab, page, [...Array(6).fill("Down"), "Up", "Up", "Up"], "one notch up");
    await wheel(tab, 2400);  // 72 lines: three pages and three lines
    await shows(tab, page, [...Array(6).fill("Down"), "Up", "Up", "Up", "PgDn", "PgDn", "PgDn",
                            "Down", "Down", "Down"], "a large delta");
    await tab.close();
  });

  await test("the wheel does nothing in the Find field, a question, the help box or a message", async () => {
    const tab = await openPage(browser, page);
    const prompts = [
      [["f"], ["c", "o", "l", "o", "u", "r", "Enter"]],          // the input field
      [["?"], ["Esc"]],                                          // the help box
      [["p"], ["Esc"]],                                          // Printer or File
      [["p", "p", "Enter"], ["n"]],                              // Pause after each page
    ];
    let keys = [];
    for (const [open, close] of prompts) {
      for (const key of open) await tab.press(key);
      await tab.settle();
      keys = [...keys, ...open];
      await wheel(tab, 300);
      await wheel(tab, -300);
      await shows(tab, page, keys, "wheel in the prompt after " + keys.join(" "));
      assert.equal(await tab.evaluate("!!selfdocPage.keysWaiting()"), false);
      for (const key of close) await tab.press(key);
      await tab.settle();
      keys = [...keys, ...close];
    }
    await shows(tab, page, keys, "after the prompts");
    // While a message shows for two seconds, the wheel is not taken either.
    for (const key of ["F", "z", "q", "Enter"]) await tab.press(key);
    assert.equal(await tab.evaluate("selfdocPage.state"), "sleep");
    await tab.send("Input.dispatchMouseEvent", { type: "mouseWheel", x: 300, y: 300, deltaX: 0, deltaY: 100 });
    await tab.settle();
    await shows(tab, page, [...keys, "F", "z", "q", "Enter"], "wheel during the message");
    await wheel(tab, 100);  // and afterwards it is
    await shows(tab, page, [...keys, "F", "z", "q", "Enter", "Down", "Down", "Down"], "after the message");
    await tab.close();
  });

  await test("a swipe moves a line a row; a flick pages; nothing in a prompt", async () => {
    const tab = await openPage(browser, page, { width: 400, height: 800, touch: true });
    const row = await rowHeight(tab);
    const { x, y: middle } = await cellCentre(tab, 40, 13);
    // Slowly up by three rows and a half, resting before letting go: three lines down.
    await swipe(tab, x, middle, middle - 3.5 * row, { steps: 7, stepMs: 40, restMs: 200 });
    await shows(tab, page, ["Down", "Down", "Down"], "a slow swipe up");
    // Down by two rows, on the black below the screen and its keys.
    await swipe(tab, x, middle + 30 * row, middle + 32.2 * row, { steps: 4, stepMs: 40, restMs: 200 });
    await shows(tab, page, ["Down", "Down", "Down", "Up", "Up"], "a slow swipe down");
    // A quick one: its rows, then a page.
    await swipe(tab, x, middle, middle - 4.5 * row, { steps: 3, stepMs: 10 });
    await shows(tab, page, ["Down", "Down", "Down", "Up", "Up", "Down", "Down", "Down", "Down",
                            "PgDn"], "a flick up");
    // In the Find field nothing moves.
    await tab.press("f");
    await tab.settle();
    await swipe(tab, x, middle, middle - 4.5 * row, { steps: 3, stepMs: 10 });
    await swipe(tab, x, middle, middle + 3.5 * row, { steps: 7, stepMs: 40, restMs: 200 });
    await shows(tab, page, ["Down", "Down", "Down", "Up", "Up", "Down", "Down", "Down", "Down",
                            "PgDn", "f"], "swipes in the Find field");
    await tab.close();
  });

  await test("a click or a tap on a menu entry's digit jumps; elsewhere and in a prompt it does not", async () => {
    const tab = await openPage(browser, page, { width: 768, height: 600, touch: true });
    // The manual's first page: "3. Find and Repeat" on some row.
    const [rowOf, columnOf] = await tab.evaluate(`(() => {
      const rows = [...document.querySelectorAll("#screen .row")].map((row) => row.textContent);
      for (let r = 0; r < 25; r++) {
        const at = rows[r].indexOf("3. Find and Repeat");
        if (at >= 0) return [r + 1, at + 1];
      }
      return [0, 0];
    })()`);
    assert.ok(rowOf > 1, "the menu is on the first page");
    await click(tab, await cellCentre(tab, columnOf + 1, rowOf));  // the full stop after it
    await click(tab, await cellCentre(tab, columnOf + 5, rowOf));  // the text of the entry
    await shows(tab, page, [], "a click beside the digit");
    // In the Find field a click does nothing either.
    await tab.press("f");
    await tab.settle();
    await click(tab, await cellCentre(tab, columnOf, rowOf));
    await tab.press("Esc");
    await tab.settle();
    await shows(tab, page, ["f", "Esc"], "a click in the Find field");
    await click(tab, await cellCentre(tab, columnOf, rowOf));
    await shows(tab, page, ["f", "Esc", "3"], "a click on the digit 3");
    // A tap on the digit 9 that leads back.
    const nine = await tab.evaluate(`document.querySelectorAll("#screen .row")[1].textContent
      .indexOf("9. First page") + 1`);
    assert.ok(nine > 0, "the section's first line leads back with 9");
    const at = await cellCentre(tab, nine, 2);
    await tab.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ ...at, id: 1 }] });
    await tab.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await tab.settle();
    const expected = expectedScreens(page, "", ["f", "Esc", "3", "9"], scratch);
    compare(await tab.evaluate(READ_PAGE), expected[4], "a tap on the digit 9 of the section");
    await tab.close();
  });
  await test("the key bar of a touch screen gives its keys; Find brings up the keyboard", async () => {
    const desk = await openPage(browser, page, { width: 1280, height: 800 });
    assert.equal(await desk.evaluate('getComputedStyle(document.getElementById("keybar")).display'), "none",
                 "no key bar where there is a keyboard");
    await desk.close();
    const tab = await openPage(browser, page, { width: 400, height: 800, touch: true });
    const labels = await tab.evaluate('[...document.querySelectorAll("#keybar button")].map((b) => b.textContent)');
    for (const label of ["PgUp", "PgDn", "Home", "End", "Find", "Repeat", "Print", "Back", "Esc"]) {
      assert.ok(labels.includes(label), "a button " + label);
    }
    const button = async (label) => {
      const at = await tab.evaluate(`(() => {
        const b = [...document.querySelectorAll("#keybar button")].find((b) => b.textContent === "${label}");
        const r = b.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      })()`);
      await tab.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ ...at, id: 1 }] });
      await tab.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      await tab.settle();
    };
    await button("PgDn");
    await button("PgDn");
    await button("PgUp");
    await shows(tab, page, ["PgDn", "PgDn", "PgUp"], "PgDn, PgDn, PgUp from the key bar");
    await button("Find");
    assert.equal(await tab.evaluate("document.activeElement.id"), "typing",
                 "the field that brings up the on-screen keyboard has the focus");
    await tab.send("Input.insertText", { text: "kez" });
    await tab.settle();
    await tab.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Backspace", code: "Backspace",
                                               windowsVirtualKeyCode: 229 });
    await tab.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Backspace", code: "Backspace",
                                               windowsVirtualKeyCode: 229 });
    await tab.settle();
    await tab.send("Input.insertText", { text: "y" });
    await tab.press("Enter");
    await tab.settle();
    assert.notEqual(await tab.evaluate("document.activeElement.id"), "typing",
                    "the on-screen keyboard goes with the field");
    await button("Repeat");
    await shows(tab, page, ["PgDn", "PgDn", "PgUp", "f", "k", "e", "z", "Backspace", "y", "Enter", "r"],
                "Find typed on the on-screen keyboard, then Repeat");
    await button("Back");
    await button("End");
    await button("Home");
    await button("Esc");
    await shows(tab, page, ["PgDn", "PgDn", "PgUp", "f", "k", "e", "z", "Backspace", "y", "Enter", "r",
                            "Backspace", "End", "Home", "Esc"], "Back, End, Home, Esc");
    await tab.close();
  });

  await test("at every width from 320 px the screen fits without a horizontal scroll bar", async () => {
    const sizes = [
      // width, height, touch, what the screen's width must be
      [320, 568, true, "fills"], [400, 800, true, "fills"], [400, 700, false, "fills"],
      [768, 1024, true, 720], [1280, 800, false, "largest"], [1440, 900, false, 1440],
      [800, 360, true, "sideways"], [844, 390, true, "sideways"],  // phones held sideways
    ];
    for (const [width, height, touch, wide] of sizes) {
      const where = `${width} x ${height}${touch ? " (touch)" : ""}`;
      const tab = await openPage(browser, page, { width, height, touch });
      const m = await tab.evaluate(`(() => {
        const r = document.getElementById("screen").getBoundingClientRect();
        const k = document.getElementById("keybar").getBoundingClientRect();
        return { scrollWidth: document.documentElement.scrollWidth, clientWidth: document.documentElement.clientWidth,
                 left: r.left, right: r.right, width: r.width, height: r.height, bottom: r.bottom,
                 keysRight: k.right, keysLeft: k.left, keysBottom: k.bottom, keysShown: k.height > 0 };
      })()`);
      assert.ok(m.scrollWidth <= m.clientWidth, `${where}: no horizontal overflow (${m.scrollWidth} > ${m.clientWidth})`);
      assert.ok(m.left >= 0 && m.right <= width + 0.01 && m.keysRight <= width + 0.01, `${where}: inside the window`);
      const aspect = (m.width / 80) / (m.height / 25) / (9 / 16);
      assert.ok(Math.abs(aspect - 1) < 0.02, `${where}: cells of 9:16 (${aspect})`);
      if (wide === "fills") assert.ok(m.width >= width * 0.96, `${where}: fills the width (${m.width})`);
      if (typeof wide === "number") assert.equal(m.width, wide, `${where}: a whole multiple of 720 x 400`);
      if (wide === "largest") {
        assert.ok(m.width > width - 80 || m.height > height - 25, `${where}: as large as it fits (${m.width} x ${m.height})`);
      }
      assert.ok(m.bottom <= height + 0.01, `${where}: row 25 in the window (${m.bottom})`);
      if (wide === "sideways") {
        // The height filled, the keys beside the screen.
        assert.ok(m.height >= height * 0.96, `${where}: fills the height (${m.height})`);
        assert.ok(m.keysLeft >= m.right - 0.01 && m.keysBottom <= height + 0.01, `${where}: the keys beside the screen`);
      }
      assert.equal(m.keysShown, touch, `${where}: the key bar only for touch`);
      // Whole device pixels a cell, away from the smallest sizes.
      if (m.width >= 720) {
        assert.ok(Number.isInteger(m.width / 80) && Number.isInteger(m.height / 25), `${where}: whole pixels a cell`);
      }
      await tab.close();
    }
  });

  await test("pinch zoom still zooms the page", async () => {
    const tab = await openPage(browser, page, { width: 400, height: 800, touch: true });
    const { x, y } = await cellCentre(tab, 40, 13);
    await tab.send("Input.synthesizePinchGesture", { x, y, scaleFactor: 2, relativeSpeed: 800 });
    const scale = await tab.evaluate("visualViewport.scale");
    assert.ok(scale > 1.5, "zoomed in: " + scale);
    await shows(tab, page, [], "the pinch moved nothing");
    await tab.close();
  });

  await test("the title, the description and the text are in the page before any script runs", async () => {
    const source = path.join(scratch, "cafe.txt");
    fs.writeFileSync(source, "Sand & <sea> \"here\"\n\nThe second *paragraph*.\n");
    const packed = path.join(scratch, "cafe.html");
    const title = 'Café <menu> & "more"';
    run(pack, ["--target", "web", "--markup", "--title", title, source, "-o", packed]);
    const html = fs.readFileSync(packed, "utf8");
    assert.match(html, /<title>Café &lt;menu&gt; &amp; &quot;more&quot;<\/title>/);
    const tab = await browser.newPage();
    await tab.send("Emulation.setScriptExecutionDisabled", { value: true });
    await tab.open("file://" + packed);
    const seen = await tab.evaluate(`({
      title: document.title,
      description: document.querySelector('meta[name="description"]').content,
      text: document.getElementById("selfdoc-text") ? document.getElementById("selfdoc-text").innerText : null,
      stage: getComputedStyle(document.getElementById("stage")).display,
      wide: document.documentElement.scrollWidth <= document.documentElement.clientWidth,
    })`);
    assert.equal(seen.title, title);
    assert.equal(seen.description, 'Sand & <sea> "here"');
    assert.equal(seen.text, 'Sand & <sea> "here"\n\nThe second paragraph.\n');
    assert.equal(seen.stage, "none", "without the script, the text instead of the screen");
    assert.ok(seen.wide);
    await tab.close();
    // With the script the title stays, and the built page carries the manual's.
    const live = await openPage(browser, packed);
    assert.equal(await live.evaluate("document.title"), title);
    await live.close();
    const manual = fs.readFileSync(page, "utf8");
    assert.match(manual, /<title>selfdoc: the reader&#39;s manual<\/title>/);
    assert.match(manual, /<meta name="description" content="selfdoc is a reader of one document/);
  });

  // ---- Printing ---------------------------------------------------------------------------

  // The text of the test PC's print run, page by page: the printer commands left out, tabs
  // to the printer's stops every eight columns.
  function printedPages(bytes) {
    const text = bytes.toString("latin1").replace(/\x1BC[\s\S]|\x1B-[\s\S]|\x1B[EF45]/g, "");
    return text.split("\f").map((sheet) => sheet.split("\r\n").map((line) => {
      let out = "";
      for (const ch of line) out += ch === "\t" ? " ".repeat(8 - out.length % 8) : ch;
      return out;
    }));
  }
  // Lines to compare: blanks at the ends left out and runs of blanks made one (the PDF's
  // text has its blanks from the places of the letters), empty lines left out.
  const comparable = (lines) => lines.map((l) => l.trim().replace(/ +/g, " ")).filter((l) => l !== "");

  const printSource = path.join(scratch, "print.txt");
  const lines = [];
  for (let i = 1; i <= 120; i++) {
    lines.push(i % 10 === 0 ? `Line ${i}: *emphasised*, _underlined_ and ~italic~ words`
             : i % 7 === 0 ? `Line ${i}:\ta tab\tand another` : `Line ${i} of the text to print`);
  }
  fs.writeFileSync(printSource, lines.join("\n") + "\n");
  const printPage = path.join(scratch, "print.html");
  run(pack, ["--target", "web", "--markup", "--title", "Printing test", "--output", "file", printSource,
             "-o", printPage]);

  async function printRun(keys, name) {
    const tab = await openPage(browser, printPage);
    for (const key of keys) await tab.press(key);
    await tab.settle();
    const until = Date.now() + 60000;
    while (!(await tab.evaluate("window.printCalls || 0"))) {
      if (Date.now() > until) throw new Error(name + ": the print dialog was not opened");
      await new Promise((r) => setTimeout(r, 50));
    }
    const printed = path.join(scratch, name + ".prn");
    const expected = expectedScreens(printPage, "", keys, scratch, "vga", printed);
    compare(await tab.evaluate(READ_PAGE), expected[expected.length - 1], name + ": the screen after");
    const { data } = await tab.send("Page.printToPDF", { preferCSSPageSize: true });
    const pdf = path.join(scratch, name + ".pdf");
    fs.writeFileSync(pdf, Buffer.from(data, "base64"));
    await tab.close();
    return { pdf, expected: printedPages(fs.readFileSync(printed)) };
  }

  await test("P, P, Enter, N prints the three pages of the print run through the browser", async () => {
    const { pdf, expected } = await printRun(["p", "p", "Enter", "n"], "three");
    assert.equal(expected.length, 3, "the test PC printed three pages");
    const pages = run(pdftotext, ["-layout", pdf, "-"]).split("\f").slice(0, -1);
    assert.equal(pages.length, 3, "three pages in the PDF");
    pages.forEach((text, n) => {
      assert.deepEqual(comparable(text.split("\n")), comparable(expected[n]), "page " + (n + 1));
    });
    // The header's full stop stands in column 74, as on paper: 73 columns right of the
    // text's first.
    const words = run(pdftotext, ["-bbox", "-f", "1", "-l", "1", pdf, "-"]);
    const left = (word) => Number(new RegExp(`<word xMin="([\\d.]+)"[^>]*>${word}</word>`).exec(words)[1]);
    const right = (word) => Number(new RegExp(`xMax="([\\d.]+)"[^>]*>${word}</word>`).exec(words)[1]);
    const column = (left("print") - left("Line")) / 22;  // "Line 1 of the text to print"
    assert.ok(Math.abs((right("1\\.") - left("Line")) / column - 74) < 0.5, "the header's full stop in column 74");
  });

  await test("page length 40 with a pause: a page for each form feed, lines 1/40 of the page apart, no question", async () => {
    const { pdf, expected } = await printRun(["p", "p", "4", "0", "Enter", "y"], "forty");
    assert.equal(expected.length, 5);
    const pages = run(pdftotext, ["-layout", pdf, "-"]).split("\f").slice(0, -1);
    assert.equal(pages.length, 5);
    pages.forEach((text, n) => {
      assert.deepEqual(comparable(text.split("\n")), comparable(expected[n]), "page " + (n + 1));
    });
    // Where the lines stand: the header on the first of 40 lines, "Line 27" 32 below.
    const words = run(pdftotext, ["-bbox", "-f", "1", "-l", "1", pdf, "-"]);
    const top = (word) => Number(new RegExp(`<word xMin="[\\d.]+" yMin="([\\d.]+)"[^>]*>${word}</word>`).exec(words)[1]);
    const sheet = 792 - 2 * 0.4 * 72;  // a letter page less the margins, in points
    const spacing = (top("27") - top("1\\.")) / 32;  // "Line 27" is 32 lines below the header
    assert.ok(Math.abs(spacing - sheet / 40) < 0.3, `lines ${spacing} points apart, not ${sheet / 40}`);
  });

} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
finish();
