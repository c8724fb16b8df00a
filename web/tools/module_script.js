'use strict';
// Writes prumer.wasm into a script, prumer-module.js, that the page loads
// as it loads its other scripts: a page opened from disk may run scripts
// from its folder but may not fetch a file from it.
//
//   node web/tools/module_script.js MODULE OUTPUT

const fs = require('fs');

const [modulePath, outputPath] = process.argv.slice(2);
if (!modulePath || !outputPath) {
  console.error('usage: node module_script.js MODULE OUTPUT');
  process.exit(2);
}
const base64 = fs.readFileSync(modulePath).toString('base64');
fs.writeFileSync(outputPath, "'use strict';\n// prumer.wasm, in base64, for the page.\n" +
  `const prumerModuleBase64 = '${base64}';\n`);
