// The run in the page's canvas as a run, in headless Chromium: paused, the
// picture, the machine clock and the page stand still (the page busy under
// 3 % of the time), and one step moves the clock to the next scan-out; runs
// driven by random keys at random real moments, then paused and put into a
// link, replay from that link in the page to the same picture, byte for byte,
// and natively (PROGRAM --headless --replay FILE --dump OUT) too, as does the
// file Ctrl+F6 saves; a replay ended goes on live when Pause is pressed, and
// its run kept from there replays natively to where it went; a period machine
// chosen by the address is the run's, a bad saved run is refused with its line.
// Usage: node web_run_test.mjs BROWSER URL BIN_DIR WORK_DIR
// SEED=N gives another series of random runs (the seed is printed).
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { canvasHash, openPage, percent, sleep } from "./page_driver.mjs";

const [browser, url, bin, work] = process.argv.slice(2);
const page = openPage(browser, "web run test", ["--window-size=1000,900"], 480);
const { send, navigate, evaluate, waitFor, press, busyShare, fail } = page;
const seed = Number.parseInt(process.env.SEED ?? "2026", 10);
console.log(`  random runs from seed ${seed} (SEED=N for another)`);

// A small generator of the seed's numbers (mulberry32): uniform in [0, 1).
let randomState = seed >>> 0;
function random() {
  randomState = (randomState + 0x6d2b79f5) >>> 0;
  let t = randomState;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (items) => items[Math.floor(random() * items.length)];
const between = (low, high) => low + Math.floor(random() * (high - low + 1));

// The run in the canvas, as the module says.
const state = (field) => `pagedemos.UTF8ToString(pagedemos._pagedemos_run_state()).split("\\t")[${field}]`;
const held = `${state(0)} === "paused"`;
const machineSeconds = () => evaluate("pagedemos._pagedemos_machine_seconds()");
const runs = "pagedemos._pagedemos_machine_seconds() >= 0";
// Starts NAME in the canvas by its address, with the parameters that follow "?" in "#/NAME?...".
const address = (name, query = "") => `#/${name}${query ? `?${query}` : ""}`;
const startRun = (name, query = "") => evaluate(`(location.hash = ${JSON.stringify(address(name, query))}, true)`);
// The raw picture now, as --dump writes it.
const dumpNow = async () => Buffer.from(await evaluate(`(() => {
  pagedemos._pagedemos_dump_now();
  const bytes = new Uint8Array(pagedemos.HEAPU8.buffer, pagedemos._pagedemos_dump(), pagedemos._pagedemos_dump_size());
  let text = ""; for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text); })()`), "base64");
// Ends the run by the way back to the list, and waits for the list's address.
const endRun = async (what) => {
  await evaluate(`document.getElementById("back").click(), true`);
  await waitFor(`!(${runs}) && !document.body.dataset.running && location.hash === ""`, `the end of ${what}`);
};
const pauseHeld = async (what) => {
  await press("Pause", "Pause", 19, "");
  await waitFor(held, `the pause of ${what} taking hold`);
};
// The link of the run so far (Ctrl+F8), and the saved run's text and address parameters in it.
async function makeLink(what) {
  await evaluate(`document.getElementById("run-link").value = "", true`);
  await press("F8", "F8", 119, "", 2);
  await waitFor(`document.getElementById("run-link").value !== ""`, `the link to ${what}`);
  const link = await evaluate(`document.getElementById("run-link").value`);
  const hash = link.slice(link.indexOf("#"));
  const found = hash.match(/^#\/([a-z_]+)\?(.*)$/);
  if (!found) fail(`the link to ${what} is not #/NAME?...: ${link}`);
  return { name: found[1], query: found[2], text: new URLSearchParams(found[2]).get("replay") };
}
// The native replay of a saved run's text: its raw picture.
let nativeRuns = 0;
function nativeReplay(name, text, what) {
  const file = join(work, `run-${nativeRuns}.run`);
  const out = join(work, `run-${nativeRuns}.raw`);
  ++nativeRuns;
  writeFileSync(file, text);
  const result = spawnSync(join(bin, name), ["--headless", "--replay", file, "--dump", out], { encoding: "utf8", timeout: 60000 });
  if (result.status !== 0) fail(`${name} --replay of ${what} ended with ${result.status}: ${result.stderr}`);
  return readFileSync(out);
}
// Opens the page anew and replays the link there to its end: the picture it
// ends on. It plays at the run's pace: a run of seconds of machine time does
// not replay in a moment (at least half of them, a wide margin).
async function replayInPage({ name, query }, what, seconds) {
  await navigate("about:blank");  // so that the link loads a new page, not only a new address
  const began = Date.now();
  await navigate(url + address(name, query));
  await waitFor(`globalThis.pagedemos !== undefined && ${runs} && ${state(3)}.startsWith("replay")`, `the replay of ${what} starting`);
  await waitFor(`${runs} && ${state(3)} === "replay ended" && ${held}`, `the replay of ${what} ending`, seconds);
  const took = (Date.now() - began) / 1000;
  const note = await evaluate(`document.getElementById("note").textContent`);
  if (note !== `${name}: the replay has ended here; Pause goes on live`) fail(`at the end of the replay of ${what} the page says "${note}"`);
  const machineTime = await machineSeconds();
  if (machineTime > 1 && took < machineTime / 2) fail(`${what}: ${machineTime.toFixed(2)} s of the run replayed in ${took} s`);
  return dumpNow();
}
const sameBytes = (a, b) => a.length === b.length && a.equals(b);

await send("Runtime.enable");
await send("Page.enable");
await send("Performance.enable");
await navigate(url);
await waitFor("globalThis.pagedemos !== undefined && document.querySelectorAll('#list .entry').length > 0", "the list");
const programs = (await evaluate(`pagedemos.ccall("pagedemos_programs", "string", [], [])`))
  .split("\n").filter(Boolean).map((line) => line.split("\t")[0]);
if (programs.length !== 13) fail(`the page lists ${programs.length} programs, not 13`);

// Paused: the picture, the machine clock and the page stand still; one step
// moves the clock on to the next scan-out (flipbook's animation runs on its own).
await startRun("flipbook");
await waitFor(`${runs} && pagedemos._pagedemos_machine_seconds() > 0.5`, "flipbook's animation running");
await pauseHeld("flipbook");
const pausedAt = await machineSeconds();
const pausedPicture = await evaluate(canvasHash);
const pausedShare = await busyShare(1);
if (await machineSeconds() !== pausedAt) fail(`paused, the machine clock went on from ${pausedAt} s`);
if (await evaluate(canvasHash) !== pausedPicture) fail("paused, flipbook's picture changed");
console.log(`  paused for 1 s: the clock stays at ${pausedAt.toFixed(6)} s, the picture stays, the page busy ${percent(pausedShare)}`);
if (pausedShare > 0.03) fail(`paused, the page was busy ${percent(pausedShare)} of the time (at most 3 %)`);
// Steps: the machine runs on to the next scan-out of its clock and is held at
// its next call to the world outside, which a program at work makes within a
// millisecond of machine time.
const scanOut = Math.floor(1e9 / 70);  // nanoseconds
async function steps(name, slackNanoseconds) {
  for (let step = 0; step < 3; ++step) {
    const before = Math.round(await machineSeconds() * 1e9);
    await press("ArrowRight", "ArrowRight", 39, "", 2);
    // Rounded as `before` is: seconds * 1e9 can lie a hair above the whole nanoseconds it came from.
    await waitFor(`Math.round(pagedemos._pagedemos_machine_seconds() * 1e9) > ${before} && ${held}`, `one step of ${name}`);
    const after = Math.round(await machineSeconds() * 1e9);
    const next = (Math.floor(before / scanOut) + 1) * scanOut;
    if (after < next - 2 || after > next + slackNanoseconds + 2) {
      fail(`a step of ${name} moved the clock from ${before} ns to ${after} ns, not to the scan-out at ${next} ns`);
    }
  }
}
await steps("flipbook", 1e6);
console.log("  each step (Ctrl+Right) of flipbook runs it to the next scan-out, 1/70 s on, and holds it within 1 ms after");
await press("Pause", "Pause", 19, "");
await waitFor(`!(${held}) && pagedemos._pagedemos_machine_seconds() > ${await machineSeconds() + 0.2}`, "flipbook going on after Pause");
await endRun("flipbook");
console.log("  Pause again lets it go on");

// A period machine named by the address runs the program; the select shows it,
// and choosing another asks for the address of a run on that one.
await startRun("mazewalk", "machine=386sx-16");
await waitFor(`${runs} && ${state(2)} === "386sx-16"`, "mazewalk on the 386sx-16");
if (await evaluate(`document.getElementById("machine").value`) !== "386sx-16") fail("the machine select does not show the 386sx-16");
// F1's help names the run's machine and the page's own keys.
await press("F1", "F1", 112, "");
await waitFor(`document.getElementById("help").style.display === "block"`, "F1's help");
const help = await evaluate(`document.getElementById("help").textContent`);
for (const part of ["Keys of the page", "Ctrl+F7", "Ctrl+F8", "Machine: 386sx-16"]) {
  if (!help.includes(part)) fail(`F1's help does not say "${part}": ${help}`);
}
await press("F1", "F1", 112, "");
// The controls by the mouse: each does its work and leaves the keyboard with the canvas.
async function clickControl(id) {
  const [x, y] = await evaluate(`(() => { const box = document.getElementById("${id}").getBoundingClientRect();
    return [box.left + box.width / 2, box.top + box.height / 2]; })()`);
  for (const type of ["mousePressed", "mouseReleased"]) {
    await send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 });
  }
  if (!(await evaluate(`document.activeElement === document.getElementById("screen")`))) {
    fail(`after a click on #${id} the focus is on ${await evaluate("document.activeElement.id")}, not the canvas`);
  }
}
await clickControl("pause");
await waitFor(held, "the Pause button holding mazewalk");
const beforeStep = await machineSeconds();
await clickControl("step");
await waitFor(`pagedemos._pagedemos_machine_seconds() > ${beforeStep} && ${held}`, "the step button's scan-out");
await clickControl("pause");
await waitFor(`!(${held})`, "the Pause button letting mazewalk go on");
await evaluate(`(() => { const s = document.getElementById("speed"); s.value = "0.25";
  s.dispatchEvent(new Event("change")); return true; })()`);
