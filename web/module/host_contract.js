// What prumer.wasm asks of its host, the object handed over as
// Module.prumerHost that does the program's input and output, and the numbers
// they speak: the Node.js command's host and the page's use these, and
// doc/development.md says what each call must answer. The C++ side's numbers
// are in src/platform/platform.h and src/platform/webassembly.cpp; a test
// holds the three, and the package's types, to the same numbers.

/**
 * The program's host.
 * @typedef {object} PrumerHost
 * @property {(descriptor: number) => number} fileType One of FileType's numbers.
 * @property {(descriptor: number, size: number) => (Uint8Array | number | Promise<Uint8Array | number>)} read
 *   At most `size` bytes (a Uint8Array), none at the end of the input; a
 *   promise of them when they are yet to come; or a failure, the negated
 *   system code.
 * @property {(descriptor: number, bytes: Uint8Array) => (number | Promise<number>)} write
 *   How many of the bytes it wrote, from the first (the program writes the
 *   rest again), or the negated system code; or a promise of that, when the
 *   host wants to wait. It may keep `bytes`.
 */

const prumerHostContract = Object.freeze({
  // The descriptors the program reads and writes.
  Descriptor: Object.freeze({StandardInput: 0, StandardOutput: 1, StandardError: 2}),
  FileType: Object.freeze({Unknown: 0, Character: 1, Other: 2}),
  // The system error codes the program reports by their numbers.
  ErrorInvalidFunction: 1,
  ErrorFileNotFound: 2,
  ErrorTooManyOpenFiles: 4,
  ErrorAccessDenied: 5,
  ErrorInvalidHandle: 6,
  ErrorDeviceFailure: 31,
  ErrorInvalidParameter: 87,
  ErrorBrokenPipe: 109,
  ErrorDiskFull: 112,
  ErrorFileTooLarge: 223,
  ErrorPipeClosing: 232,
  ErrorIoDevice: 1117,
});
