// The page of the browser build. With ?run=NAME&keys=SCRIPT (and optionally
// &time=SECONDS) it runs NAME by the headless rules: the key script typed in
// order, a virtual timer, the end of the script ends the run. Then it puts the
// raw picture (the bytes --dump writes) base64-encoded into <pre id="dump">,
// the exit status into <pre id="status">, a run-time error's line into
// <pre id="error">, and shows the picture. The form lists the programs.
"use strict";

function base64(bytes) {
  let text = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
  }
  return btoa(text);
}

// The raw picture on the canvas: 64000 palette indices, then 256 entries of
// red, green, blue from 0 to 63 (as the DAC shows them, c * 255 / 63 rounded);
// or a 16-bit picture, width x height little-endian RGB565 values.
function show(dump) {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  if (dump.length === 64768) {
    const image = context.createImageData(320, 200);
    const palette = dump.subarray(64000);
    const level = (c) => Math.round(c * 255 / 63);
    for (let i = 0; i < 64000; ++i) {
      const entry = dump[i] * 3;
      image.data.set([level(palette[entry]), level(palette[entry + 1]), level(palette[entry + 2]), 255], i * 4);
    }
    canvas.width = 320;
    canvas.height = 200;
    context.putImageData(image, 0, 0);
    return;
  }
  // The 16-bit displays: 320 x 200 or 640 x 480, c * 255 / 31 (green / 63) rounded.
  const width = dump.length === 320 * 200 * 2 ? 320 : 640;
  const height = dump.length / 2 / width;
  if (!Number.isInteger(height) || height === 0) return;
  const image = context.createImageData(width, height);
  for (let i = 0; i < width * height; ++i) {
    const value = dump[2 * i] | dump[2 * i + 1] << 8;
    image.data.set([Math.round((value >> 11) * 255 / 31), Math.round((value >> 5 & 63) * 255 / 63),
                    Math.round((value & 31) * 255 / 31), 255], i * 4);
  }
  canvas.width = width;
  canvas.height = height;
  context.putImageData(image, 0, 0);
}

function runHeadless(module, params) {
  const status = module.ccall("pagedemos_run_headless", "number", ["string", "string", "string"],
                              [params.get("run"), params.get("keys") || "", params.get("time") || ""]);
  const size = module.ccall("pagedemos_dump_size", "number", [], []);
  const at = module.ccall("pagedemos_dump", "number", [], []);
  const dump = new Uint8Array(module.HEAPU8.buffer, at, size);
  document.getElementById("error").textContent = module.ccall("pagedemos_error_output", "string", [], []);
  document.getElementById("dump").textContent = base64(dump);
  document.getElementById("status").textContent = String(status);
  document.getElementById("note").textContent =
      `${params.get("run")} after the keys "${params.get("keys") || ""}": exit status ${status}`;
  show(dump);
}

function listPrograms(module, params) {
  const names = module.ccall("pagedemos_programs", "string", [], []).split("\n").filter(Boolean);
  const list = document.getElementById("programs");
  for (const name of names) {
    const option = document.createElement("option");
    option.textContent = name;
    option.selected = name === params.get("run");
    list.appendChild(option);
  }
  document.querySelector("input[name=keys]").value = params.get("keys") || "";
  document.getElementById("note").textContent = "The picture a program ends on after the keys, as --headless gives it.";
}

PagedemosModule().then((module) => {
  const params = new URLSearchParams(window.location.search);
  listPrograms(module, params);
  if (params.has("run")) runHeadless(module, params);
}).catch((error) => {
  document.getElementById("error").textContent = String(error);
  document.getElementById("status").textContent = "1";
});
