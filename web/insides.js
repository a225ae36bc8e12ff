// The panel of the machine's insides under the canvas, live while a program
// runs: the DAC's palette, the pages and block buffers the program made and
// video memory, the beam, and the clock with where its time went. It reads
// the machine through the module's pagedemos_insides_* functions
// (platform/host/web/web_insides.cpp), which never charge time nor change a
// byte. It looks at every frame of the browser's (requestAnimationFrame)
// while the machine moves, and draws only what changed; a machine
// standing still (paused, waiting for a key) is looked at four times a
// second, and a hidden page not at all.
import { blocksOf, paletteColours } from "./pixels.js";

const panel = document.getElementById("insides");

// What a look at the machine found: pagedemos_insides_state's lines as fields.
function parseState(text) {
  const state = { work: [], segments: [] };
  for (const line of text.split("\n")) {
    if (line === "") continue;
    const [key, ...fields] = line.split("\t");
    if (key === "work") state.work.push({ name: fields[0], spent: Number(fields[1]) });
    else if (key === "segment") {
      state.segments.push({ index: Number(fields[0]), number: Number(fields[1]), isPage: fields[2] === "page",
                            sum: fields[3] });
    } else state[key] = fields;
  }
  return state;
}

const element = (tag, props = {}, ...children) => {
  const made = Object.assign(document.createElement(tag), props);
  made.append(...children);
  return made;
};

// A canvas of width x height pixels shown `scale` times as large, pixels sharp.
function pixelCanvas(width, height, scale, className = "") {
  const canvas = element("canvas", { width, height, className: `pixels ${className}`.trim() });
  canvas.style.width = `${width * scale}px`;
  canvas.style.height = `${height * scale}px`;
  return canvas;
}

// A part of the panel: a heading and a line saying what it shows.
function part(id, heading, what) {
  return element("div", { id, className: "insides-part" }, element("h3", {}, heading),
                 element("p", { className: "insides-what" }, what));
}

// Fills the canvas with palette indices from `bytes` at `offset`, row by row, through `colours`.
function drawIndexed(canvas, bytes, offset, colours) {
  const context = canvas.getContext("2d");
  const image = context.createImageData(canvas.width, canvas.height);
  const pixels = new Uint32Array(image.data.buffer);
  for (let i = 0; i < pixels.length; ++i) pixels[i] = colours[bytes[offset + i]];
  context.putImageData(image, 0, 0);
}

// How often the panel looks at a machine that did not move at its last look.
const kIdleLookMs = 250;

const seconds = (ns) => (ns / 1e9).toFixed(3);
const share = (part, whole) => (whole > 0 ? part / whole : 0);
const percent = (value) => `${(value * 100).toFixed(1)} %`;

class Insides {
  constructor(module, name) {
    this.module = module;
    this.name = name;
    this.text = null;        // the machine's state at the last look
    this.history = [];       // the clock's readings over the last seconds of machine time
    this.seen = {};          // what was drawn: the versions and sums it was drawn at
    this.request = this.timer = null;
    this.stopped = false;
    this.build();
    this.onVisibility = () => this.wake();
    document.addEventListener("visibilitychange", this.onVisibility);
    this.details.addEventListener("toggle", () => this.wake());
    this.schedule(true);
  }

  build() {
    this.details = element("details", { open: true });
    this.details.append(element("summary", {}, `The machine's insides, running ${this.name}`));
    const clock = part("insides-clock", "The clock",
                       "The machine's own time: each piece of work costs what it took on the period PC.");
    this.clockLine = element("p", { className: "insides-readout" });
    this.workTable = element("table", { className: "insides-work" });
    clock.append(this.clockLine, this.workTable);

    const palette = part("insides-palette", "The palette",
                         "The DAC's 256 entries, red, green and blue from 0 to 63: what each colour index shows.");
    this.swatches = pixelCanvas(16, 16, 12, "swatches");
    this.paletteNote = element("p", { className: "insides-readout" }, "Point at an entry to read it.");
    this.swatches.addEventListener("pointermove", (event) => this.readEntry(event));
    this.swatches.addEventListener("pointerdown", (event) => this.readEntry(event));
    palette.append(this.swatches, this.paletteNote);

    const pages = part("insides-pages", "The pages",
                       "Video memory and every page and block buffer the program made, as they hold now; " +
                       "the screen is the canvas above.");
    this.pixelNote = element("p", { className: "insides-readout" }, "Point at a picture to read a pixel.");
    this.pictures = element("div", { className: "insides-pictures" });
    this.videoCanvas = pixelCanvas(320, 200, 1);
    this.readsPixels(this.videoCanvas, "video memory", () => this.call("video"));
    this.videoNote = element("figcaption");
    this.pictures.append(element("figure", {}, this.videoCanvas, this.videoNote));
    this.made = element("div", { className: "insides-made" });
    this.pictures.append(this.made);
    pages.append(this.pixelNote, this.pictures);

    const beam = part("insides-beam", "The beam",
                      "The display reads video memory row by row, 70 times a second: each band beside its last " +
                      "picture is the rows that came from one frame of the program (the frame that last changed " +
                      "them); the red mark is the beam now.");
    this.beamLine = element("p", { className: "insides-readout" });
    this.beamPicture = pixelCanvas(320, 200, 1);
    this.bands = element("canvas", { width: 90, height: 200, className: "bands" });
    beam.append(this.beamLine, element("div", { className: "insides-beam-view" }, this.beamPicture, this.bands));

    this.details.append(element("div", { className: "insides-parts" }, clock, palette, beam, pages));
    panel.replaceChildren(this.details);
    panel.hidden = false;
  }

