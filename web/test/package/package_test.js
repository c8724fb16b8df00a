// The npm package as installed: require and import of 'prumer', from beside
// the node_modules it is installed in, give the same createPrumer,
// createNodeHost and host contract, and createPrumer's instance runs the
// worked example, reading prumer.wasm itself; and the documents' embedding
// example runs so too.
// Usage: PRUMER_JS=<prefix>/lib/node_modules/prumer/prumer.js node --test package_test.js
'use strict';
const assert = require('assert');
const {spawnSync} = require('child_process');
const {createRequire} = require('module');
const fs = require('fs');
const path = require('path');
const test = require('node:test');
const {textHost} = require('../module/text_host');

const packageFolder = path.dirname(path.resolve(process.env.PRUMER_JS));
// Where a program beside the installed node_modules stands.
const installedBeside = path.dirname(path.dirname(packageFolder));
const required = createRequire(path.join(installedBeside, 'consumer.js'))('prumer');
const exported = ['createPrumer', 'createNodeHost', 'hostContract'];

test('the package is the one installed in that node_modules', () => {
  assert.strictEqual(path.basename(path.dirname(packageFolder)), 'node_modules');
  assert.strictEqual(require.resolve(process.env.PRUMER_JS), path.join(packageFolder, 'prumer.js'));
});

test('require gives the embedding\'s functions and the host contract', () => {
  for (const name of exported) assert.ok(required[name], name);
  assert.strictEqual(required.hostContract.FileType.Character, 1);
});

test('import gives what require gives', () => {
  // A module evaluated from the command line resolves 'prumer' from its
  // working folder, as a consumer beside node_modules does.
  const checked = spawnSync(process.execPath, ['--input-type=module', '-e', `
    import {createRequire} from 'module';
    const imported = await import('prumer');
    const required = createRequire(process.cwd() + '/consumer.js')('prumer');
    const differing = ${JSON.stringify(exported)}.filter((name) => !imported[name] || imported[name] !== required[name]);
    if (differing.length) throw new Error('not the same by require and import: ' + differing.join(', '));
  `], {cwd: installedBeside, encoding: 'utf8'});
  assert.strictEqual(checked.status, 0, checked.stderr);
});

test('createPrumer\'s instance runs the worked example', async () => {
  const host = textHost('3\n4\n8\n16\n\n');
  const prumer = await required.createPrumer({prumerHost: host});
  assert.strictEqual(await prumer.runProgram([]), 0);
  assert.strictEqual(host.written(1), 'Zadej pocet: Zadej cisla\r\nVektor\r\n4, 8, 16, \r\nPrumer je:   9.33\r\n');
});

// The documents' embedding example, as a consumer beside node_modules runs it.
const sourceTree = path.join(__dirname, '..', '..', '..');
for (const document of ['README.md', 'packaging/npm/README.md']) {
  test(`${document}'s embedding example runs the worked example`, () => {
    const lines = fs.readFileSync(path.join(sourceTree, document), 'utf8').split('\n');
    const last = lines.findIndex((line) => line.includes('console.log(status, output)'));
    const first = lines.findLastIndex((line, index) =>
      index < last && /^ {4}const \{createPrumer.*\} = require\('prumer'\);$/.test(line));
    assert.ok(first >= 0 && last > first, 'no embedding example');
    const example = path.join(installedBeside, 'embedding_example.js');
    fs.writeFileSync(example, lines.slice(first, last + 1).map((line) => line.slice(4)).join('\n') + '\n');
    const ran = spawnSync(process.execPath, [example], {cwd: installedBeside, encoding: 'latin1'});
    assert.strictEqual(ran.stderr, '');
    assert.strictEqual(ran.stdout, '0 Zadej pocet: Zadej cisla\r\nVektor\r\n4, 8, 16, \r\nPrumer je:   9.33\r\n\n');
  });
}
