'use strict';
// The page's scripts run in a browser, one after the other, sharing their
// globals; the tests and this file run under Node.js; the scripts linked
// into prumer.js run in both and see its module's names too.
const js = require('@eslint/js');
const globals = require('globals');

module.exports = [
  {ignores: ['node_modules/**']},
  js.configs.recommended,
  {
    files: ['**/*.js'],
    languageOptions: {ecmaVersion: 2023, sourceType: 'commonjs', globals: {...globals.node}},
    rules: {'no-unused-vars': ['error', {argsIgnorePattern: '^unused'}]},
  },
  {
    files: ['web/page/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {...globals.browser, Terminal: 'readonly', FitAddon: 'readonly', createPrumer: 'readonly',
        prumerHostContract: 'readonly', module: 'readonly'},
    },
  },
  {
    files: ['web/page/page.js'],
    languageOptions: {globals: {LineDiscipline: 'readonly', PageRun: 'readonly', prumerModuleBase64: 'readonly',
      createPrumerJavaScriptModule: 'readonly'}},
  },
  // Its functions passed to the page run there.
  {files: ['web/test/page/browser_test.js'], languageOptions: {globals: {...globals.browser}}},
  {files: ['tests/unit/*.js'], languageOptions: {globals: {Module: 'writable'}}},
  // Linked into prumer.js: before, inside and after emscripten's own code.
  {
    files: ['web/module/run_program.js', 'web/module/node_host.js'],
    languageOptions: {globals: {Module: 'writable', createPrumer: 'readonly', prumerHostContract: 'readonly'}},
  },
  // The program's imports, called from the code emscripten writes for them.
  {
    files: ['web/module/host_imports.js'],
    languageOptions: {
      globals: {Module: 'readonly', HEAPU8: 'readonly', HEAPU16: 'readonly', HEAPU32: 'readonly', Asyncify: 'readonly'},
    },
    rules: {'no-unused-vars': ['error', {varsIgnorePattern: '^prumerImports$'}]},
  },
  // Wraps emscripten's factory, for the scripts after it and the page's.
  {
    files: ['web/module/create_prumer.js'],
    languageOptions: {globals: {createPrumerModule: 'readonly', document: 'readonly'}},
    rules: {'no-unused-vars': ['error', {varsIgnorePattern: '^createPrumer$'}]},
  },
  // Defines the contract for the scripts after it.
  {files: ['web/module/host_contract.js'], rules: {'no-unused-vars': ['error', {varsIgnorePattern: '^prumerHostContract$'}]}},
];
