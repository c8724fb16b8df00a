'use strict';
// The program's imports as the module calls them, over a stand-in for the
// module: its memory, its host and its bytes. Each answer of the host is
// taken or refused as the contract says; the module file is read for its
// code section and for the call a site mark stands before.
//
//   node --test web/test/module/host_imports_test.js

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');

const source = fs.readFileSync(path.join(__dirname, '..', '..', 'module', 'host_imports.js'), 'utf8');
const Refusal = 87;
const Buffer = 64;

// The imports in a module of their own: `host` its host, `wasmBinary` its
// file's bytes, `moduleFile` the name it was located by. A sleep whose
// wake-up is called at once returns its value; one called later is kept, as
// the program is then suspended until it settles. The imports run in this
// test's realm, as they run in the module's, so that its typed arrays are
// theirs.
const withScope = new Function('Module', 'HEAPU8', 'HEAPU16', 'HEAPU32', 'Asyncify', `${source}\nreturn prumerImports;`);
const moduleWith = ({host, wasmBinary, moduleFile} = {}) => {
  const memory = new ArrayBuffer(4096);
  const woken = [];
  const context = {
    Module: {prumerHost: host, wasmBinary, prumerModuleFile: moduleFile},
    HEAPU8: new Uint8Array(memory),
    HEAPU16: new Uint16Array(memory),
    HEAPU32: new Uint32Array(memory),
    Asyncify: {
      handleSleep(start) {
        let value;
        let atOnce = true;
        start((given) => {
          if (atOnce) value = given;
          else woken.push(given);
        });
        atOnce = false;
        return value;
      },
    },
  };
  const imports = withScope(context.Module, context.HEAPU8, context.HEAPU16, context.HEAPU32, context.Asyncify);
  return {imports, heap: context.HEAPU8, woken};
};
const settled = () => new Promise((resolve) => setImmediate(resolve));

// What a read of 8 bytes gives for each answer of the host's: the count, or
// the negated code, and the bytes that reach the program's memory.
const readCases = [
  {name: 'bytes within the size', answer: () => new Uint8Array([1, 2, 3]), result: 3, copied: [1, 2, 3]},
  {name: 'no bytes, the end', answer: () => new Uint8Array(0), result: 0, copied: []},
  {name: 'a view into a larger buffer', answer: () => new Uint8Array([9, 1, 2, 9]).subarray(1, 3), result: 2,
    copied: [1, 2]},
  {name: 'a failure code', answer: () => -109, result: -109, copied: []},
  {name: 'bytes beyond the size', answer: () => new Uint8Array(9).fill(7), result: -Refusal, copied: []},
  {name: 'a Uint16Array', answer: () => new Uint16Array([0x1A5, 2]), result: -Refusal, copied: []},
  {name: 'a Uint8ClampedArray', answer: () => new Uint8ClampedArray([1, 2]), result: -Refusal, copied: []},
  {name: 'an ArrayBuffer', answer: () => new ArrayBuffer(2), result: -Refusal, copied: []},
  {name: 'an array of numbers', answer: () => [1, 2], result: -Refusal, copied: []},
  {name: 'a positive count', answer: () => 3, result: -Refusal, copied: []},
  {name: 'a count that is no whole number', answer: () => -2.5, result: -Refusal, copied: []},
  {name: 'a code beyond 32 bits', answer: () => -0x80000000, result: -Refusal, copied: []},
  {name: 'a code far beyond 32 bits, whose low bits are a code', answer: () => -(2 ** 32) - 5, result: -Refusal,
    copied: []},
  {name: 'nothing', answer: () => undefined, result: -Refusal, copied: []},
  {name: 'a throw', answer: () => {
    throw new Error('the host fails');
  }, result: -Refusal, copied: []},
];
for (const {name, answer, result, copied} of readCases) {
  test(`a read answered with ${name}`, () => {
    const asked = [];
    const {imports, heap} = moduleWith({host: {read: (...args) => {
      asked.push(args);
      return answer();
    }}});
    assert.equal(imports.read(0, Buffer, 8, Refusal), result);
    assert.deepEqual(asked, [[0, 8]]);
    assert.deepEqual([...heap.subarray(Buffer, Buffer + 8)], [...copied, ...Array(8 - copied.length).fill(0)]);
  });
}

test('a read answered with a promise suspends the program until it settles, a rejection refused', async () => {
  const {imports, heap, woken} = moduleWith({host: {read: (descriptor, size) => (size === 8 ?
    Promise.resolve(new Uint8Array([5, 6])) : Promise.reject(new Error('gone')))}});
  assert.equal(imports.read(0, Buffer, 8, Refusal), undefined);
  assert.equal(imports.read(0, Buffer, 4, Refusal), undefined);
  await settled();
  assert.deepEqual(woken, [2, -Refusal]);
  assert.deepEqual([...heap.subarray(Buffer, Buffer + 3)], [5, 6, 0]);
});

