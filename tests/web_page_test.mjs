// The page itself, used as a new visitor would in headless Chromium: the list
// keeps its grid after a run; the full screen keeps the keys and a 4:3
// picture; each program has its address (#/NAME), Back ends it, a reload
// starts it again; the source of each program is beside its canvas (under
// it on a narrow screen); an unknown name lists the programs and a ?run=
// page's Back leads to the list; Ctrl+F10 hands the focus to the buttons
// and a button gives it back; a form of maze_window is shown at its own size;
// on a touch screen the program's keys are buttons that reach it.
// Usage: node --experimental-websocket web_page_test.mjs BROWSER URL NATIVE_DIR SOURCE_DIR
// (URL the page's index.html; NATIVE_DIR holds start.raw and turned_once.raw,
// mazewalk's native pictures at its start and after "d"; SOURCE_DIR the source tree).
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { canvasHash, canvasRgb, nativeRgb, openPage, sleep } from "./page_driver.mjs";

const [browser, url, nativeDir, sourceDir] = process.argv.slice(2);
const page = openPage(browser, "web page test", ["--window-size=1200,700"], 240);
const { send, navigate, reload, loadedAfter, evaluate, waitFor, press, startFromList, escapeToList, fail } = page;

const running = (name) => `document.body.dataset.running === ${JSON.stringify(name)} &&
  document.getElementById("list").hidden && !document.getElementById("player").hidden`;
const listShown = `!document.body.dataset.running && !document.getElementById("list").hidden &&
  document.getElementById("player").hidden`;
const startPicture = nativeRgb(join(nativeDir, "start.raw"));
const turnedOnce = nativeRgb(join(nativeDir, "turned_once.raw"));
// The picture's box on the page, and the stage's.
const boxes = `(() => { const box = (e) => { const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height }; };
  const c = document.getElementById("screen");
  return { screen: box(c), stage: box(document.getElementById("stage")), pixels: [c.width, c.height],
           view: [innerWidth, innerHeight] }; })()`;
const isFourByThree = (box) => Math.abs(box.width / box.height - 4 / 3) < 0.01;

await send("Runtime.enable");
await send("Page.enable");
await send("Browser.setDownloadBehavior", { behavior: "deny" });
await navigate(url);
await waitFor(`document.querySelectorAll("#list .entry").length > 0`, "the list of programs");
const names = await evaluate(`[...document.querySelectorAll("#list .entry b")].map((b) => b.textContent)`);

// After a run the list has its columns again (three cards in its first row at
// 1200 pixels) and no status text; the address is the list's again. (The
// window is wider than 4:3, so the full screen's picture is letterboxed.)
const firstRowLefts = `(() => { const cards = [...document.querySelectorAll("#list .entry")].map((e) => e.getBoundingClientRect());
  return [...new Set(cards.filter((r) => r.top === cards[0].top).map((r) => r.left))]; })()`;
const columns = (await evaluate(firstRowLefts)).length;
if (columns < 3) fail(`the list has ${columns} columns before any run (3 wanted at 1200 pixels)`);
await startFromList("mazewalk");
await waitFor(running("mazewalk"), "mazewalk started from its card");
if (await evaluate("location.hash") !== "#/mazewalk") fail(`the card led to "${await evaluate("location.hash")}"`);
await waitFor(`document.activeElement === document.getElementById("screen")`, "the canvas taking the focus");
await waitFor(`${canvasRgb} === ${JSON.stringify(startPicture)}`, "mazewalk's first view");
const shownBox = (await evaluate(boxes)).screen;
if (!isFourByThree(shownBox)) fail(`the picture's box is ${shownBox.width} x ${shownBox.height}, not 4:3`);
if (await evaluate(`document.getElementById("touch-keys").children.length`) !== 0) {
  fail("key buttons under the canvas without a touch screen");
}
await escapeToList("mazewalk");
const after = await evaluate(`[${firstRowLefts}, document.getElementById("status").textContent, location.hash]`);
if (after[0].length !== columns) fail(`after a run the list has ${after[0].length} columns, not ${columns}`);
if (after[1] !== "") fail(`after a run the page still says "${after[1]}" under the list`);
if (after[2] !== "") fail(`after mazewalk ended the address is still "${after[2]}"`);
console.log(`  after mazewalk's run the list has its ${columns} columns again, no status text, the list's address`);

