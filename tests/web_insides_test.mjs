// The panel of the machine's insides under the canvas, in headless Chromium:
// its swatches are the DAC's palette (dimmer paused in its fade: the
// swatches equal the palette of the page's own picture at that moment), its
// pictures of the program's pages are the pages themselves (backstage's
// invisible page at its first wait, in a run replayed from its link, equals
// the native replay's), a block
// buffer shows its blocks (stamp's), its clock names where mazewalk's time
// went (the copy to video memory among it), maze_window's 16-bit display
// has no palette, and with the panel open the programs end on the native
// pictures (the panel changes nothing).
// Usage: node web_insides_test.mjs BROWSER URL BIN_DIR NATIVE_DIR
// (NATIVE_DIR holds start.raw and turned.raw, mazewalk at its start and after
// "d*3"; dimmer_wait.raw, dimmer at its first wait; stamp_pages/, the pages and block buffers of stamp at
// its first wait as --dump-pages writes them: NN-page.raw, a page as --dump
// writes a picture, NN-blocks.raw, a block buffer's 65536 bytes. The test
// writes its native replay of backstage there too.)
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { canvasRgb, indexedRgb, level6, nativeRgb, openPage } from "./page_driver.mjs";

const [browser, url, bin, nativeDir] = process.argv.slice(2);
const page = openPage(browser, "web insides test", ["--window-size=1400,1000"], 120);
const { send, evaluate, waitFor, press, startFromList, fail } = page;

// The page's own picture of this moment (as --dump writes it) as an array of
// bytes, null when nothing runs (the page keeps its module as pagedemos).
const dumpNow = `(() => { if (pagedemos._pagedemos_machine_seconds() < 0) return null;
  pagedemos._pagedemos_dump_now();
  return [...new Uint8Array(pagedemos.HEAPU8.buffer, pagedemos._pagedemos_dump(), pagedemos._pagedemos_dump_size())]; })()`;
// The swatches' colours: 256 entries of red, green, blue.
const swatchColours = `(() => { const c = document.querySelector("#insides canvas.swatches");
  if (!c || c.hidden) return null;
  const d = c.getContext("2d").getImageData(0, 0, 16, 16).data;
  const rgb = []; for (let i = 0; i < d.length; i += 4) rgb.push(d[i], d[i + 1], d[i + 2]);
  return rgb; })()`;
// No run in the canvas, and the list shown.
const ended = `pagedemos._pagedemos_machine_seconds() < 0 && document.getElementById("list").offsetParent !== null`;
const panelOpen = `document.querySelector("#insides details")?.open === true`;
// The way back to the list ends the run.
async function backToList(name) {
  await evaluate(`document.getElementById("back").click(), true`);
  await waitFor(ended, `the list coming back after ${name}`);
}
const equalArrays = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

await send("Runtime.enable");
await send("Page.enable");
await page.navigate(url);
await waitFor(`[...document.querySelectorAll("#list .entry b")].some((b) => b.textContent === "dimmer")`,
              "the list of programs");

// dimmer: at its first wait the swatches are the default palette; a key
// starts the fade, Pause holds it halfway, and the swatches then equal the
// palette of the page's picture at that moment, entry by entry.
const dimmerWait = readFileSync(join(nativeDir, "dimmer_wait.raw"));
await startFromList("dimmer");
await waitFor(`${canvasRgb} === ${JSON.stringify(nativeRgb(join(nativeDir, "dimmer_wait.raw")))}`,
              "dimmer's boxes, as the native ones, with the panel open");
if (!await evaluate(panelOpen)) fail("the panel of the machine's insides is not open while dimmer runs");
const startSwatches = [...dimmerWait.subarray(64000)].map(level6);
await waitFor(`JSON.stringify(${swatchColours}) === ${JSON.stringify(JSON.stringify(startSwatches))}`,
              "the swatches showing dimmer's palette at its wait");
