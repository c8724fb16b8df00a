'use strict';
// The host contract's numbers, written in four places, agree: the scripts'
// web/module/host_contract.js, the C++ side's platform.h (file types and system
// codes) and webassembly.cpp (descriptors), and the npm package's types.
//
//   node --test web/test/module/contract_test.js

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const vm = require('node:vm');

const root = path.join(__dirname, '..', '..', '..');
const read = (file) => fs.readFileSync(path.join(root, file), 'utf8');
const contract = vm.runInNewContext(`${read('web/module/host_contract.js')}; prumerHostContract`);

// Name and number pairs that `pattern` finds in `text`, as an object.
const pairs = (text, pattern) => Object.fromEntries([...text.matchAll(pattern)].map(([, name, value]) => [name, +value]));
const errorCodes = (numbers) => Object.fromEntries(Object.entries(numbers).filter(([name]) => name.startsWith('Error')));

const platform = read('src/platform/platform.h');
const fileTypeEnum = platform.match(/enum class FileType \{([^}]*)\}/)[1];
const cpp = {
  FileType: pairs(fileTypeEnum, /(\w+) = (\d+)/g),
  Descriptor: pairs(read('src/platform/webassembly.cpp'), /constexpr Handle (Standard\w+) = (\d+);/g),
  errors: pairs(platform, /inline constexpr std::int32_t (Error\w+) = (\d+);/g),
};
const types = read('packaging/npm/prumer.d.ts');
const contractTypes = types.match(/interface HostContract \{([^]*?)\n\}/)[1];
const typed = {
  FileType: pairs(contractTypes.match(/FileType: \{([^}]*)\}/)[1], /readonly (\w+): (\d+)/g),
  Descriptor: pairs(contractTypes.match(/Descriptor: \{([^}]*)\}/)[1], /readonly (\w+): (\d+)/g),
  errors: pairs(contractTypes, /^ {2}readonly (Error\w+): (\d+);/gm),
};

const cases = [
  {name: 'file types', script: {...contract.FileType}, cpp: cpp.FileType, types: typed.FileType},
  {name: 'descriptors', script: {...contract.Descriptor}, cpp: cpp.Descriptor, types: typed.Descriptor},
  {name: 'system error codes', script: errorCodes(contract), cpp: cpp.errors, types: typed.errors},
];
for (const {name, script, cpp: fromCpp, types: fromTypes} of cases) {
  test(`the ${name} agree`, () => {
    assert.ok(Object.keys(script).length > 0, `no ${name} in host_contract.js`);
    assert.deepEqual(fromCpp, script, 'the C++ side and host_contract.js');
    assert.deepEqual(fromTypes, script, 'the package\'s types and host_contract.js');
  });
}

test('the types name each error code in SystemErrorCode', () => {
  const union = types.match(/type SystemErrorCode = ([^;]*);/)[1].split('|').map((code) => +code.trim());
  assert.deepEqual(union.sort((a, b) => a - b), Object.values(errorCodes(contract)).sort((a, b) => a - b));
});