await waitFor(`${state(1)} === "0.25" && document.getElementById("note").textContent === "mazewalk: speed 0.25"`,
              "the speed select's quarter");
// The speed takes effect at the machine's next call: once its clock has moved on.
await waitFor(`pagedemos._pagedemos_machine_seconds() > ${await machineSeconds() + 0.05}`, "mazewalk going on at a quarter");
await pauseHeld("mazewalk on the 386sx-16");
const onOther = await makeLink("mazewalk on the 386sx-16");
if (!/^machine 386sx-16$/m.test(onOther.text) || !/ speed 0.25$/m.test(onOther.text)) fail(`the saved run of mazewalk on the 386sx-16 says another machine or no speed 0.25: ${onOther.text}`);
// Ctrl+F7, the next machine, and the select start mazewalk again on theirs.
await press("F7", "F7", 118, "", 2);
await waitFor(`location.hash === "#/mazewalk?machine=pentium-100" && ${runs} && ${state(2)} === "pentium-100"`,
              "Ctrl+F7 starting mazewalk again on the pentium-100");
await evaluate(`(() => { const s = document.getElementById("machine"); s.value = "486dx2-66";
  s.dispatchEvent(new Event("change")); return true; })()`);
await waitFor(`location.hash === "#/mazewalk?machine=486dx2-66" && ${runs} && ${state(2)} === "486dx2-66" &&
               document.getElementById("machine").value === "486dx2-66"`, "the select starting mazewalk again on the 486dx2-66");
