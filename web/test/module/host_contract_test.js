// The program embedded with a host that breaks its contract once: each
// breach fails that read or write with I/O error 87, reported as any other
// I/O failure, status 1, and none of the host's bytes reaches the program's
// memory. Hosts within the contract, whose reads wait or answer at once and
// whose writes take a part, give the whole output.
// Usage: PRUMER_JS=path/to/prumer.js node --test host_contract_test.js
'use strict';
const assert = require('assert');
const test = require('node:test');
const {createPrumer} = require(require('path').resolve(process.env.PRUMER_JS));

// Bytes no input of the cases holds: found in memory, they were copied.
const Marker = 0xA5;
const markerBytes = (count) => new Uint8Array(count).fill(Marker);
const holdsMarker = (memory) => {
  let run = 0;
  for (const byte of memory) {
    run = byte === Marker ? run + 1 : 0;
    if (run === 32) return true;
  }
  return false;
};

const encoder = new TextEncoder();
const goodInput = encoder.encode('3\r\n4\r\n');

// Each case answers the second read of standard input (after "3", "4"), or
// the first write of standard output, with `breach`.
const readBreaches = {
  'bytes beyond those asked for': (size) => markerBytes(size + 64),
  'a promise of bytes beyond those asked for': (size) => Promise.resolve(markerBytes(size + 64)),
  'a string': () => '8\r\n16\r\n\r\n',
  'an array of numbers, not bytes': (size) => Array.from(markerBytes(size)),
  // Typed arrays other than bytes, whose elements a copy would cut to bytes.
  'a Uint16Array': (size) => Uint16Array.from(markerBytes(size)),
  'a Uint32Array': (size) => Uint32Array.from(markerBytes(size)),
  'a Float64Array': (size) => Float64Array.from(markerBytes(size)),
  'an Int8Array': (size) => new Int8Array(markerBytes(size).buffer),
  'a count that is no whole number': () => -2.5,
  'a positive count': () => 5,
  'a throw': () => {
    throw new Error('the host fails');
  },
  'a rejected promise': () => Promise.reject(new Error('the host fails')),
};
const writeBreaches = {
  'more written than given': (bytes) => bytes.length + 1,
  'a count that is no whole number': (bytes) => bytes.length - 0.5,
  'a string': (bytes) => String(bytes.length),
  'a promise of more written than given': (bytes) => Promise.resolve(bytes.length + 1),
  'a throw': () => {
    throw new Error('the host fails');
  },
  'a rejected promise': () => Promise.reject(new Error('the host fails')),
};

// Runs the program to its end with the breach in place; gives its exit
// status, what it wrote to standard error and its memory at the end.
const run = async ({read, write}) => {
  const written = {1: [], 2: []};
  let reads = 0;
  const host = {
    fileType: () => 2,
    read(descriptor, size) {
      ++reads;
      if (reads === 2 && read) return read(size);
      return reads === 1 ? goodInput.subarray(0, size) : new Uint8Array(0);
    },
    write(descriptor, bytes) {
      if (descriptor === 1 && write) return write(bytes);
      written[descriptor].push(Buffer.from(bytes));
      return bytes.length;
    },
  };
  const prumer = await createPrumer({prumerHost: host});
  const status = await prumer.runProgram([]);
  return {status, report: Buffer.concat(written[2]).toString('latin1'), memory: prumer.HEAPU8};
};

const cases = [
  ...Object.entries(readBreaches).map(([name, read]) => ({name: `read: ${name}`, read})),
  ...Object.entries(writeBreaches).map(([name, write]) => ({name: `write: ${name}`, write})),
];
for (const breach of cases) {
  test(breach.name, async () => {
    const {status, report, memory} = await run(breach);
    assert.match(report, /^Exception EInOutError in module prumer\.wasm at [0-9A-F]{8}\.\r\nI\/O error 87\.\r\n\r\n$/);
    assert.strictEqual(status, 1);
    assert.ok(!holdsMarker(memory), 'the host\'s bytes are in the program\'s memory');
  });
}

// Within the contract: reads that wait (a promise each: the program is
// suspended and resumed at every read) and reads that answer at once, each
// a few bytes; writes of a part, followed by the rest; writes that wait. The
// input must be taken once, byte by byte, and the output come whole, each
// byte once.
const workedExample = '3\n4\n8\n16\n\n';
const workedExampleOutput = 'Zadej pocet: Zadej cisla\r\nVektor\r\n4, 8, 16, \r\nPrumer je:   9.33\r\n';
const later = (value) => new Promise((resolve) => setImmediate(() => resolve(value)));
const withinContract = {
  'reads that wait': {answer: later},
  'reads that answer at once': {answer: (bytes) => bytes},
  'writes of a part': {answer: (bytes) => bytes, writeAtMost: 5},
  'writes that wait, of a part': {answer: (bytes) => bytes, writeAtMost: 5, wait: true},
};
for (const [name, {answer, writeAtMost = Infinity, wait = false}] of Object.entries(withinContract)) {
  test(name, async () => {
    let input = encoder.encode(workedExample);
    const output = [];
    const host = {
      fileType: () => 2,
      read(descriptor, size) {
        const bytes = input.subarray(0, Math.min(size, 3));
        input = input.subarray(bytes.length);
        return answer(bytes);
      },
      write(descriptor, bytes) {
        const count = Math.min(bytes.length, writeAtMost);
        output.push(Buffer.from(bytes.subarray(0, count)));
        return wait ? later(count) : count;
      },
    };
    const prumer = await createPrumer({prumerHost: host});
    assert.strictEqual(await prumer.runProgram([]), 0);
    assert.strictEqual(Buffer.concat(output).toString('latin1'), workedExampleOutput);
  });
}
