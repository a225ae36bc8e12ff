// Where the page may fetch a program's folder from (?data=FOLDER&files=...),
// with no page in sight (so that Node's test runner reads it too,
// web/site_folder_test.mjs).

// A plain name of a file or folder of the site: no "." or "..", no slash,
// backslash, percent sign, colon or control character.
export const plainName = /^[A-Za-z0-9_][A-Za-z0-9._-]*$/;

// The address of FOLDER of the site of the page at `page` (an address), or
// null where FOLDER is not one. Only a folder below the page's own, as plain
// names between slashes (one after the last allowed): a name still
// percent-encoded (%2e%2e is a climb to the browser), a backslash, an
// absolute or empty folder, another site or a path as a name is refused, so
// an address cannot make the page fetch from elsewhere.
export function siteFolder(folder, page) {
  const here = new URL(".", page);
  const path = folder.endsWith("/") ? folder.slice(0, -1) : folder;
  const base = path.split("/").every((name) => plainName.test(name)) ? new URL(`${path}/`, here) : null;
  return base && base.origin === here.origin && base.pathname.startsWith(here.pathname) ? base : null;
}
