// The unit tests load their module as prumer.js's command does, from the
// file's bytes handed over: failures are then located from its code section,
// in the module file named as prumer.js names its own.
Module['prumerModuleFile'] = 'unit_tests.wasm';
Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, Module['prumerModuleFile']));
