// floor.c under Node.js: the same reads and writes, made as the Node.js
// command's host makes them (fs.readSync, fs.writeSync), and nothing else.
//   node bench/node_floor.js BYTES_TO_WRITE
'use strict';
const fs = require('fs');

const block = new Uint8Array(128);
while (fs.readSync(0, block, 0, block.length, null) > 0) {
  // Only the reads count.
}
block.fill(0x20);
for (let left = Number(process.argv[2] ?? 0); left > 0; left -= block.length) {
  fs.writeSync(1, block, 0, Math.min(left, block.length), null);
}
