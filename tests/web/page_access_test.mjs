// The web page as a document people read, copy, search, zoom and hear, in headless
// Chromium: axe-core finds no violation in any state of the page; the accessibility tree
// holds the screen as 25 lines and the text view as every line of the document; copying,
// double clicks and the browser's Find work on text; browser zoom enlarges the glyphs;
// shared links, the browser's own keys, colours forced by the system, reduced motion,
// the page's language and icon, and printing before any print run.
//
// Environment: SELFDOC_WEB_PAGE (the manual's page), SELFDOC_PACK, SELFDOC_WEB_EXPECT,
// SELFDOC_PDFTOTEXT, optionally SELFDOC_CHROMIUM. axe-core comes from tests/web/node_modules
// (scripts/deps --tests installs it). Exit 77 when no browser is found.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Browser, chromiumOrSkip, run } from "./browser.mjs";
import { READ_PAGE, compare, expectedScreens } from "./screens.mjs";
import { finish, test } from "./runner.mjs";

const page = path.resolve(process.env.SELFDOC_WEB_PAGE);
const pack = process.env.SELFDOC_PACK;
const pdftotext = process.env.SELFDOC_PDFTOTEXT || "pdftotext";
const chromium = chromiumOrSkip();
const axeFile = path.join(path.dirname(fileURLToPath(import.meta.url)), "node_modules", "axe-core", "axe.min.js");
if (!fs.existsSync(axeFile)) {
  console.log(`FAIL axe-core is not installed (${axeFile}): run scripts/deps --tests`);
  process.exit(1);
}
const axeSource = fs.readFileSync(axeFile, "utf8");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-web-access-"));

async function openPage(browser, file, { width = 1280, height = 800, touch = false, query = "", ratio = 1 } = {}) {
  const tab = await browser.newPage();
  await tab.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: ratio, mobile: touch });
  if (touch) await tab.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  await tab.send("Page.addScriptToEvaluateOnNewDocument", {
    source: "window.print = () => { window.printCalls = (window.printCalls || 0) + 1; };",
  });
  await tab.open("file://" + path.resolve(file) + query);
  await tab.settle();
  return tab;
}

async function keys(tab, names) {
  for (const name of names) await tab.press(name);
  await tab.settle();
}

// axe-core's violations on the page as it stands, as "rule: target" lines.
async function violations(tab) {
  await tab.evaluate(axeSource + ";0");
  const found = await tab.evaluate(`axe.run(document, { resultTypes: ["violations"] })
    .then((r) => r.violations.map((v) => v.id + " (" + v.impact + "): " +
      v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")))`);
  return found;
}

const rowTexts = `[...document.querySelectorAll("#screen .row")].map((row) =>
  [...row.children].filter((run) => !run.classList.contains("sr")).map((run) => run.textContent).join(""))`;

// The text of each accessibility node that a DOM node shows: the names of the static
// text below it, in order.
async function accessibleText(tab, selector) {
  const { nodes } = await tab.send("Accessibility.getFullAXTree");
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const { root } = await tab.send("DOM.getDocument", { depth: 0 });
  const { nodeIds } = await tab.send("DOM.querySelectorAll", { nodeId: root.nodeId, selector });
  const texts = [];
  for (const nodeId of nodeIds) {
    const { node } = await tab.send("DOM.describeNode", { nodeId });
    const ax = nodes.find((n) => n.backendDOMNodeId === node.backendNodeId);
    if (!ax) {
      texts.push(null);
      continue;
    }
    let text = "";
    const walk = (n) => {
      if (n.role && n.role.value === "StaticText" && !n.ignored) text += n.name.value;
      else for (const child of n.childIds || []) walk(byId.get(child));
    };
    walk(ax);
    texts.push({ role: ax.role && ax.role.value, ignored: ax.ignored, text,
                 level: (ax.properties || []).find((p) => p.name === "level") });
  }
  return { texts, nodes };
}

