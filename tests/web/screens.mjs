// What the browser tests compare: the page's cells as the browser shows them, and the
// test PC's screens after the same keys (SELFDOC_WEB_EXPECT).
import assert from "node:assert/strict";
import { run } from "./browser.mjs";

const PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0],
  [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85],
  [255, 85, 255], [255, 255, 85], [255, 255, 255],
].map(([r, g, b]) => `rgb(${r}, ${g}, ${b})`);

// The test PC's screens for the page's document: before any key and after each one.
export function expectedScreens(pagePath, args, keys, cwd, adapter = "vga", printed = null) {
  const options = printed ? ["--printed", printed] : [];
  const out = run(process.env.SELFDOC_WEB_EXPECT, [...options, pagePath, adapter, args, ...keys], { cwd });
  return out.trim().split("\n").map((line) => JSON.parse(line));
}

// What the page shows: each cell's glyph and computed colours (the rows' runs taken
// apart), and the cursor.
export const READ_PAGE = `(() => {
  for (const a of document.getAnimations()) { a.pause(); a.currentTime = 0; }
  const screen = document.getElementById("screen");
  const cells = [];
  for (const row of screen.querySelectorAll(".row")) {
    // The row's backgrounds: a gradient of hard colour stops at percentages of its width,
    // each colour from one stop to the next of the same colour.
    const stops = [];
    for (const m of getComputedStyle(row).backgroundImage.matchAll(
      /(rgba?\\([^)]*\\))((?: [\\d.]+%)+)/g)) {
      for (const at of m[2].trim().split(" ")) stops.push([m[1], parseFloat(at)]);
    }
    const backgroundAt = (column) => {
      const at = (column + 0.5) * 1.25;
      for (let i = 0; i + 1 < stops.length; i++) {
        if (stops[i][0] === stops[i + 1][0] && stops[i][1] <= at && at < stops[i + 1][1]) return stops[i][0];
      }
      return "none";
    };
    for (const run of row.children) {
      if (run.classList.contains("sr")) continue;  // what only a screen reader hears
      const style = getComputedStyle(run);
      for (const glyph of run.textContent) {
        cells.push([glyph, style.color, backgroundAt(cells.length % 80), run.classList.contains("k"),
                    style.textDecorationLine === "underline"]);
      }
    }
  }
  const cursor = document.getElementById("cursor");
  const box = screen.getBoundingClientRect(), c = cursor.getBoundingClientRect();
  const shown = getComputedStyle(cursor).display !== "none";
  return { cells, cursor: shown,
           cursorColumn: shown ? Math.round((c.left - box.left) / box.width * 80) : -1,
           cursorRow: shown ? Math.floor((c.top - box.top) / box.height * 25) : -1,
           ended: !document.getElementById("ended").hidden };
})()`;

// How a monochrome screen shows an attribute: light grey or white on black, reverse
// video for black on grey, nothing for black on black, underlined for blue on black.
function monochromeLook(attr) {
  const fg = attr & 7, bg = (attr >> 4) & 7;
  if (fg === 0 && bg === 0) return { colour: 0, background: 0, underline: false };
  if (fg === 0 && bg === 7) return { colour: 0, background: 7, underline: false };
  return { colour: attr & 8 ? 15 : 7, background: 0, underline: fg === 1 && bg === 0 };
}

function colourLook(attr, blink) {
  return { colour: attr & 15, background: blink ? (attr >> 4) & 7 : attr >> 4, underline: false };
}

export function compare(shown, expected, where) {
  assert.equal(shown.cells.length, 2000, where + ": the page has 2000 cells");
  for (let i = 0; i < 2000; i++) {
    const attr = expected.attrs[i];
    const look = expected.monochrome ? monochromeLook(attr) : colourLook(attr, expected.blink);
    const blink = expected.blink && (attr & 0x80) !== 0;
    const [glyph, colour, back, blinking, underline] = shown.cells[i];
    const at = `${where}, row ${Math.floor(i / 80) + 1} column ${(i % 80) + 1}`;
    const of = " of attribute " + attr.toString(16);
    assert.equal(glyph, expected.glyphs[i], at + ": glyph");
    assert.equal(colour, PALETTE[look.colour], at + ": colour" + of);
    assert.equal(back, PALETTE[look.background], at + ": background" + of);
    assert.equal(blinking, blink, at + ": blink" + of);
    assert.equal(underline, look.underline, at + ": underline" + of);
  }
  assert.equal(shown.cursor, expected.cursor, where + ": cursor shown");
  if (expected.cursor) {
    assert.deepEqual([shown.cursorColumn, shown.cursorRow],
                     [expected.cursorColumn, expected.cursorRow], where + ": cursor place");
  }
  assert.equal(shown.ended, expected.ended, where + ": the page says the reader ended");
}

