// error TS2724: a name the package does not export.
import {createPrumr} from 'prumer';

createPrumr({prumerHost: {fileType: () => 2, read: () => 0, write: () => 0}});
