// Prints a page's DOM after a headless Chromium --dump-dom run with a virtual
// time budget (the page's timers run as fast as it can take them).
// Usage: node page_dom.mjs BROWSER URL [SECONDS]: status 1 if the browser did
// not print the DOM within SECONDS (120) or was not ended cleanly.
import { dumpDom } from "./headless_browser.mjs";

const [browser, url, seconds = "120"] = process.argv.slice(2);
try {
  const html = await dumpDom(browser, url, Number(seconds));
  if (html === null) {
    console.error(`page_dom: no page from the browser within ${seconds} s`);
    process.exit(1);
  }
  process.stdout.write(html);
} catch (error) {
  console.error(`page_dom: ${error.message}`);
  process.exit(1);
}
