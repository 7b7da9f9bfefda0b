// Runs a web-map layer script with recording stand-ins of the page's map functions and prints each
// call as one JSON array [name, arguments...] per line. The script's own common part (VexilGIS.js)
// is left out by the caller, so the stand-ins are what the layer function reaches. unescape is the
// browser's; eval runs in the same context, as in the page.
//   node webmap_calls.js SCRIPT.js FUNCTION [LAYER]
'use strict';
const fs = require('fs');
const vm = require('vm');

const [file, fn, layer] = process.argv.slice(2);
const calls = [];
const context = { unescape: unescape, String: String };
for (const name of ['SetGLayer', 'SetGPoint', 'SetGPolyline', 'SetGPolygon', 'SetGPath', 'SetGFeatInfo',
  'SetGInfoWinContent', 'SetGImage', 'SetGImageFirstPoint', 'SetGImageSecondPoint']) {
  context[name] = (...args) => calls.push([name, ...args]);
}
vm.createContext(context);
vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
if (typeof context[fn] !== 'function') {
  console.log('ERROR no function ' + fn);
  process.exit(1);
}
context[fn](Number(layer || 1));
for (const c of calls) console.log(JSON.stringify(c));