await endRun("mazewalk on the 486dx2-66");
console.log("  machine=386sx-16 runs mazewalk on it (the select, F1's help and the saved run say so); Ctrl+F7 starts it again on the pentium-100, the select on the 486dx2-66");
console.log("  the Pause, step and speed controls work by the mouse and leave the focus on the canvas");
// A saved run that is not one, and one of another program: its line, no run.
for (const [query, reason] of [["replay=pagedemos-run%201%0Aprogram%20mazewalk%0Amachine%20nosuch", "line 3"],
                               [`replay=${encodeURIComponent(onOther.text)}`, "a run of mazewalk, not of stamp"]]) {
  await evaluate(`document.getElementById("error").textContent = "", true`);
  await startRun(query.includes("nosuch") ? "mazewalk" : "stamp", query);
  await waitFor(`document.getElementById("error").textContent !== ""`, "the refusal of a bad saved run");
  const line = await evaluate(`document.getElementById("error").textContent`);
  if (!line.includes(reason) || line.trim().includes("\n")) fail(`a bad saved run gave "${line}", not one line with "${reason}"`);
  if (await evaluate(runs)) fail("a bad saved run started a run");
  console.log(`  a bad saved run: "${line.trim()}", and no run`);
}

// What each program may be given without ending it, from its catalogue keys:
// any key moves the phased ones on (one key fewer than ends them), mazewalk
// and the tile maps take their four keys, maze_window its menu (Tab, Enter,
// a click on a button) and then its held arrows and Space.
const anyKey = [[" ", "Space", 32, " "], ["Enter", "Enter", 13, "\r"], ["x", "KeyX", 88, "x"]];
const letters = (text) => [...text].map((c) => [c, `Key${c.toUpperCase()}`, c.toUpperCase().charCodeAt(0), c]);
const typing = {
  backstage: { keys: anyKey, most: 1 }, backstage_fast: { keys: anyKey, most: 1 }, stamp: { keys: anyKey, most: 2 },
  flipbook: { keys: [], most: 0 }, tile_hop: { keys: letters("adws") }, tile_glide: { keys: letters("adws") },
  mazewalk: { keys: letters("wsad") }, dimmer: { keys: anyKey, most: 1, quick: true },
  facet_fill: { keys: anyKey, most: 1 }, facet_outline: { keys: [], most: 0 }, probe: { keys: [], most: 0 },
  blank: { keys: anyKey, most: 1 }, maze_window: { menu: true },
};
for (const name of programs) if (!typing[name]) fail(`the test does not know what to type into ${name}`);
const arrows = [["ArrowUp", 38], ["ArrowDown", 40], ["ArrowLeft", 37], ["ArrowRight", 39]];

