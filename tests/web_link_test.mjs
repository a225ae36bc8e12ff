// Replay links as a hostile visitor opens them, in headless Chromium: links
// of 1.5 MB and 2 MB (Chromium opens addresses of up to 2 MiB) replay to the
// picture of the native replay, the page answering a round trip within 1 s
// throughout and its tab never crashing; a run's text over 16 MiB (which no
// address can carry: Chromium stalls on a fragment of a few MB, so the page's
// own run is handed it), one holding a NUL, a replay with a timer start and a
// run whose event lies past the clock's end are refused with one line and no
// run; machine= with replay= replays on that machine; a run of its header
// alone ends its replay within 2 s; and every saved run of
// the fuzz corpus opened as a link ends with a status (refused or ended) or
// its replay's end, the page answering throughout.
// Usage: node web_link_test.mjs BROWSER URL BIN_DIR WORK_DIR SOURCE_DIR
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { openPage, sleep } from "./page_driver.mjs";

const [browser, url, bin, work, sourceDir] = process.argv.slice(2);
const page = openPage(browser, "web link test", ["--window-size=1000,900"], 420);
const { send, navigate, evaluate, waitFor, fail } = page;

let crashed = false;
page.chromium.onEvent((data) => { if (data.method === "Inspector.targetCrashed") crashed = true; });

const state = (field) => `pagedemos.UTF8ToString(pagedemos._pagedemos_run_state()).split("\\t")[${field}]`;
const runs = "pagedemos._pagedemos_machine_seconds() >= 0";
// What the page shows of a run it has ended or refused, or of the replay it plays.
const outcome = `(() => ({ status: document.body.dataset.lastStatus ?? null,
  error: document.getElementById("error").textContent,
  replay: ${runs} ? ${state(3)} : "", machine: ${runs} ? ${state(2)} : "" }))()`;
// The run has ended (refused, or by itself), or its replay has.
const settled = `globalThis.pagedemos !== undefined &&
  (document.body.dataset.lastStatus !== undefined || (${runs} && ${state(3)} === "replay ended"))`;
const dumpNow = async () => Buffer.from(await evaluate(`(() => {
  pagedemos._pagedemos_dump_now();
  const bytes = new Uint8Array(pagedemos.HEAPU8.buffer, pagedemos._pagedemos_dump(), pagedemos._pagedemos_dump_size());
  let text = ""; for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text); })()`), "base64");

// Opens `address` as a new page would be and waits until `until` holds (at
// most `seconds`), the page answering a round trip every 0.2 s within 1 s
// throughout; the slowest answer in ms.
async function openWatched(address, until, what, seconds) {
  await navigate("about:blank");
  await navigate(address);
  let watching = true;
  let slowest = 0;
  const answers = (async () => {
    while (watching) {
      const began = Date.now();
      const answer = await Promise.race([evaluate("1"), sleep(1000).then(() => "late")]);
      if (crashed) fail(`the tab crashed on ${what}`);
      if (answer === "late") fail(`the page did not answer within 1 s on ${what}`);
      slowest = Math.max(slowest, Date.now() - began);
      await sleep(200);
    }
  })();
  await Promise.race([waitFor(until, what, seconds), answers]);
  watching = false;
  await answers;
  return slowest;
}
const link = (name, query) => `${url}#/${name}?${query}`;
const replayLink = (name, text, more = "") => link(name, `replay=${encodeURIComponent(text)}${more}`);
// The page's error line of a refused run: one line holding `reason`, status 2 and no run.
async function refused(what, reason) {
  const { status, error } = await evaluate(outcome);
  if (status !== "2" || !error.includes(reason) || error.trim().includes("\n") || await evaluate(runs)) {
    fail(`${what}: status ${status} and "${error}", not status 2, no run and one line with "${reason}"`);
  }
  return error.trim();
}

await send("Runtime.enable");
await send("Page.enable");
await send("Inspector.enable");

// A run the native program makes, its events after the header.
const made = join(work, "made.run");
const save = spawnSync(join(bin, "mazewalk"), ["--headless", "--keys", "w d w", "--save-run", made], { encoding: "utf8" });
if (save.status !== 0) fail(`the native mazewalk did not save its run: ${save.stderr}`);
const madeText = readFileSync(made, "utf8");
const headerEnd = madeText.indexOf("\n", madeText.indexOf("\nstart ") + 1) + 1;
const [header, events] = [madeText.slice(0, headerEnd), madeText.slice(headerEnd)];

// Long links: the native run padded with comment lines (no blanks, so each
// takes 67 characters of the link) to a link of so many characters; each
// replays whole, to the native replay's picture.
const comment = `#${"x".repeat(62)}\n`;
for (const [size, linkChars] of [["1.5 MB", 1.5e6], ["2 MB", 2e6]]) {
  const fixed = replayLink("mazewalk", header + events).length;
  const text = header + comment.repeat(Math.floor((linkChars - fixed) / encodeURIComponent(comment).length)) + events;
  const address = replayLink("mazewalk", text);
  const slowest = await openWatched(address, settled, `the ${size} link`, 60);
  const { status, error, replay } = await evaluate(outcome);
  if (replay !== "replay ended") fail(`the ${size} link: no replay to its end (status ${status}, "${error}")`);
  const file = join(work, "long.run");
  writeFileSync(file, text);
  const native = spawnSync(join(bin, "mazewalk"), ["--headless", "--replay", file, "--dump", join(work, "long.raw")],
                           { encoding: "utf8", timeout: 60000 });
  if (native.status !== 0) fail(`the native replay of the ${size} run ended with ${native.status}: ${native.stderr}`);
  if (!(await dumpNow()).equals(readFileSync(join(work, "long.raw")))) fail(`the ${size} link replays to another picture`);
  console.log(`  a link of ${address.length} characters (${text.length} of run) replays to the native picture; ` +
              `the page answered within ${slowest} ms throughout`);
}

