// Module.runProgram(args): runs the program once, to its end, and resolves
// with its exit status, whether main returns it or the program exits with it.
// The program waits for its host's reads, so main can return long after it
// was called: the status comes through a promise. An instance runs once.
// Only the module's documented interface is used: the quit and locateFile
// options, and the runtime methods the link exports.
let endProgram = null;
// An exit ends the program where it stands: the thrown value unwinds it.
Module['quit'] = (status, toThrow) => {
  endProgram(status, toThrow);
  throw toThrow;
};

// The module file's name, for the failure report: the path emscripten asks
// the embedding to locate, as the embedding's own locateFile would.
const locateGiven = Module['locateFile'];
Module['locateFile'] = (path, prefix) => {
  if (path.endsWith('.wasm')) Module['prumerModuleFile'] = path;
  return locateGiven ? locateGiven(path, prefix) : prefix + path;
};

let programRan = false;
Module['runProgram'] = (args) => new Promise((resolve, reject) => {
  // The program's memory and streams are as its last run left them.
  if (programRan) throw new Error('runProgram: this instance has run the program already; createPrumer makes another');
  programRan = true;
  let exitThrow;
  endProgram = (status, toThrow) => {
    exitThrow = toThrow;
    resolve(status);
  };
  const words = [Module['thisProgram'] ?? 'prumer'].concat(args);
  const argv = Module['_malloc']((words.length + 1) * 4);
  words.forEach((word, i) => {
    const size = Module['lengthBytesUTF8'](word) + 1;
    const text = Module['_malloc'](size);
    Module['stringToUTF8'](word, text, size);
    Module['setValue'](argv + i * 4, text, 'i32');
  });
  Module['setValue'](argv + words.length * 4, 0, 'i32');
  try {
    Promise.resolve(Module['ccall']('main', 'number', ['number', 'number'], [words.length, argv], {async: true}))
        .then(resolve, (error) => {
          if (error !== exitThrow) reject(error);
        });
  } catch (error) {
    if (error !== exitThrow) reject(error);
  }
});
