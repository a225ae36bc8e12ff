// The running program's own source files beside the canvas: the build copies
// them into the site with a manifest, source/NAME.json ({ folder, files }, the
// main file first); each is shown highlighted by highlight.js when the site
// has it, as plain text otherwise. The text goes in as text, never as HTML.
let shown = 0;  // the number of the last showSource call: a late answer for an earlier program is dropped

export async function showSource(name) {
  const call = ++shown;
  const section = document.getElementById("source");
  section.replaceChildren();
  const fetchOk = async (path) => {
    const response = await fetch(path);
    if (!response.ok) throw new Error(`${path}: ${response.status} ${response.statusText}`);
    return response;
  };
  try {
    const manifest = await (await fetchOk(`source/${encodeURIComponent(name)}.json`)).json();
    const texts = await Promise.all(manifest.files.map(async (file) =>
      (await fetchOk(`source/${encodeURIComponent(name)}/${file.split("/").map(encodeURIComponent).join("/")}`)).text()));
    if (call !== shown) return;
    const heading = document.createElement("h2");
    heading.textContent = `The source of ${name} (${manifest.folder}/)`;
    section.appendChild(heading);
    manifest.files.forEach((file, i) => {
      const details = document.createElement("details");
      details.open = i === 0;
      details.dataset.file = file;
      details.appendChild(document.createElement("summary")).textContent = file;
      const code = details.appendChild(document.createElement("pre")).appendChild(document.createElement("code"));
      code.className = "language-cpp";
      code.textContent = texts[i];
      // highlight.js reads the text and writes its own escaped markup back.
      if (window.hljs) window.hljs.highlightBlock(code);
      section.appendChild(details);
    });
  } catch (error) {
    if (call === shown) section.textContent = `No source to show: ${error.message}`;
  }
}

export function hideSource() {
  ++shown;
  document.getElementById("source").replaceChildren();
}
