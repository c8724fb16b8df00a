// The program's imports, the JavaScript side of src/platform/webassembly.cpp,
// whose EM_JS functions each make one call here. Linked into prumer.js (and
// the unit tests' module) ahead of emscripten's own code, they run in its
// scope: Module, the HEAP views and Asyncify are its.
//
// The host's answers are checked before the program takes them: a read or
// write answered outside the contract (bytes beyond those asked for,
// something that is no Uint8Array, a count that is no whole number or more
// than was given, a throw or a rejection) fails with the system code
// `refusal`, as the system fails a call it was handed wrong arguments for.

// The host's answer to one read or write, as the import returns it: `settle`
// turns it into the count or the negated system code; a throw or a rejection
// is `refusal`. An answer given at once lets the program go on at once; only
// a promise suspends it. On the rewind that resumes the program the import
// runs again and the sleep returns the kept count: the host is asked once,
// in the sleep's callback.
const hostAnswer = (ask, settle, refusal) => Asyncify.handleSleep((wakeUp) => {
  let answer;
  try {
    answer = ask();
  } catch {
    wakeUp(-refusal);
    return;
  }
  if (answer instanceof Object && typeof answer.then === 'function') {
    answer.then((given) => wakeUp(settle(given)), () => wakeUp(-refusal));
  } else {
    wakeUp(settle(answer));
  }
});

// A failure's code as the host gives it: a negated system code.
const isFailureCode = (answer) => Number.isInteger(answer) && answer < 0 && answer > -0x80000000;

const prumerImports = {
  // The host's file type for the descriptor; 0, unknown, if it throws.
  fileType(descriptor) {
    try {
      return Module['prumerHost'].fileType(descriptor);
    } catch {
      return 0;
    }
  },

  // The count of bytes read into `buffer`, or the negated system code.
  read(descriptor, buffer, size, refusal) {
    return hostAnswer(() => Module['prumerHost'].read(descriptor, size), (answer) => {
      if (answer instanceof Uint8Array && answer.length <= size) {
        HEAPU8.set(answer, buffer);
        return answer.length;
      }
      return isFailureCode(answer) ? answer : -refusal;
    }, refusal);
  },

  // The count of bytes written, or the negated system code. The host is
  // given a copy, which it may keep.
  write(descriptor, data, size, refusal) {
    return hostAnswer(() => Module['prumerHost'].write(descriptor, HEAPU8.slice(data, data + size)),
        (answer) => (isFailureCode(answer) || (Number.isInteger(answer) && answer >= 0 && answer <= size) ?
          answer : -refusal), refusal);
  },

  // Where the code section's contents lie in the module file, written as two
  // 32-bit words at `code`: its start, from which debug information counts
  // code offsets, and its end. Both 0 when the host gave no module file.
  locateCodeSection(code) {
    const bytes = Module['wasmBinary'];
    HEAPU32[code >> 2] = 0;
    HEAPU32[(code >> 2) + 1] = 0;
    if (!bytes) return;
    let offset = 8;
    const readSize = () => {
      let value = 0;
      for (let shift = 0; offset < bytes.length; shift += 7) {
        const byte = bytes[offset++];
        value += (byte & 0x7F) * 2 ** shift;
        if (byte < 0x80) return value;
      }
      return Infinity;
    };
    while (offset < bytes.length) {
      const section = bytes[offset++];
      const size = readSize();
      if (section === 10 && offset + size <= bytes.length) {
        HEAPU32[code >> 2] = offset;
        HEAPU32[(code >> 2) + 1] = offset + size;
        return;
      }
      offset += size;
    }
  },

  // The offset in the module file of the first call (opcode 0x10) between
  // `start` and `end` that directly follows i32.const `mark` (opcode 0x41,
  // the mark in five bytes of signed LEB128, as a site mark always takes); 0
  // when there is none. The bytes are the module's own, so no engine's way of
  // naming a place in its code is needed.
  findMarkedCall(mark, start, end) {
    const bytes = Module['wasmBinary'];
    if (!bytes) return 0;
    const marked = [0x41];
    for (let shift = 0; shift < 28; shift += 7) marked.push(((mark >> shift) & 0x7F) | 0x80);
    marked.push(mark >> 28, 0x10);
    for (let at = bytes.indexOf(0x41, start); at >= 0 && at + marked.length <= end;
      at = bytes.indexOf(0x41, at + 1)) {
      if (marked.every((byte, i) => bytes[at + i] === byte)) return at + marked.length - 1;
    }
    return 0;
  },

  // The module's file name, the part of its path or address after the last
  // "/", as UTF-16 units into `name`; returns how many, at most `capacity`.
  // prumer.js learns it as emscripten locates the module (run_program.js).
  moduleFileName(name, capacity) {
    const path = Module['prumerModuleFile'] || 'prumer';
    const fileName = path.slice(path.lastIndexOf('/') + 1);
    const length = Math.min(fileName.length, capacity);
    for (let i = 0; i < length; ++i) HEAPU16[(name >> 1) + i] = fileName.charCodeAt(i);
    return length;
  },
};