  stop() {
    this.stopped = true;
    cancelAnimationFrame(this.request);
    clearTimeout(this.timer);
    document.removeEventListener("visibilitychange", this.onVisibility);
    panel.replaceChildren();
    panel.hidden = true;
  }

  call(name, ...args) { return this.module[`_pagedemos_insides_${name}`](...args); }
  bytes(pointer, size) { return new Uint8Array(this.module.HEAPU8.buffer, pointer, size); }

  // A look at the machine: at the browser's next frame while the machine
  // moves, else a few times a second (a browser asked for every frame draws
  // every frame, and that is most of an idle page's work); none while the
  // page is hidden (visibilitychange brings the next).
  schedule(moving) {
    if (this.stopped || document.hidden) return;
    if (moving) this.request = requestAnimationFrame(() => this.refresh());
    else this.timer = setTimeout(() => this.refresh(), kIdleLookMs);
  }
  wake() {
    if (this.stopped || document.hidden || this.waiting()) return;
    this.schedule(true);
  }
  waiting() { return this.request !== null || this.timer !== null; }

  // Nothing while the panel is closed; the rest only when the machine's state
  // changed; each picture only when what it shows changed.
  refresh() {
    this.request = this.timer = null;
    if (!this.details.open) return this.schedule(false);
    const text = this.module.UTF8ToString(this.call("state"));
    const moved = text !== this.text;
    this.text = text;
    if (moved) this.look(parseState(text));
    this.schedule(moved);
  }

  look(state) {
    if (!state.display) return;
    this.showClock(state);
    const indexed = state.display[0] === "indexed";
    const paletteChanged = this.seen.palette !== state.palette[0];
    if (indexed && paletteChanged) this.showPalette(state.palette[0]);
    if (!indexed && this.seen.display !== state.display[0]) this.showNoPalette(state.display[0]);
    this.showPages(state, indexed, paletteChanged);
    this.showBeam(state);
    this.seen.display = state.display[0];
  }

  // --- The clock ------------------------------------------------------------
  showClock(state) {
    const now = Number(state.clock[0]);
    const reading = { now, frame: Number(state.frame[0]), movedOn: Number(state.clock[1]),
                      work: state.work.map((w) => w.spent) };
    // Keeps the readings of the last two seconds of machine time; a clock that went back is a new run.
    if (this.history.length && this.history.at(-1).now > now) this.history = [];
    this.history.push(reading);
    while (this.history.length > 2 && this.history[1].now <= now - 2e9) this.history.shift();
    // The reading about a second of machine time ago (the oldest one when the run is younger).
    const then = this.history.findLast((r) => r.now <= now - 1e9) ?? this.history[0];
    const span = now - then.now;
    const perSecond = span > 0 ? (reading.frame - then.frame) * 1e9 / span : 0;
    const [speed, paused] = state.speed;
    const keep = (text) => element("span", { className: "keep" }, text);  // no line break inside
    this.clockLine.replaceChildren(keep(`${seconds(now)} s of machine time`), " · ",
                                   keep(`${perSecond.toFixed(1)} frames a second`), " · ",
                                   keep(`${state.machine[0]} at speed ${speed}`), paused === "paused" ? " · paused" : "");

    // Where the time went: each kind of work of the cost table, and the time the
    // clock moved on from outside the machine (waits for keys, for the beam, idling).
    const rows = state.work.map((w, i) => ({ name: w.name, second: w.spent - then.work[i], total: w.spent }));
    rows.push({ name: "waiting (the clock moved on outside the machine's work)",
                second: reading.movedOn - then.movedOn, total: reading.movedOn });
    const shown = rows.filter((r) => r.total > 0).sort((a, b) => b.second - a.second || b.total - a.total);
    const header = element("tr", {}, element("th", {}, "work"), element("th", {}, "the last second"),
                           element("th", {}, "since the start"));
    const lines = shown.map((r) => {
      const last = share(r.second, span), total = share(r.total, now);
      const bar = element("span", { className: "bar" });
      bar.style.width = `${Math.round(last * 100)}%`;
      const line = element("tr", {}, element("td", {}, r.name),
                           element("td", {}, element("span", { className: "bar-box" }, bar), ` ${percent(last)}`),
                           element("td", {}, percent(total)));
      Object.assign(line.dataset, { work: r.name, lastSecond: String(last), sinceStart: String(total) });
      return line;
    });
    this.workTable.replaceChildren(header, ...lines);
  }

