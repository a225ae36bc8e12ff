// The page driven in headless Chromium over its DevTools protocol, for the
// tests that use it as a person would (web_interactive_test.mjs,
// web_page_test.mjs, web_run_test.mjs): one browser a test, its end checked, and the helpers
// they share.
//   const page = openPage(BROWSER, TEST_NAME, [MORE_FLAGS], SECONDS);
//   page.send / navigate / reload / loadedAfter / evaluate / waitFor / press / startFromList / escapeToList / busyShare
//   page.fail(MESSAGE) throws; page.finish(null) ends the test as passed
// A failure anywhere (fail, an exception, the deadline) ends the test: the
// browser is closed and must be gone within 5 s, nothing naming its profile.
import { existsSync, readFileSync } from "node:fs";

import { processesNaming, startBrowser } from "./headless_browser.mjs";

export function openPage(browser, testName, moreFlags = [], seconds = 120) {
  const chromium = startBrowser(browser, "about:blank", moreFlags);
  const pageLog = [];  // what the page wrote to its console and the exceptions it did not catch
  let finishing = null;
  function finish(failure) {
    finishing ??= (async () => {
      if (failure) {
        console.error(`${testName} FAILED: ${failure}`);
        for (const line of pageLog) console.error(`  page: ${line}`);
      }
      try {
        const ms = await chromium.close();
        const left = processesNaming(chromium.profile);
        if (left.length > 0 || existsSync(chromium.profile)) throw new Error(`processes ${left} name ${chromium.profile}`);
        console.log(`  the browser ended ${ms} ms after its close; no process names its profile`);
      } catch (error) {
        console.error(`${testName} FAILED: the browser did not end cleanly: ${error.message}`);
        failure ||= error.message;
      }
      if (!failure) console.log(`${testName} passed`);
      process.exit(failure ? 1 : 0);
    })();
    return finishing;
  }
  const fail = (message) => { throw new Error(message); };
  process.on("uncaughtException", (error) => finish(error.message));
  const deadline = setTimeout(() => finish(`it took longer than ${seconds} s`), seconds * 1000);

  chromium.onEvent((data) => {
    if (data.method === "Runtime.consoleAPICalled") {
      pageLog.push(data.params.args.map((a) => a.value ?? a.description).join(" "));
    } else if (data.method === "Runtime.exceptionThrown") {
      pageLog.push(data.params.exceptionDetails.exception?.description ?? data.params.exceptionDetails.text);
    }
  });
  const send = chromium.send;
  // Opens a page and waits for its load event, after which it can be asked things.
  let loaded = null;
  chromium.onEvent((data) => {
    if (data.method === "Page.loadEventFired") loaded?.();
  });
  // Does `action` and waits for the page it loads (at most 30 s).
  async function loadedAfter(action) {
    const done = new Promise((resolve) => { loaded = resolve; });
    await action();
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(resolve, 30000, "late"); });
    if (await Promise.race([done, late]) === "late") fail("no page loaded within 30 s");
    clearTimeout(timer);
  }
  const navigate = (target) => loadedAfter(() => send("Page.navigate", { url: target }));
  const reload = () => loadedAfter(() => send("Page.reload"));
  async function evaluate(expression, userGesture = false) {
    const reply = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true, userGesture });
    if (reply.result.exceptionDetails) {
      fail(`the page could not run ${expression}: ${reply.result.exceptionDetails.exception?.description ?? ""}`);
    }
    return reply.result.result.value;
  }
  // Waits until the expression is true in the page, for at most `seconds`.
  async function waitFor(expression, what, seconds = 30) {
    for (let i = 0; i < seconds * 10; ++i) {
      if (await evaluate(expression)) return;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const state = await evaluate(`[document.getElementById("note").textContent,
      document.getElementById("status").textContent, document.getElementById("error").textContent].join(" | ")`);
    fail(`${what} did not happen within ${seconds} s (the page says: ${state})`);
  }
  // modifiers: 1 Alt, 2 Ctrl, 8 Shift (added up).
  async function press(key, code, keyCode, text, modifiers = 0) {
    await send("Input.dispatchKeyEvent", { type: "keyDown", key, code, windowsVirtualKeyCode: keyCode, text, modifiers });
    await send("Input.dispatchKeyEvent", { type: "keyUp", key, code, windowsVirtualKeyCode: keyCode, modifiers });
  }
  const startFromList = (name) => evaluate(
    `[...document.querySelectorAll("#list .entry b")].find((b) => b.textContent === "${name}").click(), true`);
  // The program NAME has ended with status 0 and the list is back.
  async function escapeToList(name) {
    await press("Escape", "Escape", 27, "");
    await waitFor(`!document.getElementById("list").hidden && !document.body.dataset.running &&
                   document.body.dataset.lastStatus === "0"`, `the list coming back after ${name}`);
  }
  // The share of real time the page's main thread is busy over `seconds` (Performance.enable first).
  const taskSeconds = async () =>
    (await send("Performance.getMetrics")).result.metrics.find((m) => m.name === "TaskDuration").value;
  async function busyShare(busySeconds) {
    const before = await taskSeconds();
    await new Promise((resolve) => setTimeout(resolve, busySeconds * 1000));
    return (await taskSeconds() - before) / busySeconds;
  }
  return {
    chromium, send, navigate, reload, loadedAfter, evaluate, waitFor, press, startFromList, escapeToList, busyShare, fail,
    finish: (failure) => { clearTimeout(deadline); return finish(failure); },
  };
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const percent = (share) => `${(share * 100).toFixed(1)} %`;

// The canvas's picture as red, green, blue bytes, as a string of numbers to compare.
export const canvasRgb = `(() => { const c = document.getElementById("screen");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  const rgb = []; for (let i = 0; i < d.length; i += 4) rgb.push(d[i], d[i + 1], d[i + 2]);
  return rgb.join(","); })()`;
// A hash of the canvas's picture, to see whether it changed.
export const canvasHash = `(() => { const c = document.getElementById("screen");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let h = 0; for (let i = 0; i < d.length; ++i) h = (h * 31 + d[i]) | 0;
  return h; })()`;
// A 6-bit component of the DAC as the display shows it.
export const level6 = (c) => Math.round(c * 255 / 63);
// 64000 palette indices through a palette of 768 6-bit components, as the same string as canvasRgb.
export function indexedRgb(pixels, palette) {
  const rgb = [];
  for (let i = 0; i < 64000; ++i) {
    for (let k = 0; k < 3; ++k) rgb.push(level6(palette[pixels[i] * 3 + k]));
  }
  return rgb.join(",");
}
// The native raw picture of a 256-colour screen as the same string as canvasRgb.
export function nativeRgb(file) {
  const raw = readFileSync(file);
  return indexedRgb(raw, raw.subarray(64000));
}
// The same hash as canvasHash of a native 16-bit raw picture (RGB565 values).
export function nativeHash16(file) {
  const raw = readFileSync(file);
  const level = (c, top) => Math.round(c * 255 / top);
  let h = 0;
  for (let i = 0; i < raw.length; i += 2) {
    const value = raw[i] | raw[i + 1] << 8;
    for (const byte of [level(value >> 11, 31), level(value >> 5 & 63, 63), level(value & 31, 31), 255]) {
      h = (h * 31 + byte) | 0;
    }
  }
  return h;
}
