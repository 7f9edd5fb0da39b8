// The web tests' runner: each case by name, a failure shown with the start of its stack,
// and the exit status from the count of failures. A case may be asynchronous; the caller
// awaits it then.
let failures = 0;

function passed(name) {
  console.log("ok   " + name);
}

function failed(name, e) {
  failures++;
  console.log("FAIL " + name + "\n     " + String(e.stack || e).split("\n").slice(0, 8).join("\n     "));
}

export function test(name, body) {
  try {
    const result = body();
    if (result && typeof result.then === "function") {
      return result.then(() => passed(name), (e) => failed(name, e));
    }
    passed(name);
  } catch (e) {
    failed(name, e);
  }
  return undefined;
}

export function finish() {
  process.exit(failures ? 1 : 0);
}