// Clicks a pixel of maze_window's menu form in the canvas.
async function click(x, y) {
  const [px, py] = await evaluate(`(() => { const c = document.getElementById("screen"), box = c.getBoundingClientRect();
    return [box.left + (${x} + 0.5) * box.width / c.width, box.top + (${y} + 0.5) * box.height / c.height]; })()`);
  for (const type of ["mousePressed", "mouseReleased"]) {
    await send("Input.dispatchMouseEvent", { type, x: px, y: py, button: "left", clickCount: 1 });
  }
}
// Drives a run with random keys and waits; what it did, for the failure lines.
async function drive(name) {
  const done = [];
  const rule = typing[name];
  if (rule.menu) {
    await waitFor(`document.getElementById("screen").width !== 320`, "maze_window's menu");
    const way = pick(["click 1", "click 2", "tab enter", "enter"]);
    await sleep(between(0, 400));
    if (way === "click 1") await click(60, 40);
    if (way === "click 2") await click(60, 95);
    if (way.startsWith("tab")) await press("Tab", "Tab", 9, "");
    if (way.endsWith("enter")) await press("Enter", "Enter", 13, "\r");
    done.push(way);
    await waitFor(`document.getElementById("screen").width === 320 || document.getElementById("screen").width === 640`,
                  `maze_window's view after "${way}"`);
    for (let i = between(1, 4); i > 0; --i) {
      if (random() < 0.2) {
        await press(" ", "Space", 32, " ");
        done.push("space");
      } else {
        const [key, code] = pick(arrows);
        await send("Input.dispatchKeyEvent", { type: "keyDown", key, code, windowsVirtualKeyCode: code });
        const ms = between(30, 500);
        await sleep(ms);
        await send("Input.dispatchKeyEvent", { type: "keyUp", key, code, windowsVirtualKeyCode: code });
        done.push(`${key} held ${ms} ms`);
      }
      await sleep(between(0, 300));
    }
    return done;
  }
  let typed = 0;
  for (let i = between(1, 6); i > 0; --i) {
    if (rule.keys.length > 0 && typed < (rule.most ?? Infinity) && random() < 0.7) {
      const key = pick(rule.keys);
      await press(...key);
      ++typed;
      done.push(key[0] === " " ? "space" : key[0]);
      if (rule.quick) break;  // dimmer's fade ends the program: the pause comes in it
    } else {
      const ms = between(20, 400);
      await sleep(ms);
      done.push(`${ms} ms`);
    }
  }
  return done;
}

