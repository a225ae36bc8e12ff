// On a touch screen, the running program's keys as buttons under the canvas:
// a button pressed types its key and presses it, let go releases it, as the
// keyboard does (a held Up walks maze_window on).

// The names of the key scripts for the words of the keys' texts ("Esc: ends").
const WORD_KEYS = {
  esc: "esc", enter: "enter", space: "space", tab: "tab", up: "up", down: "down", left: "left", right: "right",
};

// The keys a "KEY: what it does" text names, each as [label, key name]:
// "a d w s" is four, "Up / Down, held" two, "any key" one (space).
export function keysOfText(line) {
  const keys = line.slice(0, line.indexOf(":")).replace(/\(.*?\)|, held/g, "");
  if (/^\s*any key\s*$/i.test(keys)) return [["any key", "space"]];
  const found = [];
  for (const word of keys.split(/\s+|\/|\bor\b/)) {
    const key = word.length === 1 ? word : WORD_KEYS[word.toLowerCase()];
    if (key) found.push([word, key]);
  }
  return found;
}

export const touchScreen = () =>
  window.matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;

// Puts NAME's keys (its texts, "KEY: what it does") under the canvas, on a
// touch screen only; hideTouchKeys takes them away.
export function showTouchKeys(module, texts) {
  const box = document.getElementById("touch-keys");
  box.replaceChildren();
  if (!touchScreen()) return;
  const seen = new Set();
  for (const line of texts) {
    for (const [label, key] of keysOfText(line)) {
      if (seen.has(key)) continue;
      seen.add(key);
      const button = document.createElement("button");
      button.textContent = label;
      button.title = line;
      button.dataset.key = key;
      const press = (down) => module.ccall("pagedemos_key_event", null, ["number", "string"], [down ? 1 : 0, key]);
      let held = false;
      button.addEventListener("pointerdown", (event) => {
        event.preventDefault();  // no focus taken from the canvas, no text selected
        button.setPointerCapture?.(event.pointerId);
        held = true;
        module.ccall("pagedemos_type", null, ["string"], [key]);
        press(true);
      });
      const letGo = () => {
        if (!held) return;
        held = false;
        press(false);
      };
      for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) button.addEventListener(type, letGo);
      button.addEventListener("contextmenu", (event) => event.preventDefault());
      box.appendChild(button);
    }
  }
}

export function hideTouchKeys() {
  document.getElementById("touch-keys").replaceChildren();
}