  // --- The palette ----------------------------------------------------------
  showPalette(version) {
    const bytes = this.bytes(this.call("palette"), 768);
    this.paletteBytes = bytes.slice();
    this.colours = paletteColours(this.paletteBytes);
    const indices = new Uint8Array(256).map((_, i) => i);
    drawIndexed(this.swatches, indices, 0, this.colours);
    this.swatches.hidden = false;
    this.seen.palette = version;
    if (this.pointedEntry !== undefined) this.describeEntry(this.pointedEntry);
  }

  showNoPalette(kind) {
    this.swatches.hidden = true;
    this.seen.palette = undefined;
    this.paletteNote.textContent = kind === "rgb565"
      ? "This display is a 16-bit one: each pixel holds its own colour, so there is no palette."
      : "Text mode: the screen is black, the palette not in use.";
  }

  readEntry(event) {
    const box = this.swatches.getBoundingClientRect();
    const column = Math.floor((event.clientX - box.left) * 16 / box.width);
    const row = Math.floor((event.clientY - box.top) * 16 / box.height);
    if (column < 0 || column > 15 || row < 0 || row > 15) return;
    this.pointedEntry = row * 16 + column;
    this.describeEntry(this.pointedEntry);
  }
  describeEntry(index) {
    if (!this.paletteBytes) return;
    const [r, g, b] = this.paletteBytes.subarray(3 * index, 3 * index + 3);
    this.paletteNote.textContent = `Entry ${index}: red ${r}, green ${g}, blue ${b}`;
  }

  // --- The pages ------------------------------------------------------------
  showPages(state, indexed, paletteChanged) {
    if (!indexed) {
      if (this.seen.display !== state.display[0]) {
        this.videoCanvas.hidden = true;
        this.videoNote.textContent = state.display[0] === "rgb565"
          ? "The display shows a 16-bit picture of the windowed system, not video memory."
          : "Video memory (text mode: not shown).";
        this.seen.video = undefined;
      }
    } else if (paletteChanged || this.seen.video !== state.version[0]) {
      this.videoCanvas.hidden = false;
      drawIndexed(this.videoCanvas, this.bytes(this.call("video"), 65536), 0, this.colours);
      this.seen.video = state.version[0];
    }
    if (indexed && state.beam) {
      const rows = Number(state.beam[2]);
      this.videoNote.textContent = `Video memory at A000h${rows ? `: ${rows} rows written since the beam's last picture` : ""}`;
    }

    // The list of made segments: their figures made anew when it changed.
    const list = state.segments.map((s) => `${s.number}:${s.isPage}`).join(",");
    if (list !== this.seen.list) {
      this.seen.list = list;
      this.figures = state.segments.map((s) => this.segmentFigure(s));
      this.made.replaceChildren(...this.figures.map((f) => f.figure));
      if (state.segments.length === 0) {
        this.made.append(element("p", { className: "insides-what" }, "The program has made no pages or block buffers."));
      }
    }
    if (!this.colours) return;
    state.segments.forEach((segment, i) => {
      const figure = this.figures[i];
      if (!paletteChanged && figure.sum === segment.sum) return;
      figure.sum = segment.sum;
      const bytes = this.bytes(this.call("segment", segment.index), 65536);
      if (segment.isPage) drawIndexed(figure.canvas, bytes, 0, this.colours);
      else this.drawBlocks(figure, bytes);
    });
  }

  segmentFigure(segment) {
    const figure = element("figure", { className: segment.isPage ? "page" : "block-buffer" });
    const made = { figure, sum: null, blocks: "" };
    if (segment.isPage) {
      made.canvas = pixelCanvas(320, 200, 1);
      this.readsPixels(made.canvas, `page ${segment.number}`, () => this.call("segment", segment.index));
      figure.append(made.canvas, element("figcaption", {}, `Page ${segment.number}`));
    } else {
      made.holder = element("div", { className: "blocks" });
      made.caption = element("figcaption", {}, `Block buffer ${segment.number}`);
      figure.append(made.holder, made.caption);
    }
    figure.dataset.number = String(segment.number);
    return made;
  }

