// The canvas the programs are shown in, and the pictures put on it: the raw
// pictures of --dump turned into red, green, blue and alpha bytes.
export const screen = document.getElementById("screen");
const context = screen.getContext("2d");

export function base64(bytes) {
  let text = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
  }
  return btoa(text);
}

// A picture of red, green, blue, alpha bytes on the canvas, at its own size;
// a form of the windowed system (not a display mode) is shown at that size too.
export function drawPicture(rgba, width, height, form = false) {
  screen.classList.toggle("form", Boolean(form));
  if (screen.width !== width || screen.height !== height) {
    screen.width = width;
    screen.height = height;
  }
  context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height),
                       0, 0);
}

// A colour component of 0 to `top` (63 for the DAC's 6 bits) as the display shows it, 0 to 255.
export const level = (c, top = 63) => Math.round(c * 255 / top);

// The raw picture as red, green, blue, alpha bytes: 64000 palette indices and
// 256 entries of 6-bit components (widened by `level`), or 16-bit RGB565 values.
export function rawToRgba(dump) {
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

// Clears the canvas to black (a program starting).
export function clearScreen() {
  context.fillRect(0, 0, screen.width, screen.height);
}

// Offers the browser a file to save: `href` a data or object address.
export function download(file, href) {
  const link = document.createElement("a");
  link.download = file;
  link.href = href;
  link.click();
}