console.log("  dimmer at its wait: the panel is open, the canvas is the native picture, the swatches its palette");
await press("x", "KeyX", 88, "x");
await waitFor(`((d) => d && d[64000 + 3 * 15] !== ${dimmerWait[64000 + 3 * 15]})(${dumpNow})`,
              "dimmer's fade under way");
await press("Pause", "Pause", 19, "");
await waitFor(`document.querySelector("#insides-clock .insides-readout").textContent.endsWith(" · paused")`,
              "the panel's clock saying dimmer is paused");
// Both read in one go, so that they are of the same moment.
const pausedCheck = `((dump, swatches) => { if (!dump || !swatches) return null;
  const palette = dump.slice(64000).map((c) => Math.round(c * 255 / 63));
  return { same: JSON.stringify(palette) === JSON.stringify(swatches), palette: dump.slice(64000) };
  })(${dumpNow}, ${swatchColours})`;
await waitFor(`(${pausedCheck})?.same`, "the swatches equal to the paused palette", 10);
const paused = await evaluate(pausedCheck);
const black = paused.palette.every((c) => c === 0);
const unfaded = equalArrays(paused.palette, [...dimmerWait.subarray(64000)]);
if (black || unfaded) fail(`paused, dimmer's palette is ${black ? "all black" : "not faded at all"}: no fade to look at`);
// The fade takes a step off every component each pass: a halfway palette holds entries of several levels.
const levels = new Set(paused.palette).size;
console.log(`  dimmer paused in its fade: the swatches equal the page's picture's palette (${levels} levels left)`);
await press("Pause", "Pause", 19, "");
await waitFor(ended, "dimmer ending after its fade", 30);
if (await evaluate(`document.querySelector("#insides").hidden && !document.querySelector("#insides details")`) !== true) {
  fail("the panel was left after dimmer ended");
}
console.log("  after Pause again the fade goes on to its end, and the panel is gone with the run");

// mazewalk: with the panel open its views are the native ones, and its clock
// names the copy to video memory among where the time went.
await startFromList("mazewalk");
await waitFor(`${canvasRgb} === ${JSON.stringify(nativeRgb(join(nativeDir, "start.raw")))}`, "mazewalk's first view");
await waitFor(`document.activeElement === document.getElementById("screen")`, "the canvas taking the focus");
for (let i = 0; i < 3; ++i) await press("d", "KeyD", 68, "d");
await waitFor(`${canvasRgb} === ${JSON.stringify(nativeRgb(join(nativeDir, "turned.raw")))}`,
              "mazewalk's view after d*3, as the native one");
const workRows = `[...document.querySelectorAll("#insides .insides-work tr[data-work]")].map((r) =>
  ({ work: r.dataset.work, last: Number(r.dataset.lastSecond), total: Number(r.dataset.sinceStart) }))`;
await waitFor(`${workRows}.some((r) => r.work === "bytes over the video bus" && r.total > 0)`,
              "the copy to video memory in mazewalk's clock");
const rows = await evaluate(workRows);
const bus = rows.find((r) => r.work === "bytes over the video bus");
const sum = rows.reduce((total, r) => total + r.total, 0);
if (Math.abs(sum - 1) > 0.01) fail(`the kinds of work of mazewalk's time add up to ${(sum * 100).toFixed(1)} %, not all of it`);
const clockLine = await evaluate(`document.querySelector("#insides-clock .insides-readout").textContent`);
if (!/ s of machine time .* frames a second .*486dx2-66 at speed 1/.test(clockLine)) fail(`the clock says "${clockLine}"`);
console.log(`  mazewalk turned by d*3 is the native view; its clock: "${clockLine}"; the bytes over the video bus ` +
            `${(bus.total * 100).toFixed(1)} % of its time since the start`);
await backToList("mazewalk");

