// Headless Chromium for the tests and scripts, started and ended in one place.
// Each browser gets a profile folder of its own and a process group of its own
// (Debian's launcher is a shell script that runs the real browser as its
// child, so a signal to the launcher alone would leave the browser behind).
//   const chromium = startBrowser(BROWSER, URL, [MORE_FLAGS]);
//   await chromium.send(METHOD, PARAMS)  the reply to one command
//   chromium.onEvent(CALLBACK)           every message that answers no command
//   await chromium.close()               ends the browser, removes the profile, the ms it took
//   await dumpDom(BROWSER, URL, SECONDS) the page's DOM after a --dump-dom run, the browser ended
// Closing asks the browser to close over DevTools, waits for its processes to
// exit, ends the group if any is left, and only then removes the profile; it
// resolves to the milliseconds that took, and throws if a process still named
// the profile after that or it took more than 5 s.
// Browsers still open when node exits (a failed test's process.exit) or is
// interrupted (SIGINT, SIGTERM) are ended all the same.
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const kExitSeconds = 5;   // the time a browser has to exit once asked
const open = new Set();   // the browsers not ended yet: { group, profile }

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// A time limit for a race with something that keeps node running by itself
// (a browser, a connection): it does not keep node running once that is over.
const limit = (ms, value) => new Promise((resolve) => setTimeout(resolve, ms, value).unref());

// Whether any process of the group is still running (one that has exited
// but is not yet reaped by its parent counts as gone).
function groupAlive(group) {
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const [state, , pgrp] = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ").at(-1).split(" ");
      if (Number(pgrp) === group && state !== "Z") return true;
    } catch {
      // gone meanwhile
    }
  }
  return false;
}

// The processes whose command line names `folder`.
export function processesNaming(folder) {
  const found = [];
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid) || Number(pid) === process.pid) continue;
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, "utf8").includes(folder)) found.push(Number(pid));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

function endAtOnce(browser) {
  try {
    process.kill(-browser.group, "SIGKILL");
  } catch {
    // the group is gone
  }
  rmSync(browser.profile, { recursive: true, force: true, maxRetries: 5 });
  open.delete(browser);
}

let handlersInstalled = false;
function installHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  // On the way out nothing can wait: what is left is killed.
  process.on("exit", () => {
    for (const browser of [...open]) endAtOnce(browser);
  });
  // Interrupted: each browser ended as a close ends it, then the status of the signal.
  for (const [signal, status] of [["SIGINT", 130], ["SIGTERM", 143]]) {
    process.on(signal, async () => {
      await Promise.allSettled([...open].map((browser) => browser.end(0)));
      process.exit(status);
    });
  }
}

// Starts the browser on a fresh profile in a process group of its own.
function launch(browser, flags, url, stdout) {
  installHandlers();
  const profile = mkdtempSync(join(tmpdir(), "pagedemos_browser_"));
  const args = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-first-run", `--user-data-dir=${profile}`, ...flags, url];
  if (process.getuid?.() === 0) args.unshift("--no-sandbox");  // Chromium will not start as root otherwise
  const child = spawn(browser, args, { stdio: ["ignore", stdout, "pipe"], detached: true });
  const exited = new Promise((resolve) => {
    child.once("exit", resolve);
    child.once("error", () => resolve(null));
  });
  const entry = { group: child.pid, profile };
  // Gives the browser's processes `seconds` to exit, ends the group if any is
  // left, and removes the profile. Throws if a process still names the
  // profile (it is killed) or the end took more than kExitSeconds; returns
  // the milliseconds it took.
  entry.end = async (seconds) => {
    if (!open.has(entry)) return 0;
    const start = performance.now();
    for (let i = 0; i < seconds * 20 && groupAlive(entry.group); ++i) await sleep(50);
    for (const signal of ["SIGTERM", "SIGKILL"]) {
      if (!groupAlive(entry.group)) break;
      try { process.kill(-entry.group, signal); } catch { /* gone meanwhile */ }
      for (let i = 0; i < 40 && groupAlive(entry.group); ++i) await sleep(50);
    }
    const left = processesNaming(profile);
    for (const pid of left) {
      try { process.kill(pid, "SIGKILL"); } catch { /* gone meanwhile */ }
    }
    const ms = Math.round(performance.now() - start);
    open.delete(entry);
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    if (left.length > 0) throw new Error(`browser processes ${left.join(", ")} still named ${profile}`);
    if (ms > kExitSeconds * 1000) throw new Error(`the browser took ${ms} ms to end (at most ${kExitSeconds} s)`);
    return ms;
  };
  open.add(entry);
  return { child, profile, exited, end: entry.end };
}

export function startBrowser(browser, url, moreFlags = []) {
  const { child, profile, end } = launch(browser, ["--remote-debugging-port=0", ...moreFlags], url, "ignore");

  const pending = new Map();
  const eventListeners = [];
  // The browser says where its DevTools endpoint is on standard error.
  const endpoint = new Promise((resolve) => {
    let text = "";
    child.stderr.on("data", (chunk) => {
      text += chunk;
      const found = text.match(/DevTools listening on (ws:\/\/\S+)/);
      if (found) resolve(found[1]);
    });
  });
  const connected = (async () => {
    const targets = await (await fetch(`http://127.0.0.1:${new URL(await endpoint).port}/json`)).json();
    const socket = new WebSocket(targets.find((t) => t.type === "page").webSocketDebuggerUrl);
    await new Promise((resolve) => socket.addEventListener("open", resolve));
    socket.addEventListener("message", (message) => {
      const data = JSON.parse(message.data);
      if (data.id && pending.has(data.id)) {
        pending.get(data.id)(data);
        pending.delete(data.id);
      } else {
        for (const listener of eventListeners) listener(data);
      }
    });
    return socket;
  })();

  // Asks the browser to close over its own DevTools connection; false if it could not be asked.
  async function askToClose() {
    const url = await Promise.race([endpoint, limit(1000)]);
    if (!url) return false;
    const socket = new WebSocket(url);
    const opened = await Promise.race([
      new Promise((resolve) => {
        socket.addEventListener("open", () => resolve(true));
        socket.addEventListener("error", () => resolve(false));
      }),
      limit(1000)]);
    if (opened) socket.send(JSON.stringify({ id: 1, method: "Browser.close" }));
    return Boolean(opened);
  }

  let closing = null;
  let nextId = 1;
  return {
    profile,
    async send(method, params = {}) {
      const socket = await connected;
      const id = nextId++;
      socket.send(JSON.stringify({ id, method, params }));
      return new Promise((resolve) => pending.set(id, resolve));
    },
    onEvent(listener) { eventListeners.push(listener); },
    close() {
      closing ??= (async () => end((await askToClose()) ? kExitSeconds : 0))();
      return closing;
    },
  };
}

// The page's DOM as --dump-dom prints it after `budgetMs` of virtual time, or
// null if the browser did not end by itself within `seconds`.
export async function dumpDom(browser, url, seconds, budgetMs = 60000) {
  const { child, exited, end } = launch(browser, [`--virtual-time-budget=${budgetMs}`, "--dump-dom"], url, "pipe");
  let html = "";
  child.stdout.on("data", (chunk) => { html += chunk; });
  const printed = new Promise((resolve) => child.stdout.once("close", resolve));
  child.stderr.resume();
  const status = await Promise.race([exited, limit(seconds * 1000, "timeout")]);
  await end(status === "timeout" ? 0 : kExitSeconds);
  await printed;
  return status === 0 ? html : null;
}
