// A program run in the canvas: the keys and the mouse handed to it while the
// canvas has the focus, the window's own keys taken before it sees them, the
// help over the canvas, the status line.
import { startInsides, stopInsides } from "./insides.js";
import { PAGE_KEYS, act, pageKeyOf, runOptions, runState, showRunState, startControls, stopControls } from "./run_controls.js";
import { callWithTexts } from "./module_text.js";
import { clearScreen, screen } from "./screen.js";

// Key names of the key scripts for the keys that type no character.
const KEY_NAMES = {
  Escape: "esc", Enter: "enter", " ": "space", Tab: "tab", Backspace: "backspace",
  ArrowUp: "up", ArrowDown: "down", ArrowLeft: "left", ArrowRight: "right",
  Home: "home", End: "end", PageUp: "pgup", PageDown: "pgdn",
};

function keyName(event) {
  if (KEY_NAMES[event.key]) return KEY_NAMES[event.key];
  if (/^F([1-9]|1[0-2])$/.test(event.key)) return event.key.toLowerCase();
  if (event.key.length === 1 && event.key >= " " && event.key <= "~") return event.key;
  return null;
}

// The canvas's pixel under a mouse event.
function pixelOf(event) {
  const box = screen.getBoundingClientRect();
  return [Math.floor((event.clientX - box.left) * screen.width / box.width),
          Math.floor((event.clientY - box.top) * screen.height / box.height)];
}

// The window's own keys, the same as in a native window: the page takes them
// before the program sees any key (the name of the action, or null).
function windowKeyOf(event) {
  const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
  if (plain && event.key === "F1") return "help";
  if (plain && event.key === "Pause") return "pause";
  if (event.ctrlKey && !event.altKey) {
    const control = { ArrowRight: "step", ArrowUp: "faster", ArrowDown: "slower", F5: "shot", F6: "save-run" };
    if (control[event.key]) return control[event.key];
  }
  if (event.altKey && !event.ctrlKey && event.key === "Enter") return "full-screen";
  return null;
}

// What the keys do, a line each: the window's and each program's, read from
// the module with the list (while a program runs, a call that returns a text
// would wait for the run to end).
export const keyTexts = { window: [], programs: new Map() };
export const textLines = (text) => text.split("\n").filter(Boolean);

// The help over the canvas (the page's own HTML: the picture stays as it is):
// the program's keys, the window's, the page's, the machine and its speed.
function showHelp(module, name) {
  const help = document.getElementById("help");
  const { speed, machine } = runState(module);
  const section = (heading, lines) => {
    if (lines.length === 0) return;
    const title = document.createElement("b");
    title.textContent = heading;
    const list = document.createElement("ul");
    for (const line of lines) list.appendChild(document.createElement("li")).textContent = line;
    help.append(title, list);
  };
  help.replaceChildren();
  section(`Keys of ${name}`, keyTexts.programs.get(name) || []);
  section("Keys of the window", keyTexts.window);
  section("Keys of the page", PAGE_KEYS);
  help.appendChild(document.createElement("b")).textContent = `Machine: ${machine}, speed ${speed}`;
  help.style.display = "block";
}

// Runs NAME in the canvas; `params` (a URLSearchParams of its address's
// options, empty for none) may name its period machine (machine=M), the
// timer's start (time=SECONDS) and a saved run to replay (replay=TEXT, of any
// length: the module refuses one over its bound). Resolves to { status, error }
// when the run has ended.
export function runInCanvas(module, name, params = new URLSearchParams()) {
  showRunStarting(name);
  const listeners = canvasListeners(module, name);
  for (const [type, listener] of Object.entries(listeners)) screen.addEventListener(type, listener);
  // A button does what it does and leaves the focus, and with it the keys, to
  // the canvas (a select or the link's field keeps it while it is used).
  const controls = document.getElementById("controls");
  const focusBack = (event) => { if (event.target.closest("button")) screen.focus(); };
  controls.addEventListener("click", focusBack);
  let resolveEnd;
  const end = new Promise((resolve) => { resolveEnd = resolve; });
  module.runEnded = (status, error) => {
    module.runEnded = null;
    stopInsides();
    stopControls();
    document.getElementById("help").style.display = "none";
    for (const [type, listener] of Object.entries(listeners)) screen.removeEventListener(type, listener);
    controls.removeEventListener("click", focusBack);
    resolveEnd({ status, error });
  };
  startControls(module, name);
  startInsides(module, name);
  callWithTexts(module, "pagedemos_run", "number", [name, ...runOptions(params)], { async: true });
  showRunState();  // the run's machine, now that it runs
  return end;
}

// The page as a run of `name` starts: its name shown, the last run's words
// gone, the screen cleared and holding the keys.
function showRunStarting(name) {
  document.getElementById("playing").textContent = name;
  document.getElementById("error").textContent = "";
  document.getElementById("note").textContent = "";
  clearScreen();
  screen.focus();
}

// What a window's own key does in the page.
function doWindowKey(module, name, action) {
  const help = document.getElementById("help");
  if (action === "help") {
    if (help.style.display === "block") help.style.display = "none";
    else showHelp(module, name);
  } else if (action === "shot") {
    document.getElementById("save").click();
  } else if (action === "full-screen") {
    document.getElementById("full").click();
  } else {
    act(action);  // the run's controls: pause, step, speed, saved run, machine, link
  }
}

// A key pressed in the canvas that is the program's: typed, and pressed for
// the programs that see presses and releases.
function pressForProgram(module, event) {
  const key = keyName(event);
  if (key === null || event.ctrlKey || event.altKey || event.metaKey) return;
  event.preventDefault();  // arrows and space do not scroll the page; Escape and Tab stay in the canvas
  module.ccall("pagedemos_type", null, ["string"], [key]);
  if (!event.repeat) module.ccall("pagedemos_key_event", null, ["number", "string"], [1, key]);
}

// The canvas's listeners during a run, by event type: the window's keys and
// the page's own act in the page, their releases too; every other key and
// the mouse go to the program.
function canvasListeners(module, name) {
  const help = document.getElementById("help");
  const controls = document.getElementById("controls");
  const taken = new Set();  // the codes of the keys the page took, whose releases it keeps too
  const keyDown = (event) => {
    // Ctrl+F10 hands the focus to the buttons (Tab then moves along them); the program never sees it.
    if (event.ctrlKey && !event.altKey && event.key === "F10") {
      event.preventDefault();
      controls.querySelector("button")?.focus();
      return;
    }
    const action = windowKeyOf(event) ?? pageKeyOf(event);
    const closesHelp = event.key === "Escape" && help.style.display === "block";
    if (action !== null || closesHelp) {
      event.preventDefault();
      taken.add(event.code);
      if (closesHelp) help.style.display = "none";
      else if (!event.repeat || action === "step") doWindowKey(module, name, action);  // held, only the step repeats
      return;
    }
    pressForProgram(module, event);
  };
  const keyUp = (event) => {
    if (taken.delete(event.code)) return;
    const key = keyName(event);
    if (key !== null) module.ccall("pagedemos_key_event", null, ["number", "string"], [0, key]);
  };
  const mouse = (event) => {
    if (event.button !== 0) return;
    const [x, y] = pixelOf(event);
    module.ccall("pagedemos_mouse", null, ["number", "number", "number", "number"],
                 [event.type === "mousedown" ? 1 : 0, x, y, event.detail >= 2 ? 2 : 1]);
  };
  return { keydown: keyDown, keyup: keyUp, mousedown: mouse, mouseup: mouse };
}

