// error TS2322: a file type outside the contract's.
import type {PrumerHost} from 'prumer';

export const host: PrumerHost = {fileType: () => 3, read: () => 0, write: () => 0};
