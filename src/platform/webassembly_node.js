// `node prumer.js`: the program as a command, on the process's own standard
// input, output and error, with their bytes as they are. Loaded as a module
// instead, prumer.js gives createPrumer and runs nothing.
if (typeof require === 'function' && typeof module === 'object' && require.main === module) {
  const fs = require('fs');
  const path = require('path');

  // The system error codes the console channel speaks, for Node.js's names
  // of the system's errors; any other is a device failure.
  const systemCodes = {
    ENOENT: 2, EMFILE: 4, ENFILE: 4, EACCES: 5, EPERM: 5, EROFS: 5, ENOSPC: 112, EDQUOT: 112,
    EPIPE: 232, EISDIR: 1, EINVAL: 87, EFBIG: 223, EIO: 1117,
  };
  const ErrorDeviceFailure = 31;
  const ErrorAccessDenied = 5;
  const ErrorInvalidHandle = 6;
  const ErrorDiskFull = 112;

  const systemCode = (error, descriptor) => {
    // An open descriptor refused for the direction asked is an access fault.
    if (error.code === 'EBADF') {
      try {
        fs.fstatSync(descriptor);
        return ErrorAccessDenied;
      } catch {
        return ErrorInvalidHandle;
      }
    }
    return systemCodes[error.code] ?? ErrorDeviceFailure;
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
  const host = {
    fileType(descriptor) {
      try {
        return fs.fstatSync(descriptor).isCharacterDevice() ? 1 : 2;
      } catch {
        return 0;
      }
    },
    // The bytes are copied into the program's memory before the next read
    // reuses the buffer.
    read(descriptor, size) {
      if (readBuffer.length < size) readBuffer = Buffer.alloc(size);
      const count = retried(() => fs.readSync(descriptor, readBuffer, 0, size, null), descriptor);
      return count < 0 ? count : readBuffer.subarray(0, count);
    },
    // Writes every byte; a stream that takes none without failing is full.
    write(descriptor, bytes) {
      let written = 0;
      while (written < bytes.length) {
        const count = retried(
            () => fs.writeSync(descriptor, bytes, written, bytes.length - written, null), descriptor);
        if (count < 0) return count;
        if (count === 0) return -ErrorDiskFull;
        written += count;
      }
      return written;
    },
  };

  // Every byte has been written when the program ends: the process may end at once.
  createPrumer({prumerHost: host, wasmBinary: fs.readFileSync(path.join(__dirname, 'prumer.wasm'))}).ready
      .then((prumer) => prumer.runProgram(process.argv.slice(2)))
      .then((status) => process.exit(status));
}