// Twenty runs, each program at least once: driven, paused, put into a link;
// the link replayed in a new page and natively ends on the picture the run
// was paused at.
await send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: join(work, "downloads") });
mkdirSync(join(work, "downloads"), { recursive: true });
const order = [...programs, ...Array.from({ length: 7 }, () => pick(programs.filter((p) => typing[p].keys?.length || typing[p].menu)))];
for (const [index, name] of order.entries()) {
  await navigate(url);
  await waitFor("globalThis.pagedemos !== undefined && document.querySelectorAll('#list .entry').length > 0", "the list");
  await startRun(name);
  await waitFor(runs, `${name} running`);
  const began = Date.now();
  const done = await drive(name);
  if (!typing[name].quick) await sleep(between(0, 300));
  await pauseHeld(name);
  if (!(await evaluate(runs))) fail(`${name} ended before its pause (${done.join(", ")})`);
  const original = await dumpNow();
  const link = await makeLink(name);
  const what = `run ${index + 1}, ${name} (${done.join(", ") || "no keys"})`;
  if (original.length === 0) fail(`${what}: no picture to compare`);
  // The first run saves its file too (Ctrl+F6): the same text as the link's.
  if (index === 0) {
    await press("F6", "F6", 117, "", 2);
    await waitFor(`document.getElementById("note").textContent === "${name}: saved ${name}-0000.run"`, "Ctrl+F6's notice");
    const file = join(work, "downloads", `${name}-0000.run`);
    for (let i = 0; i < 100 && !existsSync(file); ++i) await sleep(100);
    if (!existsSync(file) || readFileSync(file, "utf8") !== link.text) fail(`Ctrl+F6's ${file} is not the link's run`);
    console.log(`  Ctrl+F6 saved ${name}-0000.run, the link's run`);
  }
  await endRun(name);
  const seconds = 30 + (Date.now() - began) / 1000;
  const replayed = await replayInPage(link, what, seconds);
  if (!sameBytes(replayed, original)) fail(`${what}: the page's replay of its link ends on another picture`);
  if (!sameBytes(nativeReplay(name, link.text, what), original)) fail(`${what}: the native replay ends on another picture`);
  // A replay ended goes on live after Pause; what it kept includes what was replayed.
  if (name === "mazewalk" || name === "tile_hop") {
    await press("Pause", "Pause", 19, "");
    await waitFor(`${state(3)} === "replay ended" && !(${held})`, `${name} going on after its replay`);
    for (const key of letters("dds")) await press(...key);
    await sleep(200);
    await pauseHeld(`${name} after its replay`);
    const live = await dumpNow();
    const onward = await makeLink(`${name} after its replay`);
    if (sameBytes(live, original)) fail(`${what}: the keys after the replay changed nothing`);
    if (!sameBytes(nativeReplay(name, onward.text, `${what} and on`), live)) {
      fail(`${what}: the run kept on from the replay's end replays natively to another picture`);
    }
    console.log(`  ${name}'s replay ended, went on live with d d s; its run from the start replays natively to there`);
  }
  await endRun(`the replay of ${what}`);
  console.log(`  ${what}: the link replays to the same ${original.length} bytes in the page and natively`);
}
await page.finish(null);
