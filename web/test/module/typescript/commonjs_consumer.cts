// The package required as a CommonJS module, through its types: the
// worked example run through a host of its own, from the module's bytes as
// Node.js reads them, a Buffer.
import fs = require('node:fs');
import path = require('node:path');
import prumer = require('prumer');

const {createPrumer, createNodeHost, hostContract} = prumer;
const commandHost: prumer.PrumerHost = createNodeHost();
const character: 1 = hostContract.FileType.Character;

let input = new TextEncoder().encode('3\n4\n8\n16\n\n');
let output = '';
const host: prumer.PrumerHost = {
  fileType: (descriptor) => (descriptor === 0 ? hostContract.FileType.Other : character),
  read(unusedDescriptor, size) {
    const bytes = input.subarray(0, size);
    input = input.subarray(bytes.length);
    return bytes;
  },
  write(unusedDescriptor, bytes) {
    output += new TextDecoder('latin1').decode(bytes);
    return bytes.length;
  },
};
const wasmBinary: Buffer = fs.readFileSync(path.join(path.dirname(require.resolve('prumer')), 'prumer.wasm'));
createPrumer({prumerHost: host, wasmBinary})
  .then((instance: prumer.PrumerInstance) => instance.runProgram([]))
  .then((status) => {
    if (status !== 0 || !output.endsWith('Prumer je:   9.33\r\n') || typeof commandHost.read !== 'function') {
      throw new Error(`the worked example ended with status ${status}: ${output}`);
    }
  });
