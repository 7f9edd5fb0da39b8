// The page's printer, taken out of the built page and run under node with the page's
// own module, whose interpreter of the printer commands lays the pages out: pages,
// lines, looks, and what it leaves out.
//
// Environment: SELFDOC_WEB_PAGE, the built page.
import assert from "node:assert/strict";
import fs from "node:fs";
import vm from "node:vm";
import { finish, test } from "./runner.mjs";

const html = fs.readFileSync(process.env.SELFDOC_WEB_PAGE, "utf8");
const source = html.match(/<script id="selfdoc-printout">([\s\S]*?)<\/script>/);
assert.ok(source, "the page carries its printer in the script selfdoc-printout");
const encoded = html.match(/<script id="selfdoc-module" type="application\/wasm">([\s\S]*?)<\/script>/);
assert.ok(encoded, "the page carries its module");
const context = vm.createContext({});
vm.runInContext(source[1], context);
const printout = context.SelfdocPrintout;

// The module with the printer's imports; the reader's own are never called here.
const module = await WebAssembly.compile(Buffer.from(encoded[1].trim(), "base64"));
const env = {};
for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
  assert.equal(from, "env");
  if (kind !== "function") continue;
  env[name] = printout.imports[name] ||
    (() => { throw new Error("the printer called the reader's import " + name); });
}
const { exports } = await WebAssembly.instantiate(module, { env });

// Through JSON: arrays of the other realm are not deep-equal to this one's.
const pages = (input) => JSON.parse(JSON.stringify(printout.pages(Uint8Array.from(input), exports)));
const pageText = (page) => [...printout.pageText(page)];

const ESC = "\x1B";
const bytes = (text) => [...text].map((c) => c.charCodeAt(0));
// A page's lines as text, the blank ones at its end left out.
function texts(page) {
  const lines = pageText(page);
  while (lines.length && lines[lines.length - 1] === "") lines.pop();
  return lines;
}
// A page's lines as [text, looks] with looks "b", "u", "i" for each run that has one.
function looks(page) {
  return page.lines.map((runs) => runs.map((r) => [String.fromCharCode(...r.codes),
    (r.bold ? "b" : "") + (r.underline ? "u" : "") + (r.italic ? "i" : "")]));
}


const header = (n) => " ".repeat(73 - String(n).length) + n + ".\r\n" + "\r\n".repeat(5);

test("a print run of page length 13: pages, headers, lines and the fill of the last page", () => {
  const run = ESC + "C\x0D" + header(1) + "Line 1\r\n" + "\f" + header(2) + "Line 2\r\n" + "\f" +
              header(3) + "Line 3\r\n" + "\r\n".repeat(6);
  const printed = pages(bytes(run));
  assert.equal(printed.length, 3);
  for (const [n, page] of printed.entries()) {
    assert.equal(page.length, 13);
    assert.deepEqual(texts(page), [" ".repeat(73 - String(n + 1).length) + (n + 1) + ".", "", "", "",
                                   "", "", "Line " + (n + 1)]);
  }
});

test("the default page length is 66 lines; ESC C sets it for the page it is on", () => {
  assert.equal(pages(bytes("A\r\n"))[0].length, 66);
  const [first, second] = pages(bytes("A\r\n" + ESC + "C\x14B\fC"));
  assert.equal(first.length, 20);
  assert.equal(second.length, 20);
  assert.deepEqual(texts(first), ["A", "B"]);
  assert.deepEqual(texts(second), ["C"]);
});

test("emphasised, underlined and italic text", () => {
  const [page] = pages(bytes("a" + ESC + "Eb" + ESC + "-\x01c" + ESC + "4d" + ESC + "F" + ESC +
                             "-\x00" + ESC + "5e\r\n" + ESC + "-1f" + ESC + "-0g"));
  assert.deepEqual(looks(page), [[["a", ""], ["b", "b"], ["c", "bu"], ["d", "bui"], ["e", ""]],
                                 [["f", "u"], ["g", ""]]]);
});

test("tabs stop every eight columns; a long line goes on below", () => {
  const [page] = pages(bytes("a\tb\t\tc\r\n" + "x".repeat(85) + "\r\n"));
  assert.deepEqual(texts(page), ["a       b               c", "x".repeat(80), "xxxxx"]);
});

test("line feeds past the page length go on to the next page", () => {
  const printed = pages(bytes(ESC + "C\x0D" + "A\r\n".repeat(13) + "B\r\n"));
  assert.equal(printed.length, 2);
  assert.equal(texts(printed[0]).length, 13);
  assert.deepEqual(texts(printed[1]), ["B"]);
});

test("a line feed alone keeps the column; a carriage return alone goes back", () => {
  const [page] = pages(bytes("ab\ncd\rxy\r\n"));
  assert.deepEqual(texts(page), ["ab", "xycd"]);
});

test("commands it does not know are left out; control codes print as the screen shows them", () => {
  const [page] = pages(bytes("a" + ESC + "@b" + ESC + "x\x00c\x01\x07\x7F\x00d" +
                             ESC + "-\x05e" + ESC + "C\x00\x0Bf\r\n"));
  assert.deepEqual(texts(page), ["abc\x01\x07\x7Fdef"]);
  assert.equal(page.length, 66, "ESC C 0 n (inches) is not taken");
  assert.deepEqual(looks(page), [[["abc\x01\x07\x7Fdef", ""]]]);
});

test("a run longer than the module's room is read whole", () => {
  const printed = pages(bytes(ESC + "C\x0D" + ("x".repeat(79) + "\r\n").repeat(200)));
  assert.equal(printed.length, Math.ceil(200 / 13));
  assert.deepEqual(texts(printed[printed.length - 1]), Array(200 % 13).fill("x".repeat(79)));
});

test("code page 437 bytes are printed; a run cut off inside a command ends there", () => {
  const [page] = pages([0x82, 0xC9, 0x1B, 0x43]);
  assert.deepEqual(page.lines[0][0].codes, [0x82, 0xC9]);
  assert.equal(pages(bytes("")).length, 0);
  assert.equal(pages(bytes(ESC)).length, 0);
  assert.equal(pages(bytes("\f")).length, 1, "a form feed ejects a page, printed or not");
  assert.equal(pages(bytes("\r\n".repeat(70))).length, 0, "line feeds alone take no sheet");
});

finish();