const writeCases = [
  {name: 'all the bytes', answer: (bytes) => bytes.length, result: 5},
  {name: 'a part of them', answer: () => 2, result: 2},
  {name: 'none of them', answer: () => 0, result: 0},
  {name: 'a failure code', answer: () => -112, result: -112},
  {name: 'more than it was given', answer: (bytes) => bytes.length + 1, result: -Refusal},
  {name: 'a count that is no whole number', answer: () => 1.5, result: -Refusal},
  {name: 'a count as a string', answer: () => '5', result: -Refusal},
  {name: 'a code beyond 32 bits', answer: () => -0x80000000, result: -Refusal},
  {name: 'a code far beyond 32 bits, whose low bits are a code', answer: () => -(2 ** 32) - 5, result: -Refusal},
  {name: 'a throw', answer: () => {
    throw new Error('the host fails');
  }, result: -Refusal},
];
for (const {name, answer, result} of writeCases) {
  test(`a write answered with ${name}`, () => {
    const given = [];
    const {imports, heap} = moduleWith({host: {write: (descriptor, bytes) => {
      given.push([descriptor, bytes]);
      return answer(bytes);
    }}});
    heap.set([104, 101, 108, 108, 111], Buffer);
    assert.equal(imports.write(1, Buffer, 5, Refusal), result);
    // The host has a copy of its own, which the program's next use of its
    // memory leaves as it was.
    heap.fill(0, Buffer, Buffer + 5);
    assert.equal(given.length, 1);
    assert.equal(given[0][0], 1);
    assert.deepEqual([...given[0][1]], [104, 101, 108, 108, 111]);
  });
}

test('a file type is the host\'s answer, or 0 when it throws', () => {
  assert.equal(moduleWith({host: {fileType: (descriptor) => descriptor + 1}}).imports.fileType(1), 2);
  assert.equal(moduleWith({host: {fileType: () => {
    throw new Error('no');
  }}}).imports.fileType(0), 0);
});

// A module file: its header, then sections of an id and a LEB128 size.
const leb = (value) => {
  const bytes = [];
  do {
    bytes.push((value & 0x7F) | (value >= 0x80 ? 0x80 : 0));
    value = Math.floor(value / 0x80);
  } while (value > 0);
  return bytes;
};
const moduleFile = (...sections) => Uint8Array.from([0, 0x61, 0x73, 0x6D, 1, 0, 0, 0,
  ...sections.flatMap(([id, contents]) => [id, ...leb(contents.length), ...contents])]);
// A site mark's load, in five bytes of signed LEB128, and the call after it.
const markedCall = (mark) => [0x41, ...[0, 7, 14, 21].map((shift) => ((mark >> shift) & 0x7F) | 0x80), mark >> 28,
  0x10, 3];

test('the code section is found past the sections before it; without a module file there is none', () => {
  const code = Array(200).fill(1);
  const bytes = moduleFile([1, Array(130).fill(0)], [3, [1, 0]], [10, code], [0, [4, 0x6E, 0x61, 0x6D, 0x65]]);
  const cases = [
    {bytes, section: [8 + 1 + 2 + 130 + 1 + 1 + 2 + 1 + 2, 8 + 1 + 2 + 130 + 1 + 1 + 2 + 1 + 2 + 200]},
    {bytes: moduleFile([1, [0]]), section: [0, 0]},
    {bytes: undefined, section: [0, 0]},
    // A section that claims more bytes than the file has is no section.
    {bytes: moduleFile([10, [1, 2]]).subarray(0, 10), section: [0, 0]},
  ];
  for (const {bytes: wasmBinary, section} of cases) {
    const {imports, heap} = moduleWith({wasmBinary});
    heap.fill(0xFF, Buffer, Buffer + 8);
    imports.locateCodeSection(Buffer);
    assert.deepEqual([...new Uint32Array(heap.buffer, Buffer, 2)], section);
  }
});

test('a site mark leads to the call right after its load, and only within the code', () => {
  const mark = 0x3A5C1234;
  const other = 0x3A5C1235;
  const code = [0x01, ...markedCall(other), 0x01, ...markedCall(mark), 0x0B];
  const bytes = moduleFile([10, code]);
  const start = 10;
  const {imports} = moduleWith({wasmBinary: bytes});
  const callOf = (which) => start + code.indexOf(0x10, code.indexOf(0x41, which === mark ? 9 : 0));
  assert.equal(imports.findMarkedCall(mark, start, bytes.length), callOf(mark));
  assert.equal(imports.findMarkedCall(other, start, bytes.length), callOf(other));
  assert.equal(bytes[imports.findMarkedCall(mark, start, bytes.length)], 0x10);
  // Outside the range searched, or followed by no call, a mark leads nowhere.
  assert.equal(imports.findMarkedCall(mark, start, callOf(mark)), 0);
  const uncalled = moduleFile([10, [...markedCall(mark).slice(0, 6), 0x1A]]);
  assert.equal(moduleWith({wasmBinary: uncalled}).imports.findMarkedCall(mark, start, uncalled.length), 0);
  assert.equal(moduleWith().imports.findMarkedCall(mark, 0, 100), 0);
});

test('the module\'s file name is the last part of its path, cut to the room given', () => {
  const cases = [
    {moduleFile: 'https://example.org/course/prumer.wasm', capacity: 260, name: 'prumer.wasm'},
    {moduleFile: 'prumer.wasm', capacity: 6, name: 'prumer'},
    {moduleFile: undefined, capacity: 260, name: 'prumer'},
  ];
  for (const {moduleFile: file, capacity, name} of cases) {
    const {imports, heap} = moduleWith({moduleFile: file});
    const length = imports.moduleFileName(Buffer, capacity);
    assert.equal(String.fromCharCode(...new Uint16Array(heap.buffer, Buffer, length)), name);
  }
});
