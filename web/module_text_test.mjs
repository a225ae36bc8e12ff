// Texts handed to the module through its heap (module_text.js), under
// Node's test runner, with a module that keeps what it was asked to do.
import assert from "node:assert/strict";
import { test } from "node:test";

import { callWithTexts } from "./module_text.js";

const kMaxBytes = 8;

function fakeModule() {
  const module = {
    mallocs: [],
    copies: [],
    _pagedemos_max_text_bytes: () => kMaxBytes,
    lengthBytesUTF8: (text) => Buffer.byteLength(text, "utf8"),
    _malloc(bytes) {
      module.mallocs.push(bytes);
      return 1000 * module.mallocs.length;
    },
    stringToUTF8(text, at, room) {
      module.copies.push([text, at, room]);
    },
    ccall: (name, returns, types, values, options) => ({ name, returns, types, values, options }),
  };
  return module;
}

test("callWithTexts: a text as its heap address and its UTF-8 length, a number as it is", () => {
  const cases = [
    { what: "a number", args: [7], types: ["number"], values: [7], mallocs: [], copies: [] },
    { what: "a text", args: ["abc"], types: ["number", "number"], values: [1000, 3], mallocs: [4],
      copies: [["abc", 1000, 4]] },
    { what: "an empty text, not copied", args: [""], types: ["number", "number"], values: [0, 0], mallocs: [],
      copies: [] },
    { what: "a text of the bound", args: ["12345678"], types: ["number", "number"], values: [1000, 8], mallocs: [9],
      copies: [["12345678", 1000, 9]] },
    { what: "a text over the bound, not copied", args: ["123456789"], types: ["number", "number"],
      values: [0, 9], mallocs: [], copies: [] },
    { what: "bytes, not characters", args: ["\u00e9\u00e9\u00e9\u00e9\u00e9"], types: ["number", "number"],
      values: [0, 10], mallocs: [], copies: [] },
    { what: "a NUL counted", args: ["a\u0000b"], types: ["number", "number"], values: [1000, 3], mallocs: [4],
      copies: [["a\u0000b", 1000, 4]] },
    { what: "texts and numbers in order", args: ["ab", 5, "", "x"],
      types: ["number", "number", "number", "number", "number", "number", "number"],
      values: [1000, 2, 5, 0, 0, 2000, 1], mallocs: [3, 2], copies: [["ab", 1000, 3], ["x", 2000, 2]] },
  ];
  for (const { what, args, types, values, mallocs, copies } of cases) {
    const module = fakeModule();
    const call = callWithTexts(module, "pagedemos_run", "number", args, { async: true });
    assert.deepEqual(call, { name: "pagedemos_run", returns: "number", types, values, options: { async: true } },
                     what);
    assert.deepEqual(module.mallocs, mallocs, what);
    assert.deepEqual(module.copies, copies, what);
  }
});
