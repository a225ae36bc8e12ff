// The run in the canvas as a run: its controls in #controls (pause and
// resume, one scan-out while paused, the speed, the period machine), the run
// so far saved as a file (Ctrl+F6) or put into a link that replays it, and the
// status line that says what the run is at. A click on a control leaves the
// keyboard with the canvas.
import { download, screen } from "./screen.js";

// The speeds of the window's ladder, as the module names them, and as shown.
const SPEEDS = [["0.25", "1/4"], ["0.5", "1/2"], ["1", "1"], ["2", "2"], ["4", "4"], ["max", "max"]];
// How long the status line tells a file saved.
const NOTICE_MS = 2000;

// The page's own keys, beside the window's (F1's help lists them): no program uses them.
export const PAGE_KEYS = [
  "Ctrl+F7: the next period machine (the program starts again on it)",
  "Ctrl+F8: link to this run (replays it from its start)",
];

export function pageKeyOf(event) {
  if (!event.ctrlKey || event.altKey || event.metaKey) return null;
  return { F7: "machine", F8: "link" }[event.key] ?? null;
}

// What the run in the canvas is at: whether the machine is held, the speed,
// the machine, and "replaying", "replay ended" or "".
export function runState(module) {
  const [state, speed, machine, replay] = module.UTF8ToString(module._pagedemos_run_state()).split("\t");
  return { paused: state === "paused", speed, machine, replay };
}

let current = null;  // the run the controls act on: { module, name, notice, noticeTimer }
const savedRuns = new Map();  // the next number of a saved run's file, by program

const byId = (id) => document.getElementById(id);
const call = (name, ...args) => current && current.module.ccall(name, null, args.map(() => "number"), args);

// The controls, made once in #controls.
function makeControls(module) {
  if (byId("pause")) return;
  const controls = byId("controls");
  const button = (id, text, action) => {
    const element = document.createElement("button");
    element.id = id;
    element.textContent = text;
    element.addEventListener("click", action);  // the player gives the focus back to the canvas
    controls.append(" ", element);
    return element;
  };
  const select = (id, label, options, action) => {
    const element = document.createElement("select");
    element.id = id;
    element.title = label;
    for (const [value, text] of options) element.add(new Option(text, value));
    element.addEventListener("change", () => { action(element.value); screen.focus(); });
    const wrap = document.createElement("label");
    wrap.append(`${label} `, element);
    controls.append(" ", wrap);
    return element;
  };
  button("pause", "Pause", () => act("pause"));
  button("step", "One scan-out", () => act("step"));
  select("speed", "Speed", SPEEDS, (value) => setSpeed(value));
  const machines = module.UTF8ToString(module._pagedemos_machines()).split("\n").filter(Boolean);
  select("machine", "Machine", machines.map((name) => [name, name]), (value) => restartOn(value));
  button("save-run", "Save the run", () => act("save-run"));
  button("make-link", "Link to this run", () => act("link"));
  const link = document.createElement("input");
  link.id = "run-link";
  link.readOnly = true;
  link.placeholder = "the link to this run";
  controls.append(" ", link);
}

// The speed chosen in the select: so many steps up or down the ladder.
function setSpeed(value) {
  const index = (speed) => SPEEDS.findIndex(([name]) => name === speed);
  call("pagedemos_change_speed", index(value) - index(runState(current.module).speed));
  showRunState();
}

// The program started again on another period machine, through its address.
function restartOn(machine) {
  window.location.hash = `#/${current.name}?machine=${encodeURIComponent(machine)}`;
}

// The run so far as a saved run's text, ended now.
const runSoFar = () => current.module.UTF8ToString(current.module._pagedemos_run_so_far());

function saveRun() {
  const text = runSoFar();
  if (!text) return;
  const number = savedRuns.get(current.name) ?? 0;
  savedRuns.set(current.name, number + 1);
  const file = `${current.name}-${String(number).padStart(4, "0")}.run`;
  const address = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
  download(file, address);
  setTimeout(() => URL.revokeObjectURL(address), 0);
  notify(`saved ${file}`);
}

// The address that replays the run so far, in #run-link and on the clipboard when the page may.
function makeLink() {
  const text = runSoFar();
  if (!text) return;
  const address = `${location.origin}${location.pathname}#/${current.name}?replay=${encodeURIComponent(text)}`;
  byId("run-link").value = address;
  const note = "the link to this run is in the field beside the buttons";
  if (navigator.clipboard && window.isSecureContext) {
    navigator.clipboard.writeText(address).then(() => notify("the link to this run is on the clipboard"), () => {});
  }
  notify(note);
}

// A notice on the status line for NOTICE_MS, then the run's state again.
function notify(text) {
  if (!current) return;
  clearTimeout(current.noticeTimer);
  current.notice = text;
  current.noticeTimer = setTimeout(() => { if (current) { current.notice = ""; showRunState(); } }, NOTICE_MS);
  showRunState();
}

// What a control or its key does.
export function act(action) {
  if (!current) return;
  if (action === "pause") call("pagedemos_toggle_pause");
  else if (action === "step") call("pagedemos_step");
  else if (action === "faster" || action === "slower") call("pagedemos_change_speed", action === "faster" ? 1 : -1);
  else if (action === "save-run") saveRun();
  else if (action === "link") makeLink();
  else if (action === "machine") {
    const machines = [...byId("machine").options].map((option) => option.value);
    restartOn(machines[(machines.indexOf(runState(current.module).machine) + 1) % machines.length]);
  }
  showRunState();
}

// The status line and the controls as the run stands: paused, its speed when
// not 1, a replay playing or ended, a notice.
export function showRunState() {
  if (!current) return;
  const { module, name } = current;
  const state = runState(module);
  const parts = [];
  if (current.notice) parts.push(current.notice);
  else {
    if (state.replay === "replaying") parts.push("replaying a saved run");
    if (state.replay === "replay ended") parts.push("the replay has ended here; Pause goes on live");
    else if (state.paused) parts.push("paused");
    if (state.speed !== "1") parts.push(`speed ${state.speed}`);
  }
  byId("note").textContent = parts.length ? `${name}: ${parts.join(", ")}` : "";
  byId("pause").textContent = state.paused ? "Resume" : "Pause";
  byId("step").disabled = !state.paused;
  byId("speed").value = state.speed;
  byId("speed").disabled = state.replay === "replaying";
  byId("machine").value = state.machine;
}

// The run's machine, timer start and saved run to replay, from the address's
// parameters, as the module's run takes them.
export function runOptions(params) {
  return ["machine", "time", "replay"].map((option) => params.get(option) ?? "");
}

// A run in the canvas starts, and ends.
export function startControls(module, name) {
  makeControls(module);
  current = { module, name, notice: "", noticeTimer: 0 };
  byId("run-link").value = "";
  // The module says when the run's state changes from inside it (a pause
  // taking hold, a step's end, a replay's end).
  module.runStateChanged = showRunState;
  showRunState();
}

export function stopControls() {
  if (!current) return;
  clearTimeout(current.noticeTimer);
  current.module.runStateChanged = null;
  current = null;
}
