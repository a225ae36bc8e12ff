// Headless Chromium driven over its DevTools protocol: started on a profile
// of its own, its first page reached through a WebSocket.
//   const chromium = startBrowser(BROWSER, URL, [MORE_FLAGS]);
//   await chromium.send(METHOD, PARAMS)  the reply to one command
//   chromium.onEvent(CALLBACK)           every message that answers no command
//   chromium.close()                     ends the browser, removes the profile
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export function startBrowser(browser, url, moreFlags = []) {
  const profile = mkdtempSync(join(tmpdir(), "pagedemos_browser_"));
  const args = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-first-run", `--user-data-dir=${profile}`, "--remote-debugging-port=0",
                ...moreFlags, url];
  if (process.getuid?.() === 0) args.unshift("--no-sandbox");  // Chromium will not start as root otherwise
  const chromium = spawn(browser, args, { stdio: ["ignore", "ignore", "pipe"] });

  const pending = new Map();
  const eventListeners = [];
  const connected = (async () => {
    // The browser says where its DevTools endpoint is on standard error.
    const endpoint = await new Promise((resolve) => {
      let text = "";
      chromium.stderr.on("data", (chunk) => {
        text += chunk;
        const found = text.match(/DevTools listening on (ws:\/\/\S+)/);
        if (found) resolve(found[1]);
      });
    });
    const targets = await (await fetch(`http://127.0.0.1:${new URL(endpoint).port}/json`)).json();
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

  let nextId = 1;
  return {
    async send(method, params = {}) {
      const socket = await connected;
      const id = nextId++;
      socket.send(JSON.stringify({ id, method, params }));
      return new Promise((resolve) => pending.set(id, resolve));
    },
    onEvent(listener) { eventListeners.push(listener); },
    close() {
      chromium.kill();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
