// Opens a written web-map site in Debian's Chromium, headless, with every request outside the site's
// folder refused, and reports what the page shows: the layer rows with their checkboxes, the vector
// elements Leaflet drew, the image overlays and whether each shows, console errors and the refused
// requests. Saves a screenshot for review.
//   node site_check.js PAGE.html SCREENSHOT.png
// Prints one JSON object; exits 1 when the browser could not be driven.
'use strict';
const path = require('path');
const { pathToFileURL } = require('url');
const { chromium } = require('playwright-core');

(async () => {
  const page = path.resolve(process.argv[2]);
  const folder = pathToFileURL(path.dirname(page)).href + '/';
  const browser = await chromium.launch({
    executablePath: process.env.VEXIL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const result = { rows: 0, checkboxes: 0, vectors: 0, errors: [], outside: [], requests: [] };
  try {
    const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
    await context.route('**/*', (route) => {
      const url = route.request().url();
      if (url.startsWith(folder)) {
        result.requests.push(url.slice(folder.length));
        return route.continue();
      }
      result.outside.push(url);
      return route.abort();
    });
    const tab = await context.newPage();
    tab.on('console', (m) => { if (m.type() === 'error') result.errors.push(m.text()); });
    tab.on('pageerror', (e) => result.errors.push(String(e)));
    await tab.goto(pathToFileURL(page).href, { waitUntil: 'load' });
    await tab.waitForTimeout(500);
    result.rows = await tab.locator('#VexilGISMenu table tr').count();
    result.checkboxes = await tab.locator('#VexilGISMenu input[type=checkbox]').count();
    result.vectors = await tab.locator('#VexilGISMap path.leaflet-interactive').count();
    result.popupTexts = [];
    // Each image overlay of the map: its file and whether the browser could show it (a broken image
    // has no natural width).
    result.images = await tab.$$eval('#VexilGISMap img.leaflet-image-layer',
      (images) => images.map((i) => ({ src: i.getAttribute('src'), shown: i.complete && i.naturalWidth > 0 })));
    await tab.screenshot({ path: process.argv[3] });
  } finally {
    await browser.close();
  }
  console.log(JSON.stringify(result));
})().catch((e) => {
  console.log(JSON.stringify({ fatal: String(e) }));
  process.exit(1);
});
