// prumer.js as an embedding makes it: createPrumer's promise of an instance,
// which runs once, and whose failure report names the offset that the
// Node.js command names, whether or not the embedding hands over the module's
// bytes, and in whichever form; and the command that cannot start, which
// says so in one line.
// Usage: PRUMER_JS=path/to/prumer.js node --test embedding_test.js
'use strict';
const assert = require('assert');
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const test = require('node:test');
const prumerJs = path.resolve(process.env.PRUMER_JS);
const moduleFile = path.join(path.dirname(prumerJs), 'prumer.wasm');
const {createPrumer} = require(prumerJs);
const {textHost} = require('./text_host');

const notANumber = '3\n4\nabc\n';

const command = (script, input) =>
  spawnSync(process.execPath, [script], {input, encoding: 'latin1'});

test('a failure report names the command\'s offset, however the module comes', async (t) => {
  const commandReport = command(prumerJs, notANumber).stderr;
  assert.match(commandReport, /^Exception EInOutError in module prumer\.wasm at [0-9A-F]{8}\.\r\n/);
  assert.doesNotMatch(commandReport, / at 00000000\./);
  const bytes = fs.readFileSync(moduleFile);
  // The module's bytes inside a larger buffer, away from its start.
  const padded = new Uint8Array(bytes.length + 24);
  padded.set(bytes, 16);
  const cases = {
    'no module bytes given': {},
    'a Buffer': {wasmBinary: bytes},
    'an ArrayBuffer': {wasmBinary: new Uint8Array(bytes).buffer},
    'a view into a larger buffer': {wasmBinary: padded.subarray(16, 16 + bytes.length)},
    'located by locateFile': {locateFile: (name) => path.join(path.dirname(prumerJs), name)},
  };
  for (const [name, options] of Object.entries(cases)) {
    await t.test(name, async () => {
      const host = textHost(notANumber);
      const prumer = await createPrumer({...options, prumerHost: host});
      assert.strictEqual(await prumer.runProgram([]), 1);
      assert.strictEqual(host.written(2), commandReport);
    });
  }
});

// prumer.js alone in a folder, its module in another: only the embedding's
// locateFile finds it.
test('locateFile places the module\'s bytes away from prumer.js', async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'prumer-located-'));
  t.after(() => fs.rmSync(folder, {recursive: true, force: true}));
  for (const part of ['script', 'module']) fs.mkdirSync(path.join(folder, part));
  fs.copyFileSync(prumerJs, path.join(folder, 'script', 'prumer.js'));
  fs.copyFileSync(moduleFile, path.join(folder, 'module', 'prumer.wasm'));
  const asked = [];
  const locateFile = (name, prefix) => {
    asked.push([name, prefix]);
    return path.join(folder, 'module', name);
  };
  const host = textHost(notANumber);
  const prumer = await require(path.join(folder, 'script', 'prumer.js')).createPrumer({prumerHost: host, locateFile});
  assert.strictEqual(await prumer.runProgram([]), 1);
  assert.deepStrictEqual(asked[0], ['prumer.wasm', `${path.join(folder, 'script')}/`]);
  assert.strictEqual(host.written(2), command(prumerJs, notANumber).stderr);
});

test('createPrumer gives a promise of an instance that runs once', async () => {
  const host = textHost('3\n4\n8\n16\n\n');
  const made = createPrumer({prumerHost: host});
  assert.ok(made instanceof Promise);
  const prumer = await made;
  assert.strictEqual(await prumer.runProgram([]), 0);
  assert.match(host.written(1), /Prumer je: {3}9\.33\r\n$/);
  await assert.rejects(prumer.runProgram([]), {name: 'Error', message: /has run the program already/});
});

test('createPrumer without a host is refused', async () => {
  for (const options of [undefined, {}, {prumerHost: null}]) {
    await assert.rejects(createPrumer(options), {name: 'TypeError', message: /prumerHost/});
  }
});

// prumer.js alone in a folder, beside the module file that each case gives.
test('a command that cannot start says so in one line', async (t) => {
  const cases = {
    'no module file': null,
    'a module file that is no module': Buffer.from('not a WebAssembly module\n'),
    'an empty module file': Buffer.alloc(0),
  };
  for (const [name, moduleBytes] of Object.entries(cases)) {
    await t.test(name, () => {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'prumer-start-'));
      t.after(() => fs.rmSync(folder, {recursive: true, force: true}));
      fs.copyFileSync(prumerJs, path.join(folder, 'prumer.js'));
      if (moduleBytes) fs.writeFileSync(path.join(folder, 'prumer.wasm'), moduleBytes);
      const {status, stdout, stderr} = command(path.join(folder, 'prumer.js'), notANumber);
      assert.match(stderr, /^prumer: cannot start: [^\n]+\n$/);
      assert.strictEqual(stdout, '');
      assert.strictEqual(status, 1);
    });
  }
});
