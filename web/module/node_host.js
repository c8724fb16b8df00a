// Under Node.js: `node prumer.js` is the program as a command, on the
// process's own standard input, output and error, with their bytes as they
// are. Loaded as a module instead (require), prumer.js runs nothing and gives
// createPrumer, the host contract and createNodeHost, the command's host.

// A host on the process's descriptors through `fs`, Node.js's file system
// module or one that stands in for it. Its reads and writes never wait on a
// promise: the program runs through without suspending.
const createNodeHost = (fs = require('fs')) => {
  const {FileType} = prumerHostContract;
  // The system error codes for Node.js's names of the system's errors; any
  // other is a device failure.
  const systemCodes = {
    ENOENT: prumerHostContract.ErrorFileNotFound,
    EMFILE: prumerHostContract.ErrorTooManyOpenFiles,
    ENFILE: prumerHostContract.ErrorTooManyOpenFiles,
    EACCES: prumerHostContract.ErrorAccessDenied,
    EPERM: prumerHostContract.ErrorAccessDenied,
    EROFS: prumerHostContract.ErrorAccessDenied,
    ENOSPC: prumerHostContract.ErrorDiskFull,
    EDQUOT: prumerHostContract.ErrorDiskFull,
    EPIPE: prumerHostContract.ErrorPipeClosing,
    EISDIR: prumerHostContract.ErrorInvalidFunction,
    EINVAL: prumerHostContract.ErrorInvalidParameter,
    EFBIG: prumerHostContract.ErrorFileTooLarge,
    EIO: prumerHostContract.ErrorIoDevice,
  };

  const systemCode = (error, descriptor) => {
    // An open descriptor refused for the direction asked is an access fault.
    if (error.code === 'EBADF') {
      try {
        fs.fstatSync(descriptor);
        return prumerHostContract.ErrorAccessDenied;
      } catch {
        return prumerHostContract.ErrorInvalidHandle;
      }
    }
    return systemCodes[error.code] ?? prumerHostContract.ErrorDeviceFailure;
  };

  // A descriptor in non-blocking mode, shared with a program that set it so,
  // has no data or no room yet: that is a wait, not a failure. Node.js cannot
  // wait for a descriptor without returning to its event loop, so it sleeps
  // briefly and asks again.
  const idle = new Int32Array(new SharedArrayBuffer(4));
  const retried = (operation, descriptor) => {
    for (;;) {
      try {
        return operation();
      } catch (error) {
        if (error.code === 'EAGAIN') {
          Atomics.wait(idle, 0, 0, 10);
        } else if (error.code !== 'EINTR') {
          return -systemCode(error, descriptor);
        }
      }
    }
  };

  let readBuffer = Buffer.alloc(0);
  return {
    fileType(descriptor) {
      try {
        return fs.fstatSync(descriptor).isCharacterDevice() ? FileType.Character : FileType.Other;
      } catch {
        return FileType.Unknown;
      }
    },
    // The bytes are copied into the program's memory before the next read
    // reuses the buffer.
    read(descriptor, size) {
      if (readBuffer.length < size) readBuffer = Buffer.alloc(size);
      const count = retried(() => fs.readSync(descriptor, readBuffer, 0, size, null), descriptor);
      return count < 0 ? count : readBuffer.subarray(0, count);
    },
    // One write, as the system makes it: a part taken is answered as such,
    // and the program writes the rest again, as it does on every system.
    write(descriptor, bytes) {
      return retried(() => fs.writeSync(descriptor, bytes, 0, bytes.length, null), descriptor);
    },
  };
};

if (typeof require === 'function' && typeof module === 'object') {
  module.exports = {createPrumer, createNodeHost, hostContract: prumerHostContract};
  if (require.main === module) {
    const fs = require('fs');
    // A program that cannot start, or that the engine stops, says so in one
    // line, as the program's own reports do, and fails.
    const stop = (what, error) => {
      fs.writeSync(2, `prumer: ${what}${String(error?.message ?? error).split('\n')[0]}\n`);
      process.exitCode = 1;
    };
    // Every byte has been written when the program ends, and nothing is left
    // to wait for: the process ends by itself, with the program's status.
    // (process.exit can hang in Node.js 24 while the engine compiles in the
    // background.) emscripten's own messages would only repeat the error reported.
    createPrumer({prumerHost: createNodeHost(fs), printErr: () => {}}).then(
        (prumer) => prumer.runProgram(process.argv.slice(2)).then((status) => {
          process.exitCode = status;
        }, (error) => stop('', error)),
        (error) => stop('cannot start: ', error));
  }
}
