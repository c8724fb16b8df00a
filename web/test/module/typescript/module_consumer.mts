// The package imported as an ES module, through its types: the worked
// example run through a host of its own, the contract's numbers as literals,
// the module's bytes handed over as a Uint8Array of their own.
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {dirname, join} from 'node:path';
import {createPrumer, hostContract, type FileType, type PrumerHost, type SystemErrorCode} from 'prumer';

const other: 2 = hostContract.FileType.Other;
const invalidParameter: SystemErrorCode = hostContract.ErrorInvalidParameter;

let input = new TextEncoder().encode('3\n4\n8\n16\n\n');
let output = '';
const host: PrumerHost = {
  fileType: (descriptor): FileType => (descriptor <= 2 ? other : hostContract.FileType.Unknown),
  read(descriptor, size) {
    if (descriptor !== 0) return -invalidParameter;
    const bytes = input.subarray(0, size);
    input = input.subarray(bytes.length);
    return Promise.resolve(bytes);
  },
  write(descriptor, bytes) {
    output += new TextDecoder('latin1').decode(bytes);
    return bytes.length;
  },
};
const wasmBinary = new Uint8Array(readFileSync(join(dirname(createRequire(import.meta.url).resolve('prumer')), 'prumer.wasm')));
const prumer = await createPrumer({prumerHost: host, thisProgram: 'prumer', wasmBinary});
const status: number = await prumer.runProgram([]);
if (status !== 0 || !output.endsWith('Prumer je:   9.33\r\n')) {
  throw new Error(`the worked example ended with status ${status}: ${output}`);
}
