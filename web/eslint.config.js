'use strict';
// The page's scripts run in a browser, one after the other, sharing their
// globals; the Node.js command, the tests and this file run under Node.js;
// the scripts emscripten puts into prumer.js see its module's names too.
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
    files: ['web/*.js'],
    ignores: ['web/eslint.config.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {...globals.browser, Terminal: 'readonly', FitAddon: 'readonly', createPrumer: 'readonly',
        module: 'readonly'},
    },
  },
  {files: ['web/page.js'], languageOptions: {globals: {LineDiscipline: 'readonly'}}},
  // Its functions passed to the page run there.
  {files: ['web/test/browser_test.js'], languageOptions: {globals: {...globals.browser}}},
  {files: ['tests/unit/*.js'], languageOptions: {globals: {Module: 'writable'}}},
  {
    files: ['src/platform/*.js'],
    languageOptions: {
      globals: {Module: 'writable', createPrumer: 'readonly', quit_: 'writable', thisProgram: 'readonly',
        stackAlloc: 'readonly', HEAP32: 'readonly', allocateUTF8OnStack: 'readonly', ccall: 'readonly',
        ExitStatus: 'readonly'},
    },
  },
];
