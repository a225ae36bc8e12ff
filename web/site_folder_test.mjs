// The folders of the site the page may fetch from (site_folder.js), under Node's test runner.
import assert from "node:assert/strict";
import { test } from "node:test";

import { plainName, siteFolder } from "./site_folder.js";

test("siteFolder: a folder below the page's, as plain names, else null", () => {
  const page = "http://127.0.0.1:8000/site/index.html?run=maze_window&data=x";
  const cases = [
    ["data", "http://127.0.0.1:8000/site/data/"],
    ["data/", "http://127.0.0.1:8000/site/data/"],
    ["maze_window/v1.2-b", "http://127.0.0.1:8000/site/maze_window/v1.2-b/"],
    ["", null],
    ["/", null],
    ["data//", null],
    ["a//b", null],
    [".", null],
    ["..", null],
    ["a/../..", null],
    [".hidden", null],
    ["%2e%2e", null],
    ["a\\..\\..", null],
    ["/etc", null],
    ["//example.com/x", null],
    ["http://example.com/x", null],
    ["a b", null],
    ["a\nb", null],
  ];
  for (const [folder, want] of cases) {
    const found = siteFolder(folder, page);
    assert.equal(found && found.href, want, JSON.stringify(folder));
  }
  // The page's own folder is the one below which a folder lies, wherever it is.
  assert.equal(siteFolder("data", "https://example.org/index.html").href, "https://example.org/data/");
  assert.equal(siteFolder("data", "http://h/a/b/").href, "http://h/a/b/data/");
});

test("plainName: a name of the site's files, no path or escape in it", () => {
  const cases = [
    ["wall.bmp", true], ["MAP1.TXT", true], ["_x", true], ["a-b.c_d", true],
    ["", false], [".", false], ["..", false], [".wall", false], ["-x", false], ["a/b", false], ["a\\b", false],
    ["a%2fb", false], ["c:x", false], ["a b", false], ["a\u0000", false], ["wall.bmp\n", false],
  ];
  for (const [name, want] of cases) assert.equal(plainName.test(name), want, JSON.stringify(name));
});
