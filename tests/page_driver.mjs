// The page driven as a person would, for the tests in headless Chromium: one
// browser over its DevTools protocol (headless_browser.mjs), pages opened and
// asked things, keys pressed, and the end of the test in one place.
//   const page = await drivePage(BROWSER, FLAGS, "web interactive test", SECONDS)
//   page.send, page.navigate(URL), page.evaluate(EXPRESSION), page.waitFor(EXPRESSION, WHAT, SECONDS),
//   page.press(KEY, CODE, KEYCODE, TEXT, MODIFIERS), page.fail(MESSAGE), page.finish(FAILURE)
// The end, passed or failed (a fail, an exception, the deadline of SECONDS):
// the browser is closed, and it must be gone within 5 s with nothing left
// that names its profile; the page's console lines are printed after a failure.
import { existsSync, readFileSync } from "node:fs";

import { processesNaming, startBrowser } from "./headless_browser.mjs";

export async function drivePage(browser, flags, testName, seconds = 120) {
  const chromium = startBrowser(browser, "about:blank", flags);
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
  function fail(message) { throw new Error(message); }
  process.on("uncaughtException", (error) => finish(error.message));
  setTimeout(() => finish(`it took longer than ${seconds} s`), seconds * 1000).unref();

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
  async function navigate(target) {
    const done = new Promise((resolve) => { loaded = resolve; });
    await send("Page.navigate", { url: target });
    await done;
  }
  async function evaluate(expression) {
    const reply = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (reply.result.exceptionDetails) fail(`the page could not run ${expression}`);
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
  await send("Runtime.enable");
  await send("Page.enable");
  return { chromium, send, navigate, evaluate, waitFor, press, fail, finish };
}

// The program NAME started from the page's list.
export const startFromList = (page, name) => page.evaluate(
  `[...document.querySelectorAll("#list .entry b")].find((b) => b.textContent === "${name}").click(), true`);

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
// A 6-bit component as the display shows it.
export const level6 = (c) => Math.round(c * 255 / 63);
// The 320 x 200 palette indices `pixels` through the raw picture's palette
// `palette` (768 bytes of 6-bit components) as the same string as canvasRgb.
export function indexedRgb(pixels, palette) {
  const rgb = [];
  for (let i = 0; i < 64000; ++i) {
    for (let k = 0; k < 3; ++k) rgb.push(level6(palette[pixels[i] * 3 + k]));
  }
  return rgb.join(",");
}
// The native raw picture of a 256-colour screen as the same string.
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
