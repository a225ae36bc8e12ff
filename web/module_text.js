// Texts handed to the module's entry points through its heap. ccall copies a
// "string" onto the module's stack (5 MB, up to 4 bytes a character), which a
// long one (a saved run's link, any value of an address) overruns, writing
// over the module's data: so only the page's own short names go that way.
let maxBytes = 0;  // the most bytes of a text the module takes (pagedemos_max_text_bytes)

// Calls the module's NAME with ARGS, returning RETURNS as ccall does: a number
// as it is, a text as two arguments, its address in the module's heap and its
// UTF-8 bytes, NULs and all (the module frees it). A text over the module's
// bound is not copied (address 0): the module refuses it with its line.
export function callWithTexts(module, name, returns, args, options) {
  maxBytes ||= module._pagedemos_max_text_bytes();
  const types = [];
  const values = [];
  for (const arg of args) {
    if (typeof arg === "number") {
      types.push("number");
      values.push(arg);
      continue;
    }
    const bytes = module.lengthBytesUTF8(arg);
    const at = bytes > 0 && bytes <= maxBytes ? module._malloc(bytes + 1) : 0;
    if (at !== 0) module.stringToUTF8(arg, at, bytes + 1);
    types.push("number", "number");
    values.push(at, bytes);
  }
  return module.ccall(name, returns, types, values, options);
}