const browser = await Browser.start(chromium);
try {
  await test("axe-core finds no violation in any state of the page", async () => {
    const states = [
      ["the first page", {}, []],
      ["a phone with the key bar", { width: 390, height: 844, touch: true, ratio: 3 }, []],
      ["the Find prompt", {}, ["f", "k", "e"]],
      ["the help box", {}, ["?"]],
      ["the ended reader", {}, ["Esc"]],
    ];
    const problems = [];
    for (const [name, options, pressed] of states) {
      const tab = await openPage(browser, page, options);
      await keys(tab, pressed);
      for (const v of await violations(tab)) problems.push(name + ": " + v);
      await tab.close();
    }
    // A message on row 25, while it shows for two seconds.
    const message = await openPage(browser, page);
    for (const key of ["F", "z", "q", "x", "Enter"]) await message.press(key);
    assert.match((await message.evaluate(rowTexts))[24], /NOT FOUND/);
    for (const v of await violations(message)) problems.push("a message: " + v);
    await message.close();
    // The text view, opened by its button.
    const view = await openPage(browser, page);
    await view.evaluate('document.getElementById("text-toggle").click()');
    await view.settle();
    assert.ok(await view.evaluate('document.querySelectorAll("#text-lines > span").length > 100'));
    for (const v of await violations(view)) problems.push("the text view: " + v);
    await view.close();
    assert.deepEqual(problems, []);
  });

  await test("the accessibility tree holds the screen as 25 lines and the text view as every line", async () => {
    const tab = await openPage(browser, page);
    await keys(tab, ["PgDn"]);
    const shown = await tab.evaluate(rowTexts);
    const { texts, nodes } = await accessibleText(tab, "#screen > .row");
    assert.equal(texts.length, 25);
    texts.forEach((t, r) => {
      const expected = shown[r].replace(/\s+$/, "");
      assert.ok(t && !t.ignored, `row ${r + 1} is in the tree`);
      // Row 25 starts with where the page stands, for screen readers.
      if (r === 24) assert.match(t.text, new RegExp("^Line 23 of \\d+\\. " + expected.trim().slice(0, 10)));
      else assert.equal(t.text.replace(/\s+$/, ""), expected, `row ${r + 1}`);
    });
    assert.equal(texts[0].role, "heading", "row 1 is the page's heading");
    assert.equal(texts[24].role, "status", "row 25 is a status");
    // No letter a node: a few runs a row.
    const screenTexts = nodes.filter((n) => n.role && n.role.value === "StaticText" && !n.ignored);
    assert.ok(screenTexts.length < 25 * 12, `${screenTexts.length} text nodes`);
    // The document is not read twice: while the text view is closed, the line on row 2
    // is nowhere else in the tree.
    const line = await tab.evaluate(`[...document.querySelectorAll("#screen .row")].slice(1, 24)
      .map((row) => row.firstChild.textContent.trim()).find((text) => text.length > 20)`);
    const elsewhere = nodes.filter((n) => n.role && n.role.value === "StaticText" && !n.ignored &&
                                          n.name.value.includes(line));
    assert.equal(elsewhere.length, 1, `"${line}" once`);

    await tab.evaluate('document.getElementById("text-toggle").click()');
    const lines = await tab.evaluate('[...document.querySelectorAll("#text-lines > span")].map((s) => s.textContent)');
    const view = await accessibleText(tab, "#text-lines > span");
    assert.deepEqual(view.texts.map((t) => t && t.text), lines, "every line of the view in the tree");
    // The view's lines are the document's, as the packer wrote them for browsers without
    // scripts.
    const html = fs.readFileSync(page, "utf8");
    const body = /<pre id="selfdoc-text">([\s\S]*?)<\/pre>/.exec(html)[1]
      .replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, "&");
    assert.deepEqual(lines, body.split("\n").slice(0, -1));
    const heading = await accessibleText(tab, "#text-title");
    assert.equal(heading.texts[0].role, "heading");
    assert.equal(heading.texts[0].text, "selfdoc: the reader's manual");
    await tab.close();
  });

  await test("the text view's button and page.html#text bring the view into sight, its heading focused", async () => {
    const cases = [
      [{ width: 1280, height: 800 }, true], [{ width: 390, height: 844, touch: true, ratio: 3 }, true],
      [{ width: 1280, height: 800, query: "#text" }, false],
    ];
    for (const [options, click] of cases) {
      const tab = await openPage(browser, page, options);
      if (click) await tab.evaluate('document.getElementById("text-toggle").click()');
      // The view is written just after the first screen.
      await tab.evaluate(`new Promise((resolve) => {
        const wait = () => (document.getElementById("text-lines") ? resolve() : setTimeout(wait, 20));
        wait();
      })`);
      const seen = await tab.evaluate(`(() => {
        const top = (id) => document.getElementById(id).getBoundingClientRect().top;
        return { focused: document.activeElement.id, heading: top("text-title"),
                 lines: top("text-lines"), height: innerHeight };
      })()`);
      const size = options.width + " x " + options.height + (options.query || "");
      assert.equal(seen.focused, "text-title", size);
      assert.ok(seen.heading >= 0 && seen.lines < seen.height / 3,
                `${size}: the heading at ${seen.heading}, the lines at ${seen.lines} of ${seen.height}`);
      await tab.close();
    }
  });

  await test("copying rows 2 to 4 gives their lines; a double click selects a word", async () => {
    const tab = await openPage(browser, page);
    const shown = await tab.evaluate(rowTexts);
    const copied = await tab.evaluate(`(() => {
      const rows = document.querySelectorAll("#screen .row");
      const range = document.createRange();
      range.setStartBefore(rows[1].firstChild);
      range.setEndAfter(rows[3].lastChild);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      return getSelection().toString();
    })()`);
    assert.deepEqual(copied.split("\n").map((l) => l.trimEnd()), shown.slice(1, 4).map((l) => l.trimEnd()));
    // A double click on the first word of row 2.
    const word = shown[1].trim().split(" ")[0];
    const column = shown[1].indexOf(word) + 2;
    const at = await tab.evaluate(`(() => {
      const box = document.getElementById("screen").getBoundingClientRect();
      return { x: box.left + (${column} - 0.5) * box.width / 80, y: box.top + 1.5 * box.height / 25 };
    })()`);
    for (const clickCount of [1, 2]) {
      for (const type of ["mousePressed", "mouseReleased"]) {
        await tab.send("Input.dispatchMouseEvent", { type, ...at, button: "left", clickCount });
      }
    }
    assert.equal((await tab.evaluate("getSelection().toString()")).trim(), word.replace(/[:.,]$/, ""));
    await tab.close();
  });

  await test("the browser's Find finds the screen's words, and in the text view any line's", async () => {
    const tab = await openPage(browser, page);
    const shown = await tab.evaluate(rowTexts);
    const word = shown[1].trim().split(" ").find((w) => w.length > 5);
    assert.ok(await tab.evaluate(`window.find(${JSON.stringify(word)})`), "a word on row 2: " + word);
    await tab.close();
    // A word of line 120, far below the screen, in the text view.
    const source = path.join(scratch, "long.txt");
    fs.writeFileSync(source, Array.from({ length: 200 }, (_, i) =>
      i === 119 ? "Line 120 holds the word marmalade" : `Line ${i + 1} of the text`).join("\n") + "\n");
    const packed = path.join(scratch, "long.html");
    run(pack, ["--target", "web", source, "-o", packed]);
    const view = await openPage(browser, packed);
    assert.equal(await view.evaluate('window.find("marmalade")'), false, "not on the screen");
    await view.evaluate('document.getElementById("text-toggle").click()');
    const found = await view.evaluate(`(() => {
      getSelection().removeAllRanges();
      if (!window.find("marmalade")) return null;
      return getSelection().anchorNode.parentElement.closest("#text-lines > span").id;
    })()`);
    assert.equal(found, "line-120");
    await view.close();
  });

  await test("browser zoom to 200 % makes the glyphs larger; the page scrolls to them", async () => {
    const tab = await openPage(browser, page, { width: 1280, height: 800 });
    const glyph = 'parseFloat(getComputedStyle(document.getElementById("screen")).fontSize) * devicePixelRatio';
    const before = await tab.evaluate(glyph);
    // What Ctrl+Plus to 200 % does to a page: twice the device pixels a CSS pixel, half the
    // CSS pixels across the same window.
    await tab.send("Emulation.setDeviceMetricsOverride", { width: 640, height: 400, deviceScaleFactor: 2, mobile: false });
    await tab.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
    const after = await tab.evaluate(glyph);
    assert.ok(after >= before * 1.8, `glyphs of ${before} device pixels became ${after}`);
    assert.ok(await tab.evaluate("document.documentElement.scrollWidth > document.documentElement.clientWidth"),
              "the screen wider than the window scrolls");
    await tab.close();
  });

  await test("a window shrunk from 1280 to 320 pixels gets a screen as wide as it", async () => {
    const tab = await openPage(browser, page, { width: 1280, height: 800 });
    await tab.send("Emulation.setDeviceMetricsOverride", { width: 320, height: 568, deviceScaleFactor: 1, mobile: false });
    await tab.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
    const width = await tab.evaluate('document.getElementById("screen").getBoundingClientRect().width');
    assert.ok(width >= 320 * 0.96 && width <= 320, "the screen is " + width + " pixels wide");
    await tab.close();
  });

  await test("shared links: unknown parameters are left out, the scheme has its own", async () => {
    const cases = [
      ["?fbclid=IwAR0abc", ""], ["?ref=home", ""], ["?3&utm_source=x", "3"], ["?scheme=3", "3"],
      ["?utm_medium=a&scheme=18&b=c", "18"], ["?19&ref=x", "19"], ["?3", "3"],
    ];
    for (const [query, args] of cases) {
      const tab = await openPage(browser, page, { query });
      compare(await tab.evaluate(READ_PAGE), expectedScreens(page, args, [], scratch)[0], query);
      await tab.close();
    }
  });

  await test("Tab, F6, F7, F10 and Alt with arrows or Home are the browser's; the screen shows its focus", async () => {
    const tab = await openPage(browser, page);
    await tab.evaluate(`window.addEventListener("keydown", (e) => { window.lastKey = e.key + (e.defaultPrevented ? ":taken" : ":left"); })`);
    const send = async (key, code, keyCode, modifiers = 0) => {
      const common = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers };
      await tab.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...common });
      await tab.send("Input.dispatchKeyEvent", { type: "keyUp", ...common });
      return tab.evaluate("window.lastKey");
    };
    const before = await tab.evaluate(READ_PAGE);
    for (const [key, code, keyCode, modifiers] of [
      ["F6", "F6", 117], ["F6", "F6", 117, 8], ["F7", "F7", 118], ["F10", "F10", 121],
      ["ArrowLeft", "ArrowLeft", 37, 1], ["ArrowRight", "ArrowRight", 39, 1], ["Home", "Home", 36, 1],
    ]) {
      await tab.evaluate("document.getElementById('screen').focus()");
      assert.equal(await send(key, code, keyCode, modifiers), key + ":left", `${key} with modifiers ${modifiers || 0}`);
    }
    await tab.settle();
    assert.deepEqual(await tab.evaluate(READ_PAGE), before, "the reader got none of them");
    // The screen, focused from the keyboard, shows its ring and says how to leave it.
    await tab.evaluate("document.getElementById('text-toggle').focus()");
    await send("Tab", "Tab", 9);
    assert.equal(await tab.evaluate("document.activeElement.id"), "screen");
    assert.equal(await tab.evaluate("getComputedStyle(document.getElementById('screen')).outlineStyle"), "solid");
    assert.equal(await tab.evaluate("getComputedStyle(document.getElementById('screen-help')).opacity"), "1");
    assert.equal(await send("Tab", "Tab", 9), "Tab:left");
    assert.notEqual(await tab.evaluate("document.activeElement.id"), "screen", "Tab leaves the screen");
    await tab.evaluate("document.getElementById('screen').focus()");
    await send("Tab", "Tab", 9, 8);
    assert.equal(await tab.evaluate("document.activeElement.id"), "text-toggle", "Shift+Tab leads to the text view's button");
    await tab.close();
  });

  await test("the ended reader's dialog has a name, keeps the focus and says how to start again", async () => {
    const tab = await openPage(browser, page);
    await keys(tab, ["Esc"]);
    const { texts } = await accessibleText(tab, "#ended");
    assert.equal(texts[0].role, "alertdialog");
    const { nodes } = await tab.send("Accessibility.getFullAXTree");
    const dialog = nodes.find((n) => n.role && n.role.value === "alertdialog");
    assert.equal(dialog.name.value, "The reader has ended.");
    assert.match(await tab.evaluate("document.getElementById('ended').textContent"), /Enter/);
    await tab.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Tab", code: "Tab", windowsVirtualKeyCode: 9 });
    assert.equal(await tab.evaluate("document.activeElement.id"), "again");
    await tab.close();
  });

  await test("colours forced by the system keep the rows, the title, the status and the match apart", async () => {
    const tab = await openPage(browser, page);
    await keys(tab, ["f", "c", "o", "l", "o", "u", "r", "Enter"]);
    await tab.send("Emulation.setEmulatedMedia", { features: [{ name: "forced-colors", value: "active" }] });
    const seen = await tab.evaluate(`(() => {
      const rows = [...document.querySelectorAll("#screen .row")];
      const mark = document.querySelector("#screen mark");
      const style = (e) => getComputedStyle(e);
      return { heights: rows.map((r) => Math.round(r.getBoundingClientRect().height * 100)),
               screen: Math.round(document.getElementById("screen").getBoundingClientRect().height * 4),
               mark: mark && mark.textContent, markOutline: mark && style(mark).outlineStyle,
               title: style(rows[0]).outlineStyle, status: style(rows[24]).outlineStyle,
               body: style(rows[5]).outlineStyle };
    })()`);
    assert.equal(seen.mark.toLowerCase(), "colour");
    assert.equal(seen.markOutline, "solid");
    assert.equal(seen.title, "solid");
    assert.equal(seen.status, "solid");
    assert.equal(seen.body, "none");
    assert.ok(seen.heights.every((h) => Math.abs(h - seen.heights[0]) <= 1 && Math.abs(h * 25 - seen.screen * 25) <= 25 * 100),
              "every row the full height: " + seen.heights.join(" "));
    // The text view marks the match without colour too.
    await tab.evaluate('document.getElementById("text-toggle").click()');
    assert.equal(await tab.evaluate('getComputedStyle(document.querySelector("#text-view mark")).outlineStyle'), "solid");
    // With reduced motion nothing blinks.
    await tab.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-reduced-motion", value: "reduce" }] });
    await keys(tab, ["f"]);  // the field's cursor shows
    assert.equal(await tab.evaluate('getComputedStyle(document.getElementById("cursor")).animationName'), "none");
    await tab.close();
  });

  await test("the page says its language, English unless packed with --lang, and carries an icon", async () => {
    const source = path.join(scratch, "deutsch.txt");
    fs.writeFileSync(source, "Ein kleiner Text.\n");
    const packed = path.join(scratch, "deutsch.html");
    run(pack, ["--target", "web", "--lang", "de", source, "-o", packed]);
    for (const [file, lang] of [[page, "en"], [packed, "de"]]) {
      const tab = await openPage(browser, file);
      assert.equal(await tab.evaluate("document.documentElement.lang"), lang);
      const icon = await tab.evaluate('document.querySelector("link[rel=icon]").href');
      assert.match(icon, /^data:image\/svg\+xml,/);
      const loaded = await tab.evaluate(`new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(image.naturalWidth > 0);
        image.onerror = () => resolve(false);
        image.src = document.querySelector("link[rel=icon]").href;
      })`);
      assert.ok(loaded, "the icon is an image");
      await tab.close();
    }
  });

  await test("held sideways, row 25 and the key bar show without scrolling", async () => {
    const tab = await openPage(browser, page, { width: 844, height: 390, touch: true, ratio: 3 });
    const m = await tab.evaluate(`(() => {
      const rows = document.querySelectorAll("#screen .row");
      const buttons = [...document.querySelectorAll("#keybar button")].map((b) => b.getBoundingClientRect());
      return { bottom: rows[24].getBoundingClientRect().bottom, keys: buttons.map((b) => [b.right, b.bottom]) };
    })()`);
    assert.ok(m.bottom <= 390.01, "row 25 ends at " + m.bottom);
    for (const [right, bottom] of m.keys) assert.ok(right <= 844.01 && bottom <= 390.01, "a key at " + right + ", " + bottom);
    // The key bar's Text opens the document as text, for reading on the phone.
    const at = await tab.evaluate(`(() => {
      const r = document.querySelector("#keybar [data-text-view]").getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    })()`);
    await tab.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ ...at, id: 1 }] });
    await tab.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await tab.settle();
    assert.equal(await tab.evaluate('document.getElementById("text-view").hidden'), false);
    await tab.close();
  });

  await test("printing before any print run prints the document as text, black on white", async () => {
    const tab = await openPage(browser, page);
    await tab.send("Emulation.setEmulatedMedia", { media: "print" });
    await tab.evaluate("window.dispatchEvent(new Event('beforeprint'))");
    const colour = await tab.evaluate('getComputedStyle(document.getElementById("text-lines")).color');
    assert.equal(colour, "rgb(0, 0, 0)");
    await tab.send("Emulation.setEmulatedMedia", { media: "" });
    const { data } = await tab.send("Page.printToPDF", {});
    const pdf = path.join(scratch, "text.pdf");
    fs.writeFileSync(pdf, Buffer.from(data, "base64"));
    const printed = run(pdftotext, [pdf, "-"]).replace(/\s+/g, " ");
    const lines = await tab.evaluate('[...document.querySelectorAll("#text-lines > span")].map((s) => s.textContent)');
    // Every line, the longest too, whole.
    const longest = lines.reduce((a, b) => (b.trim().length > a.trim().length ? b : a));
    for (const line of [lines[0], longest, lines[119], lines[lines.length - 2]]) {
      const text = line.trim().replace(/\s+/g, " ");
      if (text) assert.ok(printed.includes(text), "printed: " + text);
    }
    await tab.close();
  });
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
finish();