// backstage at its first wait, in a run opened from the link to it: the
// panel's picture of each page it made is that page of the native replay of
// the same run (--replay with --dump-pages), through the same palette. (Its
// random numbers are seeded by the time of day: only a replay of the same
// run can be compared.) At that wait it has copied its invisible page to the
// screen: the canvas is the panel's first page then.
const pagePicture = (number) => `(() => { const c = document.querySelector(
  '#insides figure.page${number ? `[data-number="${number}"]` : ""} canvas'); if (!c) return null;
  const d = c.getContext("2d").getImageData(0, 0, 320, 200).data;
  const rgb = []; for (let i = 0; i < d.length; i += 4) rgb.push(d[i], d[i + 1], d[i + 2]);
  return rgb.join(","); })()`;
const backstageWait = `((screen, page) => screen === page && new Set(screen.split(",")).size > 3)(
  ${canvasRgb}, ${pagePicture(null)})`;
await startFromList("backstage");
await waitFor(backstageWait, "backstage at its first wait, its page copied to the screen");
await evaluate(`document.getElementById("run-link").value = "", true`);
await press("F8", "F8", 119, "", 2);
await waitFor(`document.getElementById("run-link").value.includes("#/backstage?")`, "the link to backstage's run");
const link = await evaluate(`document.getElementById("run-link").value`);
const query = link.slice(link.indexOf("?", link.indexOf("#")) + 1);
await backToList("backstage");
await evaluate(`(location.hash = ${JSON.stringify(`#/backstage?${query}`)}, true)`);
await waitFor(backstageWait, "the link's replay of backstage at its first wait");
const runFile = join(nativeDir, "backstage.run");
const pagesDir = join(nativeDir, "backstage_replay_pages");
writeFileSync(runFile, new URLSearchParams(query).get("replay"));
const screenFile = join(nativeDir, "backstage_replay.raw");
const native = spawnSync(join(bin, "backstage"),
                         ["--headless", "--replay", runFile, "--dump", screenFile, "--dump-pages", pagesDir],
                         { encoding: "utf8", timeout: 60000 });
if (native.status !== 0) fail(`backstage --replay of the link's run ended with ${native.status}: ${native.stderr}`);
if (await evaluate(canvasRgb) !== nativeRgb(screenFile)) fail("the link's replay of backstage shows another picture than native");
const pageFiles = readdirSync(pagesDir).filter((f) => /^\d+-page\.raw$/.test(f));
if (pageFiles.length === 0) fail("the native replay of backstage wrote no page");
for (const file of pageFiles) {
  const number = Number.parseInt(file, 10);
  const raw = readFileSync(join(pagesDir, file));  // its picture, then the DAC's palette
  await waitFor(`${pagePicture(number)} === ${JSON.stringify(indexedRgb(raw, raw.subarray(64000)))}`,
                `backstage's page ${number} in the panel`, 10);
}
console.log(`  backstage replayed from the link to its first wait: the panel's ${pageFiles.length} page(s) ` +
            "equal the native replay's");
await backToList("the replay of backstage");

// stamp: its block buffer is shown as the blocks it holds, at their sizes.
const stampDir = join(nativeDir, "stamp_pages");
const blockFile = readdirSync(stampDir).find((f) => /^\d+-blocks\.raw$/.test(f));
if (!blockFile) fail("the native stamp wrote no block buffer");
const block = readFileSync(join(stampDir, blockFile));
await startFromList("stamp");
const blockNumber = Number.parseInt(blockFile, 10);
const firstBlock = `(() => { const c = document.querySelector(
  '#insides figure.block-buffer[data-number="${blockNumber}"] .blocks canvas'); return c && [c.width, c.height]; })()`;
await waitFor(`JSON.stringify(${firstBlock}) === "${JSON.stringify([block[0], block[1]])}"`,
              `stamp's first block (${block[0]} x ${block[1]}) in the panel`);
console.log(`  stamp: its block buffer ${blockNumber} shows its first block, ${block[0]} x ${block[1]}`);
await backToList("stamp");

// maze_window's display is a 16-bit one: the panel says there is no palette.
await startFromList("maze_window");
await waitFor(`document.querySelector("#insides-palette")?.textContent.includes("there is no palette")`,
              "the panel saying maze_window has no palette");
console.log("  maze_window: the panel says its 16-bit display has no palette");
await backToList("maze_window");
await page.finish(null);
