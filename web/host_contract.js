// What prumer.wasm asks of its host, the object handed over as
// Module.prumerHost that does the program's input and output, and the numbers
// they speak: the Node.js command's host and the page's use these, and
// doc/development.md says what each call must answer.
//   fileType(descriptor): one of FileType's numbers.
//   read(descriptor, size): at most `size` bytes (a Uint8Array), none at the
//     end of the input; a promise of them when they are yet to come; or a
//     failure, the negated system code.
//   write(descriptor, bytes): how many of the bytes it wrote, or the negated
//     system code; or a promise of that, when the host wants to wait.
const prumerHostContract = Object.freeze({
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
