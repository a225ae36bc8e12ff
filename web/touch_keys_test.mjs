// The keys a program's key text names (touch_keys.js), under Node's test runner.
import assert from "node:assert/strict";
import { test } from "node:test";

import { keysOfText } from "./touch_keys.js";

test("keysOfText: the keys before the colon, each as [label, key name]", () => {
  const cases = [
    ["a d w s: move the view one tile left, right, up, down", [["a", "a"], ["d", "d"], ["w", "w"], ["s", "s"]]],
    ["w: steps forward", [["w", "w"]]],
    ["Esc: ends", [["Esc", "esc"]]],
    ["any key: ends the animation", [["any key", "space"]]],
    ["Any Key: ends", [["any key", "space"]]],
    ["Up / Down, held: walk", [["Up", "up"], ["Down", "down"]]],
    ["Left / Right, held: turn", [["Left", "left"], ["Right", "right"]]],
    ["Enter or Space (or a click): presses the menu's button: full screen", [["Enter", "enter"], ["Space", "space"]]],
    ["Tab: moves the menu's focus", [["Tab", "tab"]]],
    // Only the text before the first colon names keys.
    ["Space: shows or hides the map: a d", [["Space", "space"]]],
    // Keys a button cannot type, and words that are no keys, give none.
    ["F1: shows the help", []],
    ["Ctrl+F5: saves a PNG", []],
    ["the wheel: moves", []],
    ["", []],
    [": nothing before it", []],
  ];
  for (const [text, want] of cases) assert.deepEqual(keysOfText(text), want, JSON.stringify(text));
});
