// The browser build used as a person would, in headless Chromium driven over
// its DevTools protocol: mazewalk started from the list, keys sent to the
// canvas turn its view (the canvas's picture changes as the native program's
// does for the same keys), the window's own keys (F1's help, Pause, the
// speed) never reach it, and after Escape the list is back; maze_window's
// menu answers a click and Escape ends its view; its 640 x 480 view turns one
// step a refresh while Right is held; in a background tab its
// 640 x 480 view, turning, stands still and the page is nearly idle; dimmer waiting for
// its key keeps the page idle; a run by the headless rules lets the page answer
// while it computes, a long one to its end and an endless one on, and the
// benchmark refuses a count of frames it does not take; the browser is gone
// within 5 s of its close, and nothing names its profile.
// Usage: node --experimental-websocket web_interactive_test.mjs BROWSER URL NATIVE_DIR
// (NATIVE_DIR holds start.raw and turned.raw, the native pictures of mazewalk
// at its start and after "d*3", and turns/K.raw, maze_window's 640 x 480 view
// after K turns to the right, and long_run.raw, maze_window after
// "tab enter +right wait:12000 -right").
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { canvasHash, canvasRgb, nativeHash16, nativeRgb, openPage, percent } from "./page_driver.mjs";

const [browser, url, nativeDir] = process.argv.slice(2);
const page = openPage(browser, "web interactive test", ["--window-size=1000,900"]);
const { send, navigate, evaluate, waitFor, press, startFromList, escapeToList, busyShare, fail } = page;
const startPicture = nativeRgb(join(nativeDir, "start.raw"));
const longScript = "tab enter +right wait:12000 -right";  // long_run.raw
const turnedPicture = nativeRgb(join(nativeDir, "turned.raw"));

await send("Runtime.enable");
await send("Page.enable");
await navigate(url);
await waitFor(`[...document.querySelectorAll("#list .entry b")].some((b) => b.textContent === "mazewalk")`,
              "the list of programs");
// The time from the click to the first picture in the canvas (cleared to
// black when a program starts), looked for every 5 ms.
const firstPictureMs = await evaluate(`new Promise((resolve) => {
  const start = performance.now(), c = document.getElementById("screen");
  [...document.querySelectorAll("#list .entry b")].find((b) => b.textContent === "mazewalk").click();
  const look = () => {
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) return resolve(performance.now() - start);
    setTimeout(look, 5);
  };
  look(); })`);
await waitFor(`${canvasRgb} === ${JSON.stringify(startPicture)}`, "mazewalk's first view in the canvas");
console.log(`  mazewalk started from the list shows its first view, ${Math.round(firstPictureMs)} ms after the click`);
if (firstPictureMs > 1000) fail(`mazewalk's first picture came ${Math.round(firstPictureMs)} ms after the click (at most 1 s)`);
await waitFor(`document.activeElement === document.getElementById("screen")`, "the canvas taking the focus");
for (let i = 0; i < 3; ++i) await press("d", "KeyD", 68, "d");
await waitFor(`${canvasRgb} === ${JSON.stringify(turnedPicture)}`, "the view turned by d*3, as the native one");
console.log("  three d keys sent to the canvas turn the view as in the native program");