// Full screen, by Alt+Enter and by the button: the keys still go to the
// program, and the picture is 4:3 inside the screen.
const enterFullScreen = async (how) => {
  if (how === "Alt+Enter") await press("Enter", "Enter", 13, "\r", 1);
  else await evaluate(`document.getElementById("full").click(), true`, true);
  await waitFor(`document.fullscreenElement === document.getElementById("stage")`, `the full screen by ${how}`);
  await waitFor(`document.activeElement === document.getElementById("screen")`, `the canvas's focus on the full screen (${how})`);
};
for (const how of ["Alt+Enter", "the button"]) {
  await startFromList("mazewalk");
  await waitFor(`${canvasRgb} === ${JSON.stringify(startPicture)}`, "mazewalk's first view");
  await enterFullScreen(how);
  const { screen, view } = await evaluate(boxes);
  if (!isFourByThree(screen)) fail(`on the full screen (${how}) the picture's box is ${screen.width} x ${screen.height}`);
  if (screen.width > view[0] + 0.5 || screen.height > view[1] + 0.5 ||
      (Math.abs(screen.width - view[0]) > 1 && Math.abs(screen.height - view[1]) > 1)) {
    fail(`on the full screen (${how}) the picture's box ${screen.width} x ${screen.height} does not fit ${view.join(" x ")}`);
  }
  const rendering = await evaluate(`getComputedStyle(document.getElementById("screen")).imageRendering`);
  if (rendering !== "pixelated") fail(`the full screen's pixels are drawn "${rendering}"`);
  await press("d", "KeyD", 68, "d");
  await waitFor(`${canvasRgb} === ${JSON.stringify(turnedOnce)}`, `d turning the view on the full screen (${how})`);
  await press("Enter", "Enter", 13, "\r", 1);
  await waitFor(`document.fullscreenElement === null`, "Alt+Enter leaving the full screen");
  await escapeToList("mazewalk");
  console.log(`  full screen by ${how}: a ${Math.round(screen.width)} x ${Math.round(screen.height)} picture ` +
              `in ${view.join(" x ")}, and d turns the view`);
}

// An address per program: #/mazewalk starts it, Back ends it and shows the
// list; a reload of #/dimmer starts dimmer again; an unknown name lists the programs.
const hrefs = await evaluate(`[...document.querySelectorAll("#list .entry")].map((a) => a.href)`);
names.forEach((name, i) => {
  if (hrefs[i] !== `${url}#/${name}`) fail(`${name}'s card links to ${hrefs[i]}`);
});
await evaluate(`location.hash = "#/mazewalk", true`);
await waitFor(running("mazewalk"), "#/mazewalk starting mazewalk");
await evaluate("history.back(), true");
await waitFor(listShown, "Back showing the list and ending mazewalk");
if (await evaluate("location.hash") !== "") fail("Back did not return to the list's address");
console.log("  #/mazewalk starts mazewalk; Back ends it and shows the list");
await evaluate(`location.hash = "#/dimmer", true`);
await waitFor(running("dimmer"), "#/dimmer starting dimmer");
await reload();
await waitFor(running("dimmer"), "the reload of #/dimmer starting dimmer again");
console.log("  a reload of #/dimmer starts dimmer again");
await evaluate(`location.hash = "#/nosuch", true`);
await waitFor(listShown, "the unknown #/nosuch ending dimmer and showing the list");
const unknownNote = await evaluate(`document.getElementById("note").textContent`);
if (!unknownNote.includes('"nosuch"')) fail(`#/nosuch: the page says "${unknownNote}"`);
console.log(`  #/nosuch shows the list: "${unknownNote}"`);

