// Module.runProgram(args): runs the program once, to its end, and resolves
// with its exit status, whether main returns it or the program exits with it.
// The program waits for its host's reads, so main can return long after it
// was called: the status comes through a promise. An instance runs once.
Module['runProgram'] = (args) => new Promise((resolve, reject) => {
  // An exit ends the program where it stands: the thrown status unwinds it.
  quit_ = (status, toThrow) => {
    resolve(status);
    throw toThrow;
  };
  const words = [thisProgram].concat(args);
  const argv = stackAlloc((words.length + 1) * 4);
  words.forEach((word, i) => {
    HEAP32[(argv >> 2) + i] = allocateUTF8OnStack(word);
  });
  HEAP32[(argv >> 2) + words.length] = 0;
  try {
    Promise.resolve(ccall('main', 'number', ['number', 'number'], [words.length, argv], {async: true}))
        .then(resolve, reject);
  } catch (error) {
    if (!(error instanceof ExitStatus)) reject(error);
  }
});
