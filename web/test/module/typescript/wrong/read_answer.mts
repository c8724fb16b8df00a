// error TS2322: a read answered with text, which the program refuses.
import type {PrumerHost} from 'prumer';

export const host: PrumerHost = {fileType: () => 2, read: () => '3\n', write: (descriptor, bytes) => bytes.length};