  drawBlocks(made, bytes) {
    const blocks = blocksOf(bytes);
    const layout = blocks.map((b) => `${b.at}:${b.width}x${b.height}`).join(",");
    if (layout !== made.blocks) {
      made.blocks = layout;
      made.canvases = blocks.map((b) => pixelCanvas(b.width, b.height, 2));
      made.holder.replaceChildren(...made.canvases);
      const number = made.figure.dataset.number;
      made.caption.textContent = blocks.length
        ? `Block buffer ${number}: ${blocks.length} block${blocks.length > 1 ? "s" : ""} from offset 0 ` +
          `(${blocks.map((b) => `${b.width} x ${b.height}`).join(", ")})`
        : `Block buffer ${number}: no block at offset 0 yet`;
    }
    blocks.forEach((b, i) => drawIndexed(made.canvases[i], bytes, b.at + 2, this.colours));
  }

  // The pixel under the pointer on a picture of a page: its place, its colour
  // index and that entry of the palette, read from the page as it is now.
  readsPixels(canvas, what, pointer) {
    const read = (event) => {
      const box = canvas.getBoundingClientRect();
      const x = Math.floor((event.clientX - box.left) * 320 / box.width);
      const y = Math.floor((event.clientY - box.top) * 200 / box.height);
      const at = pointer();
      if (x < 0 || x > 319 || y < 0 || y > 199 || !at || !this.paletteBytes) return;
      const index = this.bytes(at, 65536)[320 * y + x];
      const [r, g, b] = this.paletteBytes.subarray(3 * index, 3 * index + 3);
      this.pixelNote.textContent = `${what}, x ${x}, y ${y} (offset ${320 * y + x}): colour ${index}, ` +
                                   `red ${r}, green ${g}, blue ${b}`;
    };
    canvas.addEventListener("pointermove", read);
    canvas.addEventListener("pointerdown", read);
  }

  // --- The beam -------------------------------------------------------------
  showBeam(state) {
    if (!state.beam) {
      this.beamLine.textContent = state.display[0] === "rgb565"
        ? "The 16-bit display shows whole pictures, flipped at its refresh: no beam to follow here."
        : "No picture yet.";
      this.beamPicture.hidden = this.bands.hidden = true;
      return;
    }
    this.beamPicture.hidden = this.bands.hidden = false;
    const line = Number(state.beam[0]);
    this.beamLine.textContent = line < 400
      ? `The beam is on line ${line} of 449: it reads pixel row ${line >> 1}.`
      : `The beam is on line ${line} of 449: in the blank between two pictures.`;
    const scanned = state.beam[1];
    if (scanned !== this.seen.scanned) {
      this.seen.scanned = scanned;
      // The last picture, each row as the beam read it, and the frames its rows came from.
      const rgba = new Uint8ClampedArray(this.module.HEAPU8.buffer, this.call("screen"), 320 * 200 * 4);
      this.beamPicture.getContext("2d").putImageData(new ImageData(rgba.slice(), 320, 200), 0, 0);
      this.frameRows = new Float64Array(this.module.HEAPU8.buffer, this.call("frame_of_row"), 200).slice();
    }
    this.drawBands(line < 400 ? line >> 1 : null);
  }

  // Beside the last picture: a band for each run of rows that came from one
  // frame, numbered where it is tall enough, and a mark at the row the beam is on.
  drawBands(beamRow) {
    const rows = this.frameRows;
    const context = this.bands.getContext("2d");
    context.clearRect(0, 0, this.bands.width, this.bands.height);
    context.font = "10px monospace";
    context.textBaseline = "middle";
    let band = 0;
    for (let top = 0; top < 200; ++band) {
      let bottom = top;
      while (bottom < 200 && rows[bottom] === rows[top]) ++bottom;
      context.fillStyle = band % 2 ? "#3a5a8a" : "#5a7aaa";
      context.fillRect(0, top, 8, bottom - top);
      if (bottom - top >= 10) {
        context.fillStyle = "#ddd";
        context.fillText(`frame ${rows[top]}`, 12, (top + bottom) / 2);
      }
      top = bottom;
    }
    if (beamRow !== null) {
      context.fillStyle = "#f44";
      context.fillRect(0, beamRow, 10, 1);
    }
    this.bands.title = `The last picture's rows came from ${band} frame${band > 1 ? "s" : ""}.`;
  }
}

let current = null;

// A run in the canvas started: the panel follows its machine.
export function startInsides(module, name) {
  stopInsides();
  current = new Insides(module, name);
}

// The run ended: the panel stops looking and empties.
export function stopInsides() {
  current?.stop();
  current = null;
}
