// The page of the browser build: the list of programs; a click runs one in
// the canvas, with the keyboard going to it while the canvas has the focus.
//
// With ?bench=NAME&frames=N (N from 1 to 100000) it puts the median time of a
// frame of the native benchmark NAME ("mazewalk", "maze_window_640") into
// <pre id="bench">; another N is refused with a line in <pre id="error">.
//
// With ?run=NAME&keys=SCRIPT (and optionally &time=SECONDS, &drive=L=DIR, and
// &data=FOLDER&files=A,B,... for a program's folder of files fetched from FOLDER
// of the site) it runs NAME by the headless rules instead: the key script typed in order, a virtual timer,
// the end of the script ends the run, the browser given its turn every few
// milliseconds meanwhile. Then it puts the raw picture (the bytes
// --dump writes) base64-encoded into <pre id="dump">, the exit status into
// <pre id="status"> and a run-time error's line into <pre id="error">.
"use strict";

const screen = document.getElementById("screen");
const context = screen.getContext("2d");

function base64(bytes) {
  let text = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
  }
  return btoa(text);
}

// A picture of red, green, blue, alpha bytes on the canvas, at its own size.
function drawPicture(rgba, width, height) {
  if (screen.width !== width || screen.height !== height) {
    screen.width = width;
    screen.height = height;
  }
  context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height),
                       0, 0);
}

// The raw picture as red, green, blue, alpha bytes: 64000 palette indices and
// 256 entries of 6-bit components (c * 255 / 63 rounded), or 16-bit RGB565 values.
function rawToRgba(dump) {
  const level = (c, top) => Math.round(c * 255 / top);
  const indexed = dump.length === 64768;
  const width = indexed || dump.length === 320 * 200 * 2 ? 320 : 640;
  const height = indexed ? 200 : dump.length / 2 / width;
  const rgba = new Uint8Array(width * height * 4).fill(255);
  for (let i = 0; i < width * height; ++i) {
    if (indexed) {
      for (let k = 0; k < 3; ++k) rgba[i * 4 + k] = level(dump[64000 + dump[i] * 3 + k], 63);
    } else {
      const value = dump[2 * i] | dump[2 * i + 1] << 8;
      rgba.set([level(value >> 11, 31), level(value >> 5 & 63, 63), level(value & 31, 31)], i * 4);
    }
  }
  return [rgba, width, height];
}

// The run gives the browser its turn now and then, so that the page keeps
// answering during a long script; its end fills in the page.
async function runHeadless(module, params) {
  module.headlessRunEnded = (status) => showHeadlessRun(module, params, status);
  document.getElementById("note").textContent = `${params.get("run")} running headless...`;
  let data = "";
  try {
    if (params.has("data")) data = await fetchFolder(module, params.get("data"), params.get("files") || "");
  } catch (error) {
    // A folder that cannot be had is a bad option: the run does not start.
    document.getElementById("error").textContent = `${params.get("run")}: --data: ${error.message}`;
    document.getElementById("status").textContent = "2";
    document.getElementById("note").textContent = `${params.get("run")}: exit status 2`;
    return;
  }
  module.ccall("pagedemos_run_headless", null, ["string", "string", "string", "string", "string"],
               [params.get("run"), params.get("keys") || "", params.get("time") || "", params.get("drive") || "", data],
               { async: true });
}

// The files of FOLDER of the site named in the comma-separated list, put into
// a folder of the page's file system; its name. Only a folder of this site
// and plain file names: an address cannot make the page fetch from elsewhere
// or write outside that folder.
async function fetchFolder(module, folder, names) {
  const base = new URL(folder.endsWith("/") ? folder : `${folder}/`, location.href);
  if (base.origin !== location.origin || folder.split("/").includes("..") || /^[a-z]+:|^\/\//i.test(folder)) {
    throw new Error(`"${folder}" is not a folder of this site`);
  }
  const into = "/fetched";
  module.FS.mkdir(into);
  for (const name of names.split(",").filter((n) => n !== "")) {
    if (!/^[A-Za-z0-9_][A-Za-z0-9._-]*$/.test(name)) throw new Error(`"${name}" is not a file name`);
    const response = await fetch(new URL(name, base));
    if (!response.ok) throw new Error(`${folder}/${name}: ${response.status} ${response.statusText}`);
    module.FS.writeFile(`${into}/${name}`, new Uint8Array(await response.arrayBuffer()));
  }
  return into;
}

