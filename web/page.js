'use strict';
// The page runs prumer.wasm in a terminal that behaves as a console does:
// the program reads whole lines, typed and edited in the terminal, or a file
// the visitor opens, and what it writes appears as it writes it, and is read
// out to a screen reader. Each run is a fresh instance of the module, whose
// bytes come in a script of their own, prumer-module.js.
(() => {
  // Marks of the page's start, for whoever measures where its time goes.
  performance.mark('prumer: scripts run');
  const {FileType, ErrorAccessDenied, ErrorInvalidHandle} = prumerHostContract;
  const StandardOutput = 1;
  const StandardError = 2;
  const ConsoleColumns = 80;
  const ConsoleRows = 24;
  // A screen too short for a console's rows shows fewer: as many as fit
  // under the page's heading, if that is a useful few, or else as many as
  // fit on the screen, the heading scrolled away, but never fewer than these.
  const UsefulRows = 10;
  const FewestRows = 3;
  // How long a run goes on before it gives the page back its turn.
  const RunSliceMs = 12;
  // Lines of the program's output kept for a screen reader to go back over,
  // and how much of one statement's output is read out: a listing of many
  // thousands of numbers is no use to hear, and is there on the screen.
  const AnnouncementsKept = 200;
  const AnnouncedCharacters = 4000;
  // The terminal takes a turn's output in blocks of at most this many bytes,
  // so that a long listing neither waits whole nor goes in 128-byte drops.
  const BlockSize = 65536;
  const FeedAhead = 4 * BlockSize;
  const ReportColour = new TextEncoder().encode('\x1B[91m');
  const NormalColour = new TextEncoder().encode('\x1B[39m');

  // The module's bytes, decoded once and kept for every run.
  let moduleBytes = null;
  const loadModule = () => {
    if (typeof prumerModuleBase64 !== 'string') throw new Error('prumer-module.js was not loaded');
    moduleBytes ??= Uint8Array.from(atob(prumerModuleBase64), (character) => character.charCodeAt(0));
    return moduleBytes;
  };

  const element = (id) => document.getElementById(id);
  const status = element('status');
  const message = element('message');
  const announcements = element('announcements');
  const buttons = {
    endInput: element('end-input'),
    runAgain: element('run-again'),
    openFile: element('open-file'),
    saveOutput: element('save-output'),
  };
  const inputFile = element('input-file');

  const terminal = new Terminal({
    cols: ConsoleColumns,
    rows: ConsoleRows,
    fontFamily: 'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace',
    fontSize: 15,
    scrollback: 10000,
    // The report's red stays readable on the dark background (above 4.5:1).
    theme: {background: '#1d1f21', foreground: '#e6e6e6', cursor: '#e6e6e6', brightRed: '#ff7b7b'},
  });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);
  terminal.open(element('terminal'));
  performance.mark('prumer: terminal open');
  // Tab is no key of the dialogue's: it moves the focus, into the page's
  // controls and out of the terminal.
  terminal.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  // The screen as the terminal holds it, for whoever reads it through the
  // terminal's own interface.
  window.prumerTerminal = terminal;

  // The terminal is as wide as its box lets it be, up to a console's 80
  // columns: a narrow screen wraps long lines as a narrow console does. It
  // has as many of a console's 24 rows as the visible height holds together
  // with the controls under it, so that on a phone, held either way and with
  // its on-screen keyboard open, the line being typed and the buttons are
  // both in sight.
  const terminalBox = element('terminal');
  const controls = document.querySelector('.controls');
  // Room kept between the screen's edges and the terminal's outline.
  const Gap = 8;
  const visibleArea = () => {
    const viewport = window.visualViewport;
    const top = viewport ? viewport.offsetTop : 0;
    return {top, bottom: top + (viewport ? viewport.height : window.innerHeight)};
  };
  const followBox = () => {
    const proposed = fit.proposeDimensions();
    if (!proposed || Number.isNaN(proposed.cols)) return;
    const cols = Math.min(ConsoleColumns, proposed.cols);
    const screenHeight = terminalBox.querySelector('.xterm-screen').getBoundingClientRect().height;
    const cellHeight = screenHeight / terminal.rows;
    const boxTop = terminalBox.getBoundingClientRect().top;
    const around = controls.getBoundingClientRect().bottom - boxTop - screenHeight;
    const {top, bottom} = visibleArea();
    const underHeading = Math.floor((bottom - top - (boxTop + window.scrollY) - around - Gap) / cellHeight);
    const onScreen = Math.floor((bottom - top - around - 2 * Gap) / cellHeight);
    const fitting = underHeading >= UsefulRows ? underHeading : Math.max(FewestRows, onScreen);
    const rows = Number.isFinite(fitting) ? Math.min(ConsoleRows, fitting) : ConsoleRows;
    if (cols !== terminal.cols || rows !== terminal.rows) terminal.resize(cols, rows);
  };
  // Scrolls the page, if need be, so that the terminal and the controls are
  // in sight, the terminal's top first where both cannot be.
  const keepInView = () => {
    const {top, bottom} = visibleArea();
    const boxTop = terminalBox.getBoundingClientRect().top - top - Gap;
    const overflow = controls.getBoundingClientRect().bottom + Gap - bottom;
    if (boxTop < 0) window.scrollBy(0, boxTop);
    else if (overflow > 0) window.scrollBy(0, Math.min(boxTop, overflow));
  };
  const followScreen = () => {
    followBox();
    if (terminalBox.contains(document.activeElement) || controls.contains(document.activeElement)) keepInView();
  };
  const boxWatch = new ResizeObserver(followScreen);
  boxWatch.observe(terminalBox);
  boxWatch.observe(controls);
  window.visualViewport?.addEventListener('resize', followScreen);
  window.addEventListener('resize', followScreen);
  followBox();

  // What the terminal is given, in order, with no more than FeedAhead
  // characters or bytes at a time waiting in the terminal: it drops what is
  // written past a limit of its own, and a long listing is written far faster
  // than the terminal takes it in. `done` runs once the terminal has taken
  // that piece in; `discard` drops what it has not been given yet.
  class TerminalFeed {
    #queue = [];
    #ahead = 0;

    write(data, done) {
      this.#queue.push({data, done});
      this.#feed();
    }

    discard() {
      this.#queue = [];
    }

    #feed() {
      while (this.#queue.length > 0 && this.#ahead < FeedAhead) {
        const {data, done} = this.#queue.shift();
        this.#ahead += data.length;
        terminal.write(data, () => {
          this.#ahead -= data.length;
          done?.();
          this.#feed();
        });
      }
    }
  }
  const feed = new TerminalFeed();

  // Bytes copied into blocks, each handed to `take` once it is full or
  // once `flush` asks: many small writes become a few large ones, with no
  // buffer of its own for each.
  class ByteBlocks {
    #take;
    #block = new Uint8Array(BlockSize);
    #used = 0;

    constructor(take) {
      this.#take = take;
    }

    append(bytes) {
      for (let offset = 0; offset < bytes.length;) {
        const count = Math.min(bytes.length - offset, BlockSize - this.#used);
        this.#block.set(count === bytes.length ? bytes : bytes.subarray(offset, offset + count), this.#used);
        this.#used += count;
        offset += count;
        if (this.#used === BlockSize) this.flush();
      }
    }

    flush() {
      if (this.#used === 0) return;
      this.#take(this.#block.subarray(0, this.#used));
      this.#block = new Uint8Array(BlockSize);
      this.#used = 0;
    }
  }

  // What one turn of the program writes, gathered and handed on as the turn
  // ends (or a block at a time): to the terminal, the report in red, and to
  // a screen reader as one announcement, in order.
  const screenWriter = () => {
    const decoders = new Map();
    const shown = new ByteBlocks((block) => feed.write(block));
    let spoken = '';
    let unspoken = false;
    let turnEnds = false;
    const endTurn = () => {
      turnEnds = false;
      shown.flush();
      const text = spoken.replace(/\r\n/g, '\n').trim();
      if (text !== '') {
        const entry = document.createElement('p');
        entry.textContent = unspoken ? `${text} and more, on the screen` : text;
        announcements.append(entry);
        while (announcements.childElementCount > AnnouncementsKept) announcements.firstElementChild.remove();
      }
      spoken = '';
      unspoken = false;
    };
    return {
      write(stream, bytes) {
        if (!turnEnds) {
          turnEnds = true;
          queueMicrotask(endTurn);
        }
        if (stream === StandardError) shown.append(ReportColour);
        shown.append(bytes);
        if (stream === StandardError) shown.append(NormalColour);
        if (spoken.length >= AnnouncedCharacters) {
          unspoken = true;
          return;
        }
        if (!decoders.has(stream)) decoders.set(stream, new TextDecoder());
        spoken += decoders.get(stream).decode(bytes, {stream: true});
      },
      endTurn,
    };
  };

  // A run gives the page back its turn once it has gone on for RunSliceMs
  // without a pause, at its next read or write, so that the page keeps
  // drawing and answering while a large file is read or a long listing
  // written: the answer comes as a promise, in a task of its own. A run's
  // time starts again when it has waited for a line.
  class Pacer {
    #sliceStart = performance.now();

    pace(answer) {
      if (performance.now() - this.#sliceStart < RunSliceMs) return answer;
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          this.restart();
          resolve(answer);
        };
        channel.port2.postMessage(null);
      });
    }

    restart() {
      this.#sliceStart = performance.now();
    }
  }

  // Standard input from a file's bytes, as a run of `prumer < file` reads it.
  const fileReader = (bytes) => {
    let offset = 0;
    return (size) => {
      const chunk = bytes.subarray(offset, offset + size);
      offset += chunk.length;
      return chunk;
    };
  };

  // The program's standard handles: its input the terminal, a console, or a
  // file; its output and its failure report, shown in red, the terminal. A
  // run that was ended has its reads wait for ever and its writes go nowhere.
  const hostFor = (run) => ({
    fileType(descriptor) {
      if (descriptor === 0) return run.lines ? FileType.Character : FileType.Other;
      return descriptor === StandardOutput || descriptor === StandardError ? FileType.Character : FileType.Unknown;
    },
    read(descriptor, size) {
      if (descriptor === 0) return run.ended ? new Promise(() => {}) : run.read(size);
      return descriptor === StandardOutput || descriptor === StandardError ? -ErrorAccessDenied : -ErrorInvalidHandle;
    },
    write(descriptor, bytes) {
      if (descriptor !== StandardOutput && descriptor !== StandardError) {
        return descriptor === 0 ? -ErrorAccessDenied : -ErrorInvalidHandle;
      }
      if (run.ended) return bytes.length;
      if (descriptor === StandardOutput) {
        run.output.append(bytes);
        buttons.saveOutput.disabled = false;
      } else {
        run.report.write(bytes);
      }
      run.screen.write(descriptor, bytes);
      return run.pacer.pace(bytes.length);
    },
  });

  // The program's output is busy while the program runs, and no longer once
  // it waits for a line to be typed or has ended: a screen reader may hold
  // back what a turn says until the turn is over.
  const setBusy = (busy) => announcements.setAttribute('aria-busy', String(busy));
  const awaitingLine = (answer, pacer) => {
    if (!(answer instanceof Promise)) return answer;
    setBusy(false);
    return answer.then((bytes) => {
      setBusy(true);
      pacer.restart();
      return bytes;
    });
  };

  const showStatus = (text, failed) => {
    status.textContent = text;
    status.classList.toggle('failed', failed);
  };
  // The start of the failure report, enough to tell its message.
  const reportStart = () => {
    const decoder = new TextDecoder();
    let text = '';
    return {
      write(bytes) {
        if (text.length < 1000) text += decoder.decode(bytes, {stream: true});
      },
      get text() {
        return text;
      },
    };
  };
  // How a run ended, in plain words, and what to do next.
  const endingText = (exitStatus, report) => {
    let what = 'The run failed: its report is shown in red.';
    if (exitStatus === 0) what = 'Done: the list and its mean are above.';
    else if (report.includes('Invalid numeric input')) what = 'The input was not a whole number in range.';
    else if (report.includes('Out of memory')) what = 'The numbers did not fit in memory.';
    return `${what} Run again starts over. (exit status ${exitStatus})`;
  };

  // Keys reach the run that reads them from the terminal, none a finished one.
  let currentRun = null;
  const activeConsole = () => (currentRun?.ended ? null : currentRun?.lines);
  terminal.onData((data) => activeConsole()?.type(data));

  // Runs the program afresh, on the terminal or on a file (its name and
  // bytes), ending the run before it.
  const run = async (inputFile) => {
    if (currentRun) currentRun.ended = true;
    const inputBytes = inputFile?.bytes;
    const lines = inputBytes ? null : new LineDiscipline((text) => feed.write(text));
    const outputBlocks = [];
    const pacer = new Pacer();
    const readFile = inputBytes && fileReader(inputBytes);
    const thisRun = {
      lines,
      read: lines ? (size) => awaitingLine(lines.read(size), pacer) : (size) => pacer.pace(readFile(size)),
      pacer,
      output: new ByteBlocks((block) => outputBlocks.push(block)),
      outputBlocks,
      screen: screenWriter(),
      report: reportStart(),
      ended: false,
    };
    currentRun = thisRun;
    // What the former run wrote and the terminal has not been given yet is
    // dropped; the reset comes after what it has. A reset leaves the cursor
    // hidden, as the former run's end left it. Backspace goes back over a
    // line that the typed text wrapped from.
    feed.discard();
    feed.write('\x1Bc\x1B[?25h\x1B[?45h');
    terminal.focus();
    announcements.replaceChildren();
    setBusy(true);
    showStatus(lines ? 'Running: type in the terminal, Enter after each number.' : `Running on ${inputFile.name}.`,
        false);
    buttons.endInput.disabled = !lines;
    buttons.runAgain.disabled = false;
    buttons.openFile.disabled = false;
    buttons.saveOutput.disabled = true;
    followBox();
    keepInView();
    let outcome;
    try {
      const wasmBinary = loadModule();
      performance.mark('prumer: module read');
      const prumer = await createPrumer({prumerHost: hostFor(thisRun), wasmBinary}).ready;
      performance.mark('prumer: module instantiated');
      const exitStatus = await prumer.runProgram([]);
      outcome = {text: endingText(exitStatus, thisRun.report.text), failed: exitStatus !== 0};
    } catch (error) {
      outcome = {text: `prumer could not start: ${error?.message ?? error}. Reloading the page tries again.`,
        failed: true};
    }
    if (thisRun.ended) return;
    thisRun.screen.endTurn();
    thisRun.ended = true;
    setBusy(false);
    // End input has nothing more to end: the focus it had goes on to Run
    // again, not to the page's body.
    const focusLost = document.activeElement === buttons.endInput || document.activeElement === document.body;
    buttons.endInput.disabled = true;
    if (focusLost) buttons.runAgain.focus();
    // The status follows all that the program wrote, once the terminal has
    // taken it in; the cursor goes, as nothing reads any more.
    feed.write('\x1B[?25l', () => {
      if (currentRun === thisRun) showStatus(outcome.text, outcome.failed);
    });
  };

  buttons.runAgain.addEventListener('click', () => {
    message.textContent = '';
    run(null);
  });
  buttons.endInput.addEventListener('click', () => activeConsole()?.endInput());
  buttons.openFile.addEventListener('click', () => inputFile.click());
  // The file is read whole before anything runs: one that cannot be read
  // leaves the run that was there as it was.
  inputFile.addEventListener('change', async () => {
    const [file] = inputFile.files;
    inputFile.value = '';
    if (!file) return;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      const reason = String(error?.message ?? error).replace(/[\s.]+$/, '');
      message.textContent = `Could not read ${file.name}: ${reason}. Nothing was run.`;
      return;
    }
    message.textContent = '';
    run({name: file.name, bytes});
  });
  // What the program wrote to its standard output, as `prumer > file` holds
  // it. The download's address lasts until the next one: a browser may fetch
  // it after the click has returned.
  let savedOutput = null;
  buttons.saveOutput.addEventListener('click', () => {
    if (savedOutput) URL.revokeObjectURL(savedOutput);
    currentRun.output.flush();
    savedOutput = URL.createObjectURL(new Blob(currentRun.outputBlocks, {type: 'text/plain'}));
    const link = document.createElement('a');
    link.href = savedOutput;
    link.download = 'prumer-output.txt';
    link.click();
  });

  run(null);
})();
