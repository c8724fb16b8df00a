// A host for createPrumer that reads a given text and keeps what the program
// writes to each descriptor, for the tests that embed prumer.js.
'use strict';

const textHost = (input) => {
  let left = new TextEncoder().encode(input);
  const written = {1: [], 2: []};
  return {
    written: (descriptor) => Buffer.concat(written[descriptor]).toString('latin1'),
    fileType: () => 2,
    read(descriptor, size) {
      const bytes = left.subarray(0, size);
      left = left.subarray(bytes.length);
      return bytes;
    },
    write(descriptor, bytes) {
      written[descriptor].push(Buffer.from(bytes));
      return bytes.length;
    },
  };
};

module.exports = {textHost};