function showHeadlessRun(module, params, status) {
  const size = module.ccall("pagedemos_dump_size", "number", [], []);
  const at = module.ccall("pagedemos_dump", "number", [], []);
  const dump = new Uint8Array(module.HEAPU8.buffer, at, size).slice();
  document.getElementById("error").textContent = module.ccall("pagedemos_error_output", "string", [], []);
  document.getElementById("dump").textContent = base64(dump);
  document.getElementById("status").textContent = String(status);
  document.getElementById("note").textContent =
      `${params.get("run")} after the keys "${params.get("keys") || ""}", headless: exit status ${status}`;
  if (dump.length > 0) {
    document.getElementById("player").style.display = "block";
    drawPicture(...rawToRgba(dump));
  }
}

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
const keyTexts = { window: [], programs: new Map() };
const textLines = (text) => text.split("\n").filter(Boolean);

// What the run in the canvas is at: "paused" or "running", the speed, the machine.
function runState(module) {
  return module.UTF8ToString(module._pagedemos_run_state()).split("\t");
}

// The help over the canvas (the page's own HTML: the picture stays as it is):
// the program's keys, the window's, the machine and its speed.
function showHelp(module, name) {
  const help = document.getElementById("help");
  const [, speed, machine] = runState(module);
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
  help.appendChild(document.createElement("b")).textContent = `Machine: ${machine}, speed ${speed}`;
  help.style.display = "block";
}

// The status line while a program runs: paused, and its speed when not 1.
function showRunState(module, name) {
  const [state, speed] = runState(module);
  const parts = [state === "paused" ? "paused" : "", speed !== "1" ? `speed ${speed}` : ""].filter(Boolean);
  document.getElementById("note").textContent = parts.length ? `${name}: ${parts.join(", ")}` : "";
}

