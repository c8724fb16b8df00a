// createPrumer(options): a promise of an instance of the program, ready to
// run, however emscripten compiles the module (at once or in the
// background). `options` are the module's: `prumerHost` (required), and as
// an embedding needs them `wasmBinary`, `locateFile`, `thisProgram`,
// `printErr`. The instance always holds the module file's bytes as
// Module.wasmBinary, since a failure report finds its place in them: given
// none, it reads prumer.wasm beside prumer.js under Node.js, or fetches it
// there in a browser (through `locateFile` when given, as emscripten would).
// createPrumerModule is emscripten's own factory, which this wraps.

// The folder prumer.js was loaded from, known only while it first runs; the
// page's own folder where prumer.js is inline in it.
const prumerScriptFolder = typeof document === 'object' ?
  new URL('.', document.currentScript?.src || document.baseURI).href :
  `${__dirname}/`;

const prumerModuleBytes = async (locateFile) => {
  const place = locateFile ? locateFile('prumer.wasm', prumerScriptFolder) : `${prumerScriptFolder}prumer.wasm`;
  if (typeof document !== 'object') return require('fs').readFileSync(place);
  const response = await fetch(place, {credentials: 'same-origin'});
  if (!response.ok) throw new Error(`prumer.wasm could not be fetched from ${place} (HTTP ${response.status})`);
  return response.arrayBuffer();
};

const createPrumer = async (options) => {
  if (typeof options?.prumerHost !== 'object' || options.prumerHost === null) {
    throw new TypeError('createPrumer: options.prumerHost, the host that does the program\'s input and output, is missing');
  }
  const given = options.wasmBinary ?? await prumerModuleBytes(options.locateFile);
  // A view of exactly the module's bytes, searchable as the failure report searches them.
  const wasmBinary = ArrayBuffer.isView(given) ?
    new Uint8Array(given.buffer, given.byteOffset, given.byteLength) :
    new Uint8Array(given);
  // emscripten's factory gives the promise itself when the module compiles in
  // the background, and the module, whose `ready` is the promise, when it
  // compiles at once.
  const made = createPrumerModule({...options, wasmBinary});
  return made instanceof Promise ? made : made.ready;
};
