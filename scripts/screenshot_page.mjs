// The web page reader's picture for the README: the page opened in headless Chromium on
// the manual's first page, its screen cut out of the tab as a PNG.
// Usage: node scripts/screenshot_page.mjs PAGE.html OUT.png
import fs from "node:fs";
import path from "node:path";
import { Browser, findChromium } from "../tests/web/browser.mjs";

const [page, out] = process.argv.slice(2);
if (!page || !out) {
  console.error("usage: node scripts/screenshot_page.mjs PAGE.html OUT.png");
  process.exit(2);
}
const chromium = findChromium();
if (!chromium) {
  console.error("screenshot_page: no Chromium found (scripts/deps --pictures installs it)");
  process.exit(1);
}

const browser = await Browser.start(chromium);
try {
  const tab = await browser.newPage();
  await tab.send("Emulation.setDeviceMetricsOverride", {
    width: 700, height: 460, deviceScaleFactor: 1, mobile: false,
  });
  await tab.open("file://" + path.resolve(page));
  await tab.settle();
  // The fonts and the last frame drawn before the picture is taken.
  await tab.evaluate("document.fonts.ready.then(() => new Promise((r) => " +
                     "requestAnimationFrame(() => requestAnimationFrame(r))))");
  const box = await tab.evaluate(
    "(() => { const r = document.getElementById('screen').getBoundingClientRect();" +
    " return { x: r.left, y: r.top, width: r.width, height: r.height }; })()");
  const shot = await tab.send("Page.captureScreenshot", {
    format: "png", clip: { ...box, scale: 1 }, captureBeyondViewport: false,
  });
  fs.writeFileSync(out, Buffer.from(shot.data, "base64"));
  await tab.close();
} finally {
  await browser.close();
}
