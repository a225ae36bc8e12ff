// The canvas the programs are shown in, and the pictures put on it (the raw
// pictures of --dump are made red, green, blue and alpha bytes by pixels.js).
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