// The window's own keys never reach the program: F1's help is the page's,
// over the canvas; Pause holds the machine; the rest leave the picture as it is.
// A key that reached mazewalk would turn its view (Ctrl+Right as Right) within
// a refresh or two, so a short settle shows one that did.
const settle = () => new Promise((resolve) => setTimeout(resolve, 500));
const helpShown = `document.getElementById("help").style.display === "block"`;
const turnedHash = await evaluate(canvasHash);
const unchanged = async (what) => {
  await settle();
  if (await evaluate(canvasHash) !== turnedHash) fail(`${what} changed mazewalk's picture`);
  if (await evaluate(`!document.getElementById("list").hidden`)) fail(`${what} ended mazewalk`);
};
await press("F1", "F1", 112, "");
await waitFor(helpShown, "F1's help over the canvas");
const helpText = await evaluate(`document.getElementById("help").textContent`);
for (const part of ["Keys of mazewalk", "Keys of the window", "Ctrl+F5: saves a PNG of the picture", "Machine: "]) {
  if (!helpText.includes(part)) fail(`F1's help does not say "${part}": ${helpText}`);
}
await unchanged("F1's help");
await press("F1", "F1", 112, "");
await waitFor(`!(${helpShown})`, "F1 hiding the help");
await press("F1", "F1", 112, "");
await waitFor(helpShown, "F1's help again");
await press("Escape", "Escape", 27, "");
await waitFor(`!(${helpShown})`, "Escape hiding the help");
await unchanged("Escape closing the help");
console.log("  F1 shows the help over the canvas (the program's keys, the window's, the machine) and F1 or Escape hides it");
for (const [name, key, code, keyCode, modifiers] of [
  ["Ctrl+Right", "ArrowRight", "ArrowRight", 39, 2], ["Ctrl+Up", "ArrowUp", "ArrowUp", 38, 2],
  ["Ctrl+Down", "ArrowDown", "ArrowDown", 40, 2], ["Ctrl+F6", "F6", "F6", 117, 2]]) {
  await press(key, code, keyCode, "", modifiers);
  await unchanged(name);
}
await press("ArrowUp", "ArrowUp", 38, "", 2);
await waitFor(`document.getElementById("note").textContent === "mazewalk: speed 2"`, "Ctrl+Up's speed on the status line");
await press("ArrowDown", "ArrowDown", 40, "", 2);
await waitFor(`document.getElementById("note").textContent === ""`, "Ctrl+Down back to speed 1");
await unchanged("the speed keys");
console.log("  Ctrl+Right, Ctrl+Up, Ctrl+Down and Ctrl+F6 leave the picture; the speed is on the status line");
await press("Pause", "Pause", 19, "");
await waitFor(`document.getElementById("note").textContent === "mazewalk: paused"`, "Pause on the status line");
await press("d", "KeyD", 68, "d");
await unchanged("d while paused");
await press("Pause", "Pause", 19, "");
await press("d", "KeyD", 68, "d");
await waitFor(`${canvasHash} !== ${turnedHash}`, "d turning the view after Pause again");
console.log("  paused, d leaves the picture; after Pause again the view turns");
const scrolled = await evaluate("window.scrollY");
await press("ArrowDown", "ArrowDown", 40, "");
await press(" ", "Space", 32, " ");
if (await evaluate("window.scrollY") !== scrolled) fail("the arrow and space keys scrolled the page");
await escapeToList("mazewalk");
console.log("  Escape ends mazewalk with status 0 and the list is back");

// maze_window: its menu in the canvas, a click on the first button starts the
// full-screen view (320 x 200), Escape ends it.
await startFromList("maze_window");
await waitFor(`document.getElementById("screen").width !== 320 && document.getElementById("screen").width > 0`,
              "maze_window's menu in the canvas");
const button = await evaluate(`(() => { const c = document.getElementById("screen"), box = c.getBoundingClientRect();
  return [box.left + 60 * box.width / c.width, box.top + 40 * box.height / c.height]; })()`);
for (const type of ["mousePressed", "mouseReleased"]) {
  await send("Input.dispatchMouseEvent", { type, x: button[0], y: button[1], button: "left", clickCount: 1 });
}
await waitFor(`document.getElementById("screen").width === 320 && document.getElementById("screen").height === 200`,
              "the full-screen view after a click on the menu's first button");
console.log("  a click on maze_window's first button starts its 320 x 200 view");
await waitFor(`document.activeElement === document.getElementById("screen")`, "the canvas keeping the focus");
await escapeToList("maze_window");
console.log("  Escape ends maze_window and the list is back");

await send("Performance.enable");
// The page going into the background and coming back, as the browser tells it.
const setHidden = (hidden) => evaluate(`Object.defineProperty(document, "hidden", { configurable: true, get: () => ${hidden} });
  document.dispatchEvent(new Event("visibilitychange")), true`);

// maze_window's 640 x 480 view: holding Right for 1.5 s turns one step a
// refresh of the display, 60 a second. The steps are found by matching the
// canvas with native pictures after a known number of turns (turns/K.raw).
// Then, turning in a background tab, it stands still and the page is nearly
// idle; shown again, it turns on.
const turnsAfter = new Map();
for (const file of readdirSync(join(nativeDir, "turns"))) {
  turnsAfter.set(nativeHash16(join(nativeDir, "turns", file)), Number.parseInt(file, 10));
}
await startFromList("maze_window");
await waitFor(`document.getElementById("screen").width !== 320 && document.getElementById("screen").width > 0`,
              "maze_window's menu in the canvas");
await waitFor(`document.activeElement === document.getElementById("screen")`, "the canvas taking the focus");
await press("Tab", "Tab", 9, "");
await press("Enter", "Enter", 13, "\r");
await waitFor(`document.getElementById("screen").width === 640`, "the 640 x 480 view after Tab and Enter");
const right = { key: "ArrowRight", code: "ArrowRight", windowsVirtualKeyCode: 39 };
await send("Input.dispatchKeyEvent", { type: "keyDown", ...right });
await new Promise((resolve) => setTimeout(resolve, 1500));
await send("Input.dispatchKeyEvent", { type: "keyUp", ...right });
await new Promise((resolve) => setTimeout(resolve, 300));
const steps = turnsAfter.get(await evaluate(canvasHash));
console.log(`  holding Right for 1.5 s in maze_window's 640 x 480 view: ${steps ?? "an unknown number of"} steps`);
if (!(steps >= 70 && steps <= 110)) fail("the view did not turn 70 to 110 steps (one a refresh) in 1.5 s");