function runInCanvas(module, name) {
  document.getElementById("list").style.display = "none";
  document.getElementById("player").style.display = "block";
  document.getElementById("playing").textContent = name;
  document.getElementById("error").textContent = "";
  document.getElementById("note").textContent = "";
  context.fillRect(0, 0, screen.width, screen.height);
  screen.focus();
  const help = document.getElementById("help");
  const taken = new Set();  // the codes of the keys the page took, whose releases it keeps too
  const windowKey = (action) => {
    if (action === "help") {
      if (help.style.display === "block") help.style.display = "none";
      else showHelp(module, name);
    } else if (action === "pause") {
      module.ccall("pagedemos_toggle_pause", null, [], []);
    } else if (action === "faster" || action === "slower") {
      module.ccall("pagedemos_change_speed", null, ["number"], [action === "faster" ? 1 : -1]);
    } else if (action === "shot") {
      document.getElementById("save").click();
    } else if (action === "full-screen") {
      document.getElementById("full").click();
    }
    // Ctrl+Right (one scan-out) and Ctrl+F6 (the run so far) are a native window's only: taken, nothing done.
    showRunState(module, name);
  };
  const keyDown = (event) => {
    const action = windowKeyOf(event);
    const closesHelp = event.key === "Escape" && help.style.display === "block";
    if (action !== null || closesHelp) {
      event.preventDefault();
      taken.add(event.code);
      if (closesHelp) help.style.display = "none";
      else if (!event.repeat) windowKey(action);
      return;
    }
    const key = keyName(event);
    if (key === null || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();  // arrows and space do not scroll the page; Escape and Tab stay in the canvas
    module.ccall("pagedemos_type", null, ["string"], [key]);
    if (!event.repeat) module.ccall("pagedemos_key_event", null, ["number", "string"], [1, key]);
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
  screen.addEventListener("keydown", keyDown);
  screen.addEventListener("keyup", keyUp);
  screen.addEventListener("mousedown", mouse);
  screen.addEventListener("mouseup", mouse);
  const ended = (status, error) => {
    module.runEnded = null;
    help.style.display = "none";
    screen.removeEventListener("keydown", keyDown);
    screen.removeEventListener("keyup", keyUp);
    screen.removeEventListener("mousedown", mouse);
    screen.removeEventListener("mouseup", mouse);
    document.getElementById("error").textContent = error;
    document.getElementById("status").textContent = String(status);
    document.getElementById("player").style.display = "none";
    document.getElementById("list").style.display = "block";
    document.getElementById("note").textContent = error ? "" : `${name} ended.`;
  };
  module.runEnded = ended;
  module.ccall("pagedemos_run", "number", ["string"], [name], { async: true });
}

function listPrograms(module) {
  const lines = module.ccall("pagedemos_programs", "string", [], []).split("\n").filter(Boolean);
  keyTexts.window = textLines(module.ccall("pagedemos_window_keys", "string", [], []));
  const list = document.getElementById("list");
  for (const line of lines) {
    const [name, description] = line.split("\t");
    keyTexts.programs.set(name, textLines(module.ccall("pagedemos_program_keys", "string", ["string"], [name])));
    const entry = document.createElement("button");
    entry.className = "entry";
    const preview = document.createElement("img");
    preview.src = `previews/${name}.gif`;
    preview.alt = "";
    preview.onerror = () => preview.remove();  // a site built without the previews
    const title = document.createElement("b");
    title.textContent = name;
    const text = document.createElement("span");
    text.textContent = description;
    entry.append(preview, title, text);
    entry.addEventListener("click", () => runInCanvas(module, name));
    list.appendChild(entry);
  }
  document.getElementById("note").textContent = "Choose a program; it runs in the page, the keys go to it.";
  // In a background tab the program stands still until the page is shown again.
  document.addEventListener("visibilitychange", () =>
    module.ccall("pagedemos_set_hidden", null, ["number"], [document.hidden ? 1 : 0]));
  document.getElementById("back").addEventListener("click", () => module.ccall("pagedemos_close", null, [], []));
  document.getElementById("full").addEventListener("click", () => screen.requestFullscreen());
  document.getElementById("save").addEventListener("click", () => {
    const link = document.createElement("a");
    link.download = `${document.getElementById("playing").textContent || "picture"}.png`;
    link.href = screen.toDataURL("image/png");
    link.click();
  });
}

// The speed comparison (scripts/web_speed): one frame's median time in ms,
// over 1 to MAX_BENCH_FRAMES frames (200 unless &frames=N says).
const MAX_BENCH_FRAMES = 100000;
function runBench(module, params) {
  const text = params.get("frames") || "200";
  const frames = /^[0-9]{1,6}$/.test(text) ? Number(text) : NaN;
  if (!(frames >= 1 && frames <= MAX_BENCH_FRAMES)) {
    document.getElementById("error").textContent =
        `frames=${text}: the benchmark takes a whole number of frames from 1 to ${MAX_BENCH_FRAMES}`;
    document.getElementById("status").textContent = "2";
    return;
  }
  module.benchEnded = (milliseconds) => {
    document.getElementById("bench").textContent = String(milliseconds);
  };
  module.ccall("pagedemos_frame_time", null, ["string", "number"], [params.get("bench"), frames], { async: true });
}

PagedemosModule({ drawPicture }).then((module) => {
  const params = new URLSearchParams(window.location.search);
  if (params.has("bench")) {
    runBench(module, params);
  } else if (params.has("run")) {
    return runHeadless(module, params);
  } else {
    listPrograms(module);
  }
}).catch((error) => {
  document.getElementById("error").textContent = String(error);
  document.getElementById("status").textContent = "1";
});
