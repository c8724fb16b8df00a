// error TS2339: a file type the contract does not have.
import prumer = require('prumer');

export const console = prumer.hostContract.FileType.Console;
