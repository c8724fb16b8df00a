// The Node.js command under a memory ceiling: given more numbers than its
// memory holds, it ends with its own report of no memory and status 1, never
// an abort. prumer.js builds its memory itself (emscripten 3.1.6 takes no
// Module.wasmMemory), so the ceiling is the engine's: a number of 64 KiB pages
// no memory may grow beyond, here the memory the program starts with.
// Usage: PRUMER_JS=path/to/prumer.js node --test memory_ceiling_test.js
'use strict';
const assert = require('assert');
const {spawn} = require('child_process');

const StartPages = 256;
const program = spawn(process.execPath, [`--wasm-max-mem-pages=${StartPages}`, process.env.PRUMER_JS]);
const output = [];
const error = [];
program.stdout.on('data', (bytes) => output.push(bytes));
program.stderr.on('data', (bytes) => error.push(bytes));
// The program ends while numbers still come.
program.stdin.on('error', () => {});

// Numbers for as long as the program takes them, each block once it has room.
const count = '100000000\n';
const numbers = '7\n'.repeat(32768);
let running = true;
const feed = () => {
  while (running && program.stdin.write(numbers)) {
    // Writes on until the pipe is full.
  }
};
program.stdin.on('drain', feed);
program.stdin.write(count);
feed();

program.on('close', (status, signal) => {
  running = false;
  const report = Buffer.concat(error).toString('latin1');
  assert.strictEqual(signal, null);
  assert.match(report,
      /^Exception EOutOfMemory in module prumer\.wasm at [0-9A-F]{8}\.\r\nOut of memory\.\r\n\r\n$/);
  assert.strictEqual(Buffer.concat(output).toString('latin1'), 'Zadej pocet: Zadej cisla\r\n');
  assert.strictEqual(status, 1);
  console.log(`out of memory within ${StartPages} pages: ${report.split('\r\n')[0]}`);
});
