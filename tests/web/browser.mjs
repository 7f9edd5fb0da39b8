// Headless Chromium driven over the DevTools protocol on a pipe: start it, open pages,
// press keys as real key events, evaluate expressions. Shared by the browser tests and
// the page benchmark.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

// The browser: $SELFDOC_CHROMIUM, or chromium (or a relative) on PATH; null if none.
export function findChromium() {
  if (process.env.SELFDOC_CHROMIUM) return process.env.SELFDOC_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome", "chrome"]) {
    for (const dir of (process.env.PATH || "").split(":")) {
      const candidate = path.join(dir || ".", name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// The Chromium to test with; without one the test is skipped (exit 77, which ctest reads
// as skipped).
export function chromiumOrSkip() {
  const chromium = findChromium();
  if (!chromium) {
    console.log("SKIPPED: no Chromium found on PATH (install the Debian package chromium, or " +
                "set SELFDOC_CHROMIUM to a Chromium or Chrome executable)");
    process.exit(77);
  }
  return chromium;
}

export class Browser {
  static async start(executable) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-chromium-"));
    const args = [
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--remote-debugging-pipe", `--user-data-dir=${profile}`, "--window-size=1440,900",
    ];
    // Chromium refuses to run as root inside its sandbox.
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const child = spawn(executable, [...args, "about:blank"], {
      stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"],
      detached: true,  // its own process group: its helpers end with it
    });
    let stderr = "";
    child.stderr.on("data", (d) => { stderr = (stderr + d).slice(-4000); });
    const browser = new Browser(child, profile, () => stderr);
    await browser.send("Target.setDiscoverTargets", { discover: false });
    return browser;
  }

  constructor(child, profile, stderr) {
    this.child = child;
    this.profile = profile;
    this.stderr = stderr;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    this.exited.then(() => {
      for (const { reject } of this.pending.values()) {
        reject(new Error("chromium exited: " + this.stderr()));
      }
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.reject(new Error(JSON.stringify(message.error)));
      else waiter.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  // The next event `method` (of `sessionId`) for which `accept` holds.
  event(method, sessionId, accept = () => true, timeoutMs = 90000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners = this.listeners.filter((l) => l !== listener);
        reject(new Error("no " + method + " within " + timeoutMs + " ms"));
      }, timeoutMs);
      const listener = (message) => {
        if (message.method !== method || (sessionId && message.sessionId !== sessionId)) return;
        if (!accept(message.params)) return;
        clearTimeout(timer);
        this.listeners = this.listeners.filter((l) => l !== listener);
        resolve(message.params);
      };
      this.listeners.push(listener);
    });
  }

  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), new Promise((r) => setTimeout(r, 3000))]);
    } catch {
      // it is going anyway
    }
    if (this.child.exitCode === null) this.child.kill("SIGKILL");
    await this.exited;
    try {
      process.kill(-this.child.pid, "SIGKILL");  // helpers still around
    } catch {
      // none left
    }
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (e) {
      console.error("could not remove the browser profile " + this.profile + ": " + e.message);
    }
  }
}

// How the keys of a test script are pressed: DevTools key, code, key code, text, and
// modifiers (1 Alt, 2 Ctrl, 8 Shift).
const NAMED_KEYS = {
  Down: ["ArrowDown", "ArrowDown", 40], Up: ["ArrowUp", "ArrowUp", 38],
  Left: ["ArrowLeft", "ArrowLeft", 37], Right: ["ArrowRight", "ArrowRight", 39],
  PgDn: ["PageDown", "PageDown", 34], PgUp: ["PageUp", "PageUp", 33], Home: ["Home", "Home", 36],
  End: ["End", "End", 35], Ins: ["Insert", "Insert", 45], Del: ["Delete", "Delete", 46],
  Enter: ["Enter", "Enter", 13, "\r"], Esc: ["Escape", "Escape", 27],
  Backspace: ["Backspace", "Backspace", 8], Space: [" ", "Space", 32, " "],
  "Ctrl-PgDn": ["PageDown", "PageDown", 34, undefined, 2],
  "Ctrl-PgUp": ["PageUp", "PageUp", 33, undefined, 2], "Shift-F3": ["F3", "F3", 114, undefined, 8],
};
const SHIFTED = '!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:"~|ZXCVBNM<>?';
const UNSHIFTED = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
const CODES = {
  "-": ["Minus", 189], "=": ["Equal", 187], "[": ["BracketLeft", 219], "]": ["BracketRight", 221],
  ";": ["Semicolon", 186], "'": ["Quote", 222], "`": ["Backquote", 192], "\\": ["Backslash", 220],
  ",": ["Comma", 188], ".": ["Period", 190], "/": ["Slash", 191],
};

function keyEvent(name) {
  if (NAMED_KEYS[name]) {
    const [key, code, keyCode, text, modifiers = 0] = NAMED_KEYS[name];
    return { key, code, keyCode, text, modifiers };
  }
  if ([...name].length !== 1) throw new Error("unknown key " + name);
  const shifted = SHIFTED.indexOf(name);
  const base = shifted >= 0 ? UNSHIFTED[shifted] : name;
  let code, keyCode;
  if (/[a-z]/.test(base)) [code, keyCode] = ["Key" + base.toUpperCase(), base.toUpperCase().charCodeAt(0)];
  else if (/[0-9]/.test(base)) [code, keyCode] = ["Digit" + base, base.charCodeAt(0)];
  else [code, keyCode] = CODES[base] || ["", 0];
  return { key: name, code, keyCode, text: name, modifiers: shifted >= 0 ? 8 : 0 };
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async open(url) {
    const loaded = this.browser.event("Page.loadEventFired", this.sessionId);
    await this.send("Page.navigate", { url });
    await loaded;
  }

  async evaluate(expression) {
    const result = await this.send("Runtime.evaluate", {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (result.exceptionDetails) throw new Error(JSON.stringify(result.exceptionDetails));
    return result.result.value;
  }

  // Waits until the reader waits for a key with none in its buffer, or has ended.
  async settle(timeoutMs = 60000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const state = await this.evaluate(
        "window.selfdocPage ? selfdocPage.state + (selfdocPage.keysWaiting() ? '+' : '') : 'none'");
      if (state === "key" || state === "ended") return state;
      if (Date.now() > until) throw new Error("the page did not settle: " + state);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  async press(name) {
    const { key, code, keyCode, text, modifiers } = keyEvent(name);
    const common = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers };
    await this.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", text, ...common });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...common });
  }

  async close() {
    await this.browser.send("Target.closeTarget", { targetId: this.targetId });
  }
}

export function run(command, args, options = {}) {
  return execFileSync(command, args, { encoding: "utf8", maxBuffer: 64 << 20, ...options });
}