// The source beside the canvas: each program's first file is its main file,
// NAME.cpp of the source tree, as it stands there, highlighted.
function sourceFile(name) {
  const found = [];
  const look = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      if (entry.isDirectory() && !entry.name.startsWith(".") && !/^build/.test(entry.name) &&
          !["tests", "fuzz", "bench"].includes(entry.name)) {
        look(join(folder, entry.name));
      } else if (entry.name === `${name}.cpp`) {
        found.push(join(folder, entry.name));
      }
    }
  };
  look(sourceDir);
  if (found.length !== 1) fail(`${found.length} files named ${name}.cpp in the source tree`);
  return readFileSync(found[0], "utf8");
}
for (const name of names) {
  await evaluate(`location.hash = "#/${name}", true`);
  await waitFor(`${running(name)} && document.querySelector("#source details code") !== null`,
                `${name} and its source beside the canvas`);
  const [file, text, highlighted] = await evaluate(`(() => { const first = document.querySelector("#source details");
    return [first.dataset.file, first.querySelector("code").textContent,
            first.querySelector("code .hljs-keyword") !== null]; })()`);
  if (file !== `${name}.cpp`) fail(`${name}'s source starts with ${file}, not ${name}.cpp`);
  if (text !== sourceFile(name)) fail(`${name}'s source panel does not hold the text of ${name}.cpp`);
  if (!highlighted) fail(`${name}'s source is not highlighted`);
}
const wide = await evaluate(`(() => { const s = document.getElementById("source").getBoundingClientRect(),
  t = document.getElementById("stage").getBoundingClientRect(); return s.left >= t.right && s.top < t.bottom; })()`);
if (!wide) fail("at 1200 pixels the source is not beside the canvas");
await send("Emulation.setDeviceMetricsOverride", { width: 800, height: 700, deviceScaleFactor: 1, mobile: false });
const narrow = await evaluate(`document.getElementById("source").getBoundingClientRect().top >=
  document.getElementById("stage").getBoundingClientRect().bottom`);
await send("Emulation.clearDeviceMetricsOverride");
if (!narrow) fail("at 800 pixels the source is not under the canvas");
await evaluate(`location.hash = "", true`);
await waitFor(listShown, "the list after the last program's source");
console.log(`  the source panel of each of the ${names.length} programs starts with its main file's text, highlighted; ` +
            "beside the canvas at 1200 pixels, under it at 800");

// ?run=nosuch: status 2 by the headless rules, and the programs' links.
await navigate(`${url}?run=nosuch`);
await waitFor(`document.getElementById("status").textContent !== ""`, "the end of ?run=nosuch");
const [status, links] = await evaluate(`[document.getElementById("status").textContent,
  document.getElementById("list").hidden ? [] : [...document.querySelectorAll("#list a.entry")].map((a) => a.href)]`);
if (status !== "2") fail(`?run=nosuch ended with status ${status}, not 2`);
if (links.join(" ") !== names.map((name) => `${url}#/${name}`).join(" ")) {
  fail(`?run=nosuch links to ${links.join(" ")}`);
}
console.log(`  ?run=nosuch: status 2, and links to the ${links.length} programs' addresses`);
// A run by the headless rules shows its picture; its Back button leads to the list.
await navigate(`${url}?run=mazewalk&keys=d`);
await waitFor(`document.getElementById("status").textContent === "0"`, "the end of ?run=mazewalk&keys=d");
if (await evaluate(canvasRgb) !== turnedOnce) fail("?run=mazewalk&keys=d does not show the run's picture");
await loadedAfter(() => evaluate(`document.getElementById("back").click(), true`));
await waitFor(`location.search === "" && ${listShown} && document.querySelectorAll("#list .entry").length > 0`,
              "the list after the Back button of a ?run= page");
console.log("  a ?run= page shows its picture, and its Back button leads to the list");

