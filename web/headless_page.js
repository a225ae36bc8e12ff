// The page's runs by the headless rules (?run=NAME&keys=SCRIPT...) and the
// speed comparison (?bench=NAME): what they leave is read from the page's
// <pre> elements by the tests and scripts.
import { callWithTexts } from "./module_text.js";
import { rawToRgba } from "./pixels.js";
import { base64, drawPicture } from "./screen.js";
import { plainName, siteFolder } from "./site_folder.js";

// The run gives the browser its turn now and then, so that the page keeps
// answering during a long script; its end fills in the page.
export async function runHeadless(module, params, showPlayer) {
  module.headlessRunEnded = (status) => showHeadlessRun(module, params, status, showPlayer);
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
  callWithTexts(module, "pagedemos_run_headless", null,
                [params.get("run"), params.get("keys") || "", params.get("time") || "", params.get("drive") || "", data],
                { async: true });
}

// Text from the address as a line of the page quotes it: at most 100
// characters, control characters shown escaped, so that it stays one line.
const shown = (text) => JSON.stringify(text.length > 100 ? `${text.slice(0, 100)}...` : text);

// The files of FOLDER of the site (siteFolder) named in the comma-separated
// list, put into a folder of the page's file system; its name. A path as a
// file name is refused, so an address cannot make the page write outside
// that folder.
async function fetchFolder(module, folder, names) {
  const base = siteFolder(folder, location.href);
  if (!base) throw new Error(`${shown(folder)} is not a folder of this site`);
  const into = "/fetched";
  module.FS.mkdir(into);
  for (const name of names.split(",").filter((n) => n !== "")) {
    if (!plainName.test(name)) throw new Error(`${shown(name)} is not a file name`);
    const response = await fetch(new URL(name, base));
    if (!response.ok) throw new Error(`${shown(`${folder}/${name}`)}: ${response.status} ${response.statusText}`);
    module.FS.writeFile(`${into}/${name}`, new Uint8Array(await response.arrayBuffer()));
  }
  return into;
}

function showHeadlessRun(module, params, status, showPlayer) {
  const size = module.ccall("pagedemos_dump_size", "number", [], []);
  const at = module.ccall("pagedemos_dump", "number", [], []);
  const dump = new Uint8Array(module.HEAPU8.buffer, at, size).slice();
  document.getElementById("error").textContent = module.ccall("pagedemos_error_output", "string", [], []);
  document.getElementById("dump").textContent = base64(dump);
  document.getElementById("status").textContent = String(status);
  document.getElementById("note").textContent =
      `${params.get("run")} after the keys "${params.get("keys") || ""}", headless: exit status ${status}`;
  if (dump.length > 0) {
    showPlayer();
    drawPicture(...rawToRgba(dump));
  }
}

// The speed comparison (scripts/web_speed): one frame's median time in ms,
// over 1 to MAX_BENCH_FRAMES frames (200 unless &frames=N says).
const MAX_BENCH_FRAMES = 100000;
export function runBench(module, params) {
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
  // A benchmark's name is a short word (a longer one is none, and would not go onto the module's stack).
  const name = params.get("bench");
  module.ccall("pagedemos_frame_time", null, ["string", "number"], [/^\w{1,64}$/.test(name) ? name : "", frames],
               { async: true });
}

