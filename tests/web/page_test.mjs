// The web page reader in headless Chromium, driven by real key events: after every key
// the page's 2000 cells (glyph, colour, background) and its cursor must equal the test
// PC's screen memory after the same keys, and an export must download exactly the
// bytes the test PC writes.
//
// Environment: SELFDOC_WEB_PAGE (the manual's page), SELFDOC_PACK, SELFDOC_WEB_EXPECT
// (the test PC's screens), optionally SELFDOC_CHROMIUM. Exit 77 when no browser is
// found: the test is then skipped.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Browser, chromiumOrSkip, run } from "./browser.mjs";
import { READ_PAGE, compare, expectedScreens } from "./screens.mjs";
import { finish, test } from "./runner.mjs";

const page = process.env.SELFDOC_WEB_PAGE;
const pack = process.env.SELFDOC_PACK;
const chromium = chromiumOrSkip();

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-web-test-"));

// Opens the page with `args`, presses `keys` one by one and compares every screen.
async function checkKeys(browser, name, pagePath, args, keys, downloads, adapter = "vga") {
  const expected = expectedScreens(pagePath, args, keys, downloads.expectDir, adapter);
  const tab = await browser.newPage();
  await tab.send("Browser.setDownloadBehavior", {
    behavior: "allow", downloadPath: downloads.pageDir, eventsEnabled: true,
  }).catch(() => browser.send("Browser.setDownloadBehavior", {
    behavior: "allow", downloadPath: downloads.pageDir, eventsEnabled: true,
  }));
  const query = args ? "?" + encodeURIComponent(args) : "";
  await tab.open("file://" + path.resolve(pagePath) + query);
  await tab.settle();
  compare(await tab.evaluate(READ_PAGE), expected[0], name + ", at the start");
  for (let i = 0; i < keys.length; i++) {
    await tab.press(keys[i]);
    await tab.settle();
    compare(await tab.evaluate(READ_PAGE), expected[i + 1],
            `${name}, after ${keys.slice(0, i + 1).join(" ")}`);
  }
  return tab;
}

function freshDownloads(name) {
  const base = path.join(scratch, name);
  const downloads = { pageDir: path.join(base, "page"), expectDir: path.join(base, "pc") };
  fs.mkdirSync(downloads.pageDir, { recursive: true });
  fs.mkdirSync(downloads.expectDir, { recursive: true });
  return downloads;
}

async function waitForFile(file, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  while (!fs.existsSync(file)) {
    if (Date.now() > until) throw new Error("no download " + file);
    await new Promise((r) => setTimeout(r, 50));
  }
  // Chromium writes under a temporary name and renames when done.
  await new Promise((r) => setTimeout(r, 100));
}

const cases = [
  // Ctrl-PgUp and Ctrl-PgDn never reach a page: the browser switches tabs with them.
  ["reading", "", ["Down", "Down", "Space", "PgDn", "PgDn", "Up", "PgUp", "End", "Home",
                   "Shift-F3"]],
  ["a menu jump and back", "", ["5", "Down", "9", "3"]],
  ["Find with its highlight, and Repeat", "", ["f", "c", "o", "l", "o", "u", "r", "Enter",
                                               "r", "r"]],
  ["Find of a text that is not there", "", ["F", "z", "q", "x", "Enter"]],
  ["colour scheme 3", "3", ["PgDn", "F", "k", "e", "y", "Enter"]],
  ["colour scheme 18", "18", ["Down"]],
  ["a colour number out of range", "19", []],
  ["Esc ends the reader", "", ["Down", "Esc"]],
];


const browser = await Browser.start(chromium);
try {
  for (const [name, args, keys] of cases) {
    await test(name, async () => {
      const tab = await checkKeys(browser, name, page, args, keys, freshDownloads("keys"));
      await tab.close();
    });
  }

  await test("export downloads exactly the bytes the PC writes, under the name typed", async () => {
    const downloads = freshDownloads("export");
    const keys = ["End", "p", "f", "c", "o", "p", "y", ".", "t", "x", "t", "Enter"];
    const tab = await checkKeys(browser, "export", page, "", keys, downloads);
    const downloaded = path.join(downloads.pageDir, "copy.txt");
    await waitForFile(downloaded);
    const written = fs.readFileSync(path.join(downloads.expectDir, "copy.txt"));
    assert.ok(written.length > 10000, "the PC wrote the manual's body");
    assert.deepEqual(fs.readFileSync(downloaded), written);
    await tab.close();
  });

  for (const adapter of ["mda", "hercules", "cga", "ega"]) {
    await test(`the page that names the ${adapter} adapter`, async () => {
      const variant = path.join(scratch, adapter + ".html");
      const html = fs.readFileSync(page, "utf8");
      assert.ok(html.includes('data-adapter="vga"'));
      fs.writeFileSync(variant, html.replace('data-adapter="vga"', `data-adapter="${adapter}"`));
      const keys = ["PgDn", "f", "k", "e", "y", "Enter", "Esc"];
      const tab = await checkKeys(browser, adapter, variant, "", keys, freshDownloads(adapter), adapter);
      await tab.close();
    });
  }

  await test("keys typed while a message shows wait, and are carried out after it", async () => {
    const find = ["F", "z", "q", "x", "Enter"];
    const tab = await checkKeys(browser, "message", page, "", find.slice(0, -1),
                                freshDownloads("message"));
    await tab.press("Enter");
    // The message stays for two seconds while the reader sleeps.
    assert.equal(await tab.evaluate("selfdocPage.state"), "sleep");
    await tab.press("Down");
    await tab.press("PgDn");
    await tab.settle();
    const expected = expectedScreens(page, "", [...find, "Down", "PgDn"], scratch);
    compare(await tab.evaluate(READ_PAGE), expected[find.length + 2], "after the message");
    await tab.close();
  });

  await test("after Esc the page starts the reader again", async () => {
    const tab = await checkKeys(browser, "restart", page, "", ["PgDn", "Esc"], freshDownloads("again"));
    await tab.press("Enter");
    await tab.settle();
    const [first] = expectedScreens(page, "", [], scratch);
    compare(await tab.evaluate(READ_PAGE), first, "started again");
    await tab.close();
  });

  await test("a page packed from UTF-8 text shows its box drawing and colours", async () => {
    const source = path.join(scratch, "boxes.txt");
    fs.writeFileSync(source, [
      "╔════════════╗ *Boxes* and _lines_",
      "║ äöü ß ½ ° ║ ~italic~ text",
      "╚════════════╝ ░▒▓█ ←↑→↓",
      ...Array.from({ length: 40 }, (_, i) => `Line ${i + 1} ─┼─ │`),
    ].join("\n") + "\n");
    const packed = path.join(scratch, "boxes.html");
    run(pack, ["--target", "web", "--markup", "--title", "Boxes and colours", "--colours",
               "4F,2E,1A", source, "-o", packed]);
    const tab = await checkKeys(browser, "packed page", packed, "", ["PgDn", "Up"],
                                freshDownloads("packed"));
    assert.equal(await tab.evaluate("document.title"), "Boxes and colours");
    const extracted = run(pack, ["--extract", packed]);
    assert.match(extracted, /╔════════════╗ \*Boxes\*/);
    await tab.close();
  });
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
finish();
