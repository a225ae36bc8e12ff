// The page of the browser build: the list of programs, and a program at its
// own address, #/NAME (#/NAME?OPTIONS: the options of the run, read by the
// player), run in the canvas with its source beside it. A card of the list
// links to its address; Back from a program ends it and shows the list; a
// program that ends by itself brings back the list and the list's address.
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
import { runBench, runHeadless } from "./headless_page.js";
import { keyTexts, runInCanvas, textLines } from "./player.js";
import { download, drawPicture, screen } from "./screen.js";
import { hideSource, showSource } from "./source_view.js";
import { hideTouchKeys, showTouchKeys } from "./touch_keys.js";

const element = (id) => document.getElementById(id);
const kChooseNote = "Choose a program; it runs in the page, the keys go to it.";

// The programs of the module, by name, with their lines; the keys' texts into keyTexts.
function readPrograms(module) {
  const programs = new Map();
  for (const line of module.ccall("pagedemos_programs", "string", [], []).split("\n").filter(Boolean)) {
    const [name, description] = line.split("\t");
    programs.set(name, description);
    keyTexts.programs.set(name, textLines(module.ccall("pagedemos_program_keys", "string", ["string"], [name])));
  }
  keyTexts.window = textLines(module.ccall("pagedemos_window_keys", "string", [], []));
  return programs;
}

// The address of a program: the page itself (not its query) with #/NAME.
export const programAddress = (name) => `${location.pathname}#/${encodeURIComponent(name)}`;

// The cards of the list, each a link to its program's address; `onChoose`
// (if given) takes a plain click instead of the browser.
function makeList(programs, onChoose) {
  const list = element("list");
  list.replaceChildren();
  for (const [name, description] of programs) {
    const entry = document.createElement("a");
    entry.className = "entry";
    entry.href = programAddress(name);
    const preview = document.createElement("img");
    preview.src = `previews/${name}.gif`;
    preview.alt = "";
    preview.onerror = () => preview.remove();  // a site built without the previews
    const title = document.createElement("b");
    title.textContent = name;
    const text = document.createElement("span");
    text.textContent = description;
    entry.append(preview, title, text);
    if (onChoose) {
      entry.addEventListener("click", (event) => {
        if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
        event.preventDefault();
        onChoose(name);
      });
    }
    list.appendChild(entry);
  }
}

// The list in view (the player hidden), with a line over it.
function showList(note, error = "") {
  element("player").hidden = true;
  element("list").hidden = false;
  element("note").textContent = note;
  element("error").textContent = error;
  element("status").textContent = "";
}

function showPlayer() {
  element("list").hidden = true;
  element("player").hidden = false;
}

// The buttons: full screen puts the stage (canvas and help) on the screen
// and the keys stay with the canvas; Save PNG the picture as shown.
function setUpButtons(back) {
  element("back").addEventListener("click", back);
  element("full").addEventListener("click", async () => {
    if (document.fullscreenElement) {
      await document.exitFullscreen();
    } else {
      await element("stage").requestFullscreen().catch(() => {});
    }
    screen.focus();
  });
  element("save").addEventListener("click", () =>
    download(`${element("playing").textContent || "picture"}.png`, screen.toDataURL("image/png")));
}

// The program an address names: { name, params, address }, or null for the list.
function addressed() {
  const found = /^#\/([^?]*)(?:\?(.*))?$/.exec(location.hash);
  if (!found) return null;
  let name = found[1];
  try {
    name = decodeURIComponent(name);
  } catch {
    // not percent-encoded text: taken as it stands, and named as an unknown program
  }
  return { name, params: new URLSearchParams(found[2] || ""), address: location.hash };
}

// Each load of the page marks the history entries it pushes, so that only
// its own entry for the list is gone back to.
const kLoad = `${Date.now()}-${Math.random()}`;

function startPage(module) {
  const programs = readPrograms(module);
  let current = null;  // the run in the canvas: { name, address, closed: ended for another address }

  // Shows what the address names: the list, or the program (another one
  // running is closed first; its end routes again).
  async function route() {
    const wanted = addressed();
    if (current) {
      if (wanted && wanted.address === current.address) return;
      current.closed = true;
      module.ccall("pagedemos_close", null, [], []);
      return;
    }
    if (!wanted) {
      showList(kChooseNote);
      return;
    }
    if (!programs.has(wanted.name)) {
      showList(`There is no program "${wanted.name}" here; choose one of these.`);
      return;
    }
    const run = { name: wanted.name, address: wanted.address, closed: false };
    current = run;
    showRunOf(module, run.name);
    const { status, error } = await runInCanvas(module, run.name, wanted.params);
    current = null;
    showRunEnded(status, error);
    leaveEndedRun(run.closed, route);
  }

  setUpNavigation(programs, route);
  listenToThePage(module, route);
  route();
}

// The player shown for a run of `name`, with its source and its touch keys.
function showRunOf(module, name) {
  document.body.dataset.running = name;
  showPlayer();
  element("error").textContent = "";
  element("status").textContent = "";
  showSource(name);
  showTouchKeys(module, keyTexts.programs.get(name) || []);
}

// The list shown again after a run, with its error if it had one.
function showRunEnded(status, error) {
  delete document.body.dataset.running;
  document.body.dataset.lastStatus = String(status);
  hideTouchKeys();
  hideSource();
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  showList(error ? "" : kChooseNote, error);
}

// The address after a run has ended: the one it was `closed` for (routed
// to), else the list's.
function leaveEndedRun(closed, route) {
  if (closed) {
    route();  // ended for another address: that one's program, or the list
  } else if (history.state?.load === kLoad) {
    // Ended by itself: back to the list's entry, leaving none for a program not running.
    history.back();
  } else {
    history.replaceState(null, "", location.pathname + location.search);
  }
}

// The list's entries and the back button each go to an address of their own.
function setUpNavigation(programs, route) {
  makeList(programs, (name) => {
    history.pushState({ load: kLoad }, "", programAddress(name));
    route();
  });
  // Back to the list: the entry before, where this page pushed the program's; otherwise a new one.
  setUpButtons(() => {
    if (history.state?.load === kLoad) {
      history.back();
    } else {
      history.pushState(null, "", location.pathname + location.search);
      route();
    }
  });
}

// A new address routes again, and a page in the background holds its program.
function listenToThePage(module, route) {
  // A new address (Back, a link, a typed fragment) fires popstate; hashchange
  // would come after it for a fragment, and a second route then would clear
  // what the first showed (the line of a run refused at its start).
  window.addEventListener("popstate", route);
  // In a background tab the program stands still until the page is shown again.
  document.addEventListener("visibilitychange", () =>
    module.ccall("pagedemos_set_hidden", null, ["number"], [document.hidden ? 1 : 0]));
}

// A run by the headless rules: its buttons lead back to the list, save the
// dump's picture and show it on the full screen; an unknown name also lists
// the programs, linked to their addresses.
function startHeadless(module, params) {
  const programs = readPrograms(module);
  setUpButtons(() => { location.href = location.pathname; });
  if (!programs.has(params.get("run"))) {
    makeList(programs, null);
    element("list").hidden = false;
  }
  return runHeadless(module, params, showPlayer);
}

PagedemosModule({ drawPicture }).then((module) => {
  globalThis.pagedemos = module;  // the module, for the console and the tests
  const params = new URLSearchParams(window.location.search);
  if (params.has("bench")) {
    runBench(module, params);
  } else if (params.has("run")) {
    return startHeadless(module, params);
  } else {
    startPage(module);
  }
}).catch((error) => {
  element("error").textContent = String(error);
  element("status").textContent = "1";
});
