#!/usr/bin/env node
// prumer.js is a command too (`./prumer.js`, and the npm package's `prumer`):
// this line, first in it, has the system run it with Node.js.
