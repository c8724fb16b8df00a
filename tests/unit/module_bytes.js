// The unit tests load their module as prumer.js's command does, from the
// file's bytes handed over: failures are then located from its code section.
Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'unit_tests.wasm'));