await send("Input.dispatchKeyEvent", { type: "keyDown", ...right });
const shown = await busyShare(2);
await setHidden(true);
await new Promise((resolve) => setTimeout(resolve, 500));
const hiddenPicture = await evaluate(canvasHash);
const hidden = await busyShare(3);
console.log(`  the view turning: the page busy ${percent(shown)} of the time, ${percent(hidden)} in the background`);
if (hidden > 0.03) fail(`the page is busy ${percent(hidden)} of the time in the background (at most 3 %)`);
if (await evaluate(canvasHash) !== hiddenPicture) fail("the view went on turning in the background");
await setHidden(false);
await waitFor(`${canvasHash} !== ${hiddenPicture}`, "the view turning on after the page came back");
await send("Input.dispatchKeyEvent", { type: "keyUp", ...right });
await escapeToList("maze_window");
console.log("  shown again, the view turns on, and Escape ends it");

// dimmer waiting for its key costs the page almost nothing: the share of real
// time the page's main thread was busy over 3 s (a spin would be all of it).
await startFromList("dimmer");
await waitFor(`document.getElementById("screen").width === 320 && document.getElementById("list").hidden`,
              "dimmer in the canvas");
await new Promise((resolve) => setTimeout(resolve, 1000));
const share = await busyShare(3);
console.log(`  dimmer waiting for its key: the page busy ${percent(share)} of the time`);
if (share > 0.1) fail(`the page is busy ${percent(share)} of the time while dimmer waits (at most 10 %)`);
await waitFor(`document.activeElement === document.getElementById("screen")`, "the canvas keeping the focus");
await press("x", "KeyX", 88, "x");
await waitFor(`!document.getElementById("list").hidden`, "dimmer ending after its fade");
console.log("  a key fades dimmer out and ends it");

// A run by the headless rules gives the browser its turn while it computes:
// a page timer fires within 1 s all along, and the run still ends on the
// native picture. One look: how long a 10 ms timer of the page took to fire,
// and the run's status so far.
const look = async () => {
  const start = performance.now();
  const status = await evaluate(`new Promise((resolve) => setTimeout(() =>
    resolve(document.getElementById("status").textContent), 10))`);
  return [performance.now() - start, status];
};
const query = (keys) => `?run=maze_window&keys=${encodeURIComponent(keys)}`;
await navigate(url + query(longScript));
let looks = 0;
let slowest = 0;
for (let status = ""; status === "";) {
  await new Promise((resolve) => setTimeout(resolve, 100));
  const [ms, now] = await look();
  slowest = Math.max(slowest, ms);
  if (ms > 1000) fail(`during "${longScript}" a page timer took ${Math.round(ms)} ms to fire (at most 1 s)`);
  if (now === "") ++looks;
  status = now;
}
const dump = Buffer.from(await evaluate(`document.getElementById("dump").textContent`), "base64");
if (!dump.equals(readFileSync(join(nativeDir, "long_run.raw")))) fail(`"${longScript}" ended on another picture than native`);
console.log(`  "${longScript}": the page answered ${looks} looks during the run (the slowest ` +
            `${Math.round(slowest)} ms), and it ends on the native picture`);
if (looks < 3) fail(`the run of "${longScript}" was over before 3 looks at the page`);
// A script of hours: the page answers on, the run goes on.
const endless = "tab enter +right wait:1000000000";
await navigate(url + query(endless));
await waitFor(`document.getElementById("note").textContent.endsWith("running headless...")`, "the endless run's start");
slowest = 0;
for (let i = 0; i < 5; ++i) {
  const [ms, status] = await look();
  slowest = Math.max(slowest, ms);
  if (ms > 1000) fail(`during "${endless}" a page timer took ${Math.round(ms)} ms to fire (at most 1 s)`);
  if (status !== "") fail(`"${endless}" ended with status ${status}`);
  await new Promise((resolve) => setTimeout(resolve, 200));
}
console.log(`  "${endless}": the page answers (the slowest look ${Math.round(slowest)} ms) while the run goes on`);
// The benchmark refuses more frames than it takes, with a line in the page.
await navigate(`${url}?bench=mazewalk&frames=2147483647`);
await waitFor(`document.getElementById("error").textContent !== ""`, "the benchmark's refusal of 2147483647 frames");
const refusal = await evaluate(`document.getElementById("error").textContent`);
if (!refusal.includes("from 1 to 100000")) fail(`the benchmark said "${refusal}" for 2147483647 frames`);
console.log(`  the benchmark with 2147483647 frames: "${refusal}"`);
await page.finish(null);
