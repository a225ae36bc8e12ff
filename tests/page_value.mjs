// Prints the text of an element of a page once it has one, read in headless
// Chromium over its DevTools protocol in real time (a --dump-dom with a
// virtual time budget stops the page's clock, which a benchmark needs).
// Usage: node --experimental-websocket page_value.mjs BROWSER URL ELEMENT_ID [SECONDS]
// Status 1 if there was no text within SECONDS (120) or the browser was not ended cleanly.
import { startBrowser } from "./headless_browser.mjs";

const [browser, url, id, seconds = "120"] = process.argv.slice(2);
const chromium = startBrowser(browser, url);
const end = async (status, text) => {
  if (text) (status === 0 ? console.log : console.error)(text);
  try {
    await chromium.close();
  } catch (error) {
    console.error(`page_value: ${error.message}`);
    status = 1;
  }
  process.exit(status);
};
const deadline = setTimeout(() => end(1, `page_value: no text in #${id} within ${seconds} s`), Number(seconds) * 1000);

const expression = `(document.getElementById(${JSON.stringify(id)}) || {}).textContent || ""`;
for (;;) {
  const reply = await chromium.send("Runtime.evaluate", { expression, returnByValue: true });
  const value = reply.result?.result?.value;
  if (value) {
    clearTimeout(deadline);
    await end(0, value);
  }
  await new Promise((resolve) => setTimeout(resolve, 100));
}
