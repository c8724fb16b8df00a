// A failure's offset is found in the module's own bytes, not in the stack
// text the engine writes: the Node.js command run with no stack frames kept,
// or with frames written without byte offsets (as WebKit writes WebAssembly's),
// reports each failure at the offset of a plain run, which is not 0.
// Usage: PRUMER_JS=path/to/prumer.js node --test failure_offset_test.js
'use strict';
const assert = require('assert');
const {spawn} = require('child_process');
const path = require('path');
const test = require('node:test');

const prumerJs = path.resolve(process.env.PRUMER_JS);

// Node.js options that leave the stack text without a single WebAssembly offset.
const preloaded = (script) => ['--import', `data:text/javascript,${encodeURIComponent(script)}`];
const stackTexts = {
  'no stack frames kept': ['--stack-trace-limit=0'],
  'frames without byte offsets': preloaded(
      'Error.prepareStackTrace = (error, frames) => frames.map((frame) => ' +
      '`${frame.getFunctionName()}@[wasm code]`).join(String.fromCharCode(10));'),
};

// The failures: input that is not a number, and numbers beyond a memory
// ceiling (the pages the program starts with), each fed once the pipe has
// room, until the program ends.
const failures = {
  'invalid numeric input': {
    options: [],
    feed: (input) => input.end('3\n4\nabc\n'),
  },
  'out of memory': {
    options: ['--wasm-max-mem-pages=256'],
    feed: (input) => {
      const numbers = '7\n'.repeat(32768);
      const more = () => {
        while (input.writable && input.write(numbers)) {
          // Writes on until the pipe is full.
        }
      };
      input.on('drain', more);
      input.write('100000000\n');
      more();
    },
  },
};

// The offset the report of a run with Node.js `options` names.
const reportedOffset = (options, {options: failureOptions, feed}) => new Promise((resolve, reject) => {
  const program = spawn(process.execPath, [...options, ...failureOptions, prumerJs]);
  const error = [];
  program.stdout.resume();
  program.stderr.on('data', (bytes) => error.push(bytes));
  // The program ends while numbers still come.
  program.stdin.on('error', () => {});
  program.on('error', reject);
  program.on('close', (status) => {
    const report = Buffer.concat(error).toString('latin1');
    const place = /^Exception \w+ in module prumer\.wasm at ([0-9A-F]{8})\.\r\n/.exec(report);
    if (status !== 1 || !place) reject(new Error(`status ${status}, standard error ${JSON.stringify(report)}`));
    else resolve(place[1]);
  });
  feed(program.stdin);
});

for (const [name, failure] of Object.entries(failures)) {
  test(name, async (t) => {
    const plain = await reportedOffset([], failure);
    assert.notStrictEqual(plain, '00000000');
    for (const [stackText, options] of Object.entries(stackTexts)) {
      await t.test(stackText, async () => {
        assert.strictEqual(await reportedOffset(options, failure), plain);
      });
    }
  });
}