// A run's text over 16 MiB, handed to the page's own run in the canvas: refused
// by its length, without a copy into the module.
await navigate(url);
await waitFor("globalThis.pagedemos !== undefined && document.querySelectorAll('#list .entry').length > 0", "the list");
const programs = await evaluate(`[...document.querySelectorAll("#list .entry b")].map((b) => b.textContent)`);
const over = await evaluate(`(async () => {
  const { runInCanvas } = await import(new URL("player.js", location.href).href);
  const text = ${JSON.stringify(header)} + ${JSON.stringify(comment)}.repeat(${Math.ceil((16 * 2 ** 20) / comment.length)});
  const began = performance.now();
  const { status, error } = await runInCanvas(pagedemos, "mazewalk", new URLSearchParams({ replay: text }));
  return { status, error, ms: performance.now() - began, running: ${runs} };
})()`);
if (over.status !== 2 || !over.error.includes("more than the 16 MiB") || over.error.trim().includes("\n") || over.running) {
  fail(`a run of more than 16 MiB gave status ${over.status} and "${over.error}", not status 2 and one line`);
}
console.log(`  a run of more than 16 MiB: "${over.error.trim()}" in ${over.ms.toFixed(0)} ms, and no run`);

// Links refused with one line, each within a few seconds: a NUL in a comment
// (the text must not be cut there), a timer start beside the replay, and the
// 7-line run whose wait and key lie past the clock's end (4611686018.427387904 s);
// a bad timer start or machine of a run too.
const headerOnly = "pagedemos-run 1\nprogram mazewalk\nmachine 486dx2-66\nspeed 1\nstart 0\n";
const refusals = [
  ["a NUL in a link", replayLink("mazewalk", `${header}# a\0b\n${events}`), "line 6: a NUL byte"],
  ["time= with replay=", replayLink("mazewalk", header + events, "&time=100"), "replay= and time="],
  ["the 7-line run past the clock's end",
   replayLink("mazewalk", `${headerOnly}0 wait 4611686018.999999999\n4611686018.999999999 key esc\n`), "line 6"],
  ["a bad time=", link("mazewalk", "time=86400"), "time=: bad number '86400'"],
  ["a bad machine=", link("mazewalk", "machine=nosuch"), "machine=: unknown machine 'nosuch'"],
];
for (const [what, address, reason] of refusals) {
  await openWatched(address, `globalThis.pagedemos !== undefined && document.body.dataset.lastStatus !== undefined`, what, 5);
  console.log(`  ${what}: "${await refused(what, reason)}", and no run`);
}

// machine= with replay=: the run replays on the machine named, not its own.
await openWatched(replayLink("mazewalk", headerOnly, "&machine=386sx-16"),
                  `globalThis.pagedemos !== undefined && (${runs} || document.body.dataset.lastStatus !== undefined)`,
                  "a replay with machine=386sx-16", 10);
const onOther = await evaluate(outcome);
if (!onOther.replay.startsWith("replay") || onOther.machine !== "386sx-16") {
  fail(`a replay with machine=386sx-16: "${onOther.replay}" on ${onOther.machine} (${onOther.error})`);
}
console.log("  machine=386sx-16 with replay= replays the run of the 486dx2-66 on the 386sx-16");

// A run of its header alone, for programs that animate and one that waits:
// the replay ends within 2 s, where its kept input ends, and the page holds there.
for (const name of ["mazewalk", "tile_glide", "flipbook", "dimmer"]) {
  const only = `pagedemos-run 1\nprogram ${name}\nmachine 486dx2-66\nspeed 1\nstart 0\n`;
  await openWatched(replayLink(name, only), settled, `${name}'s header alone`, 2);
  const { status, replay } = await evaluate(outcome);
  if (replay !== "replay ended" && status !== "0") fail(`${name}'s header alone: "${replay}", status ${status}`);
  console.log(`  ${name}'s header alone as a link: ${replay || `status ${status}`}`);
}

// The saved-run fuzz corpus, each file a link to the program it names (probe
// where it names none of the page's): each ends with a status or its replay's
// end within 10 s.
const corpus = join(sourceDir, "fuzz", "corpus", "saved_run");
for (const file of readdirSync(corpus).sort()) {
  const bytes = readFileSync(join(corpus, file));
  const named = /^program (\S+)$/m.exec(bytes.toString("latin1"))?.[1];
  const name = programs.includes(named) ? named : "probe";
  // The file's bytes percent-encoded as they are (the page reads them as UTF-8).
  const encoded = [...bytes].map((b) => (/[A-Za-z0-9_.~-]/.test(String.fromCharCode(b)) ? String.fromCharCode(b)
    : `%${b.toString(16).padStart(2, "0").toUpperCase()}`)).join("");
  const slowest = await openWatched(link(name, `replay=${encoded}`), settled, `the corpus's ${file}`, 10);
  const { status, error, replay } = await evaluate(outcome);
  if (error.trim().includes("\n")) fail(`the corpus's ${file}: more than one line: ${error}`);
  const how = status === null ? replay : `status ${status}${error ? `, "${error.trim()}"` : ""}`;
  console.log(`  the corpus's ${file} as a link to ${name}: ${how} (answered within ${slowest} ms)`);
}
await page.finish(null);