// Ctrl+F10 hands the focus to the first button and Tab moves along them,
// neither reaching the program (maze_window's menu would move its focus on
// Tab); a click on a button gives the focus back to the canvas. The menu, a
// form, is shown at its own size, centred on the stage.
await evaluate(`location.hash = "#/maze_window", true`);
await waitFor(`${running("maze_window")} && document.getElementById("screen").width !== 320`, "maze_window's menu");
await waitFor(`document.activeElement === document.getElementById("screen")`, "the canvas taking the focus");
const form = await evaluate(boxes);
if (Math.abs(form.screen.width - form.pixels[0]) > 0.5 || Math.abs(form.screen.height - form.pixels[1]) > 0.5) {
  fail(`maze_window's ${form.pixels.join(" x ")} menu is shown ${form.screen.width} x ${form.screen.height}`);
}
const off = (a, b) => Math.abs(a.left + a.width / 2 - (b.left + b.width / 2)) + Math.abs(a.top + a.height / 2 - (b.top + b.height / 2));
if (off(form.screen, form.stage) > 1) fail("maze_window's menu is not centred on the stage");
console.log(`  maze_window's ${form.pixels.join(" x ")} menu is shown at its own size, centred`);
const menu = await evaluate(canvasHash);
await press("F10", "F10", 121, "", 2);
await waitFor(`document.activeElement === document.querySelector("#controls button")`, "Ctrl+F10 focusing the first button");
const buttons = await evaluate(`[...document.querySelectorAll("#controls button")].map((b) => b.id)`);
await press("Tab", "Tab", 9, "");
await waitFor(`document.activeElement === document.querySelectorAll("#controls button")[1]`, "Tab moving to the second button");
await sleep(300);
if (await evaluate(canvasHash) !== menu) fail("Ctrl+F10 or the Tab after it reached maze_window's menu");
const save = await evaluate(`(() => { const r = document.getElementById("save").getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
for (const type of ["mousePressed", "mouseReleased"]) {
  await send("Input.dispatchMouseEvent", { type, x: save[0], y: save[1], button: "left", clickCount: 1 });
}
await waitFor(`document.activeElement === document.getElementById("screen")`, "the canvas taking the focus back after a click on Save PNG");
await press("Tab", "Tab", 9, "");
await waitFor(`${canvasHash} !== ${menu}`, "Tab in the canvas moving the menu's focus again");
await escapeToList("maze_window");
console.log(`  Ctrl+F10 focuses "${buttons[0]}", Tab "${buttons[1]}", neither reaching the program; ` +
            "a click on Save PNG gives the focus back to the canvas");

// A touch screen: the program's keys as buttons under the canvas; a tap on d
// turns mazewalk's view as the native d does.
await send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
await send("Emulation.setEmitTouchEventsForMouse", { enabled: true, configuration: "mobile" });
await evaluate(`location.hash = "#/mazewalk", true`);
await waitFor(`${running("mazewalk")} && document.querySelectorAll("#touch-keys button").length > 0`,
              "mazewalk's key buttons on a touch screen");
await waitFor(`${canvasRgb} === ${JSON.stringify(startPicture)}`, "mazewalk's first view");
const keys = await evaluate(`[...document.querySelectorAll("#touch-keys button")].map((b) => b.dataset.key)`);
if (keys.join(" ") !== "w s a d esc") fail(`mazewalk's key buttons are ${keys.join(" ")}`);
const under = await evaluate(`document.getElementById("touch-keys").getBoundingClientRect().top >=
  document.getElementById("stage").getBoundingClientRect().bottom`);
if (!under) fail("the key buttons are not under the canvas");
const d = await evaluate(`(() => { const r = document.querySelector('#touch-keys button[data-key="d"]').getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
await send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: d[0], y: d[1] }] });
await send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
await waitFor(`${canvasRgb} === ${JSON.stringify(turnedOnce)}`, "a tap on d turning the view as the native d");
console.log(`  on a touch screen mazewalk's keys (${keys.join(" ")}) are buttons under the canvas; a tap on d turns the view`);
await page.finish(null);
