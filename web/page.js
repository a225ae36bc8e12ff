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
import { runBench, runHeadless } from "./headless_page.js";
import { keyTexts, runInCanvas, textLines } from "./player.js";
import { drawPicture, screen } from "./screen.js";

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


PagedemosModule({ drawPicture }).then((module) => {
  globalThis.pagedemos = module;  // the module, for the console and the tests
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
