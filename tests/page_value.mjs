// Prints the text of an element of a page once it has one, read in headless
// Chromium over its DevTools protocol in real time (a --dump-dom with a
// virtual time budget stops the page's clock, which a benchmark needs).
// Usage: node --experimental-websocket page_value.mjs BROWSER URL ELEMENT_ID [SECONDS]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [browser, url, id, seconds = "120"] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), "pagedemos_browser_"));
const args = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--no-first-run", `--user-data-dir=${profile}`, "--remote-debugging-port=0", url];
if (process.getuid?.() === 0) args.unshift("--no-sandbox");  // Chromium will not start as root otherwise
const chromium = spawn(browser, args, { stdio: ["ignore", "ignore", "pipe"] });
const end = (status, text) => {
  if (text) (status === 0 ? console.log : console.error)(text);
  chromium.kill();
  rmSync(profile, { recursive: true, force: true });
  process.exit(status);
};
setTimeout(() => end(1, `page_value: no text in #${id} within ${seconds} s`), Number(seconds) * 1000);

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
const expression = `(document.getElementById(${JSON.stringify(id)}) || {}).textContent || ""`;
for (let n = 1; ; ++n) {
  const reply = await new Promise((resolve) => {
    const listener = (message) => {
      const data = JSON.parse(message.data);
      if (data.id !== n) return;
      socket.removeEventListener("message", listener);
      resolve(data);
    };
    socket.addEventListener("message", listener);
    socket.send(JSON.stringify({ id: n, method: "Runtime.evaluate", params: { expression, returnByValue: true } }));
  });
  const value = reply.result?.result?.value;
  if (value) end(0, value);
  await new Promise((resolve) => setTimeout(resolve, 100));
}
