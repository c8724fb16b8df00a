'use strict';
// How the page runs prumer, apart from the page's elements: a run's host,
// its input (the terminal's lines or a file's bytes), where its output goes
// (the terminal, in blocks and never too far ahead of it; a screen reader, a
// turn at a time; standard output kept for saving), and its pace, which
// gives the page back its turn while a long run goes on. A later run ends
// the one before it: an ended run's reads and writes never settle, so it
// stays suspended and writes nowhere.
//
// A script of the page; under Node.js, a module that exports its parts.

const PageRun = (() => {
  // The terminal takes output in blocks of at most this many bytes, so that
  // a long listing neither waits whole nor goes in 128-byte drops, and never
  // has more than FeedAhead waiting in it: it drops what is written past a
  // limit of its own.
  const BlockSize = 65536;
  const FeedAhead = 4 * BlockSize;
  // How long a run goes on before it gives the page back its turn.
  const RunSliceMs = 12;
  // How much of one turn's output is read out: a listing of many thousands
  // of numbers is no use to hear, and is there on the screen.
  const AnnouncedCharacters = 4000;
  const ReportColour = new TextEncoder().encode('\x1B[91m');
  const NormalColour = new TextEncoder().encode('\x1B[39m');
  const never = () => new Promise(() => {});

  // What the terminal is given, in order, with no more than FeedAhead
  // characters or bytes at a time waiting in it. `done` runs once the
  // terminal has taken that piece in; `discard` drops what it has not been
  // given yet.
  class TerminalFeed {
    #terminal;
    #queue = [];
    #ahead = 0;

    constructor(terminal) {
      this.#terminal = terminal;
    }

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
        this.#terminal.write(data, () => {
          this.#ahead -= data.length;
          done?.();
          this.#feed();
        });
      }
    }
  }

  // Bytes copied into blocks, each handed to `take` once it is full or once
  // `flush` asks: many small writes become a few large ones, with no buffer
  // of its own for each.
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

  // What one turn of the program writes (all it writes until it waits or
  // ends), handed on as the turn ends, or a block at a time: to the terminal,
  // the report (what is written to `reportStream`) in red, and to `announce`
  // as one text, its first AnnouncedCharacters at most. The text goes in
  // pieces, each marked `english` or not: the dialogue speaks Czech, the
  // failure report and the page's own words English.
  const screenWriter = (feed, announce, reportStream) => {
    const decoders = new Map();
    const shown = new ByteBlocks((block) => feed.write(block));
    let pieces = [];
    let spokenLength = 0;
    let turnEnds = false;
    const endTurn = () => {
      turnEnds = false;
      shown.flush();
      const spoken = [];
      let left = AnnouncedCharacters;
      for (const {english, text} of pieces) {
        spoken.push({english, text: text.slice(0, left).replace(/\r\n/g, '\n')});
        left -= Math.min(left, text.length);
      }
      if (spoken.length > 0) {
        spoken[0].text = spoken[0].text.trimStart();
        spoken[spoken.length - 1].text = spoken[spoken.length - 1].text.trimEnd();
      }
      const said = spoken.filter(({text}) => text !== '');
      if (said.length > 0) {
        if (spokenLength > AnnouncedCharacters) said.push({english: true, text: ' and more, on the screen'});
        announce(said);
      }
      pieces = [];
      spokenLength = 0;
    };
    return {
      write(stream, bytes) {
        if (!turnEnds) {
          turnEnds = true;
          queueMicrotask(endTurn);
        }
        if (stream === reportStream) shown.append(ReportColour);
        shown.append(bytes);
        if (stream === reportStream) shown.append(NormalColour);
        if (spokenLength > AnnouncedCharacters) return;
        if (!decoders.has(stream)) decoders.set(stream, new TextDecoder());
        const text = decoders.get(stream).decode(bytes, {stream: true});
        const english = stream === reportStream;
        if (pieces.at(-1)?.english === english) pieces.at(-1).text += text;
        else pieces.push({english, text});
        spokenLength += text.length;
      },
      endTurn,
    };
  };

  // The page's turn, given back by a message to itself, which comes after
  // the input and drawing waiting for it.
  const giveTurn = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });

  // A run gives the page back its turn once it has gone on for RunSliceMs
  // without a pause, at its next read or write, so that the page keeps
  // drawing and answering while a large file is read or a long listing
  // written: the answer then comes as a promise. A run's time starts again
  // when it has waited for a line.
  class Pacer {
    #now;
    #giveTurn;
    #sliceStart;

    constructor(now = () => performance.now(), turn = giveTurn) {
      this.#now = now;
      this.#giveTurn = turn;
      this.#sliceStart = now();
    }

    pace(answer) {
      if (this.#now() - this.#sliceStart < RunSliceMs) return answer;
      return this.#giveTurn().then(() => {
        this.restart();
        return answer;
      });
    }

    restart() {
      this.#sliceStart = this.#now();
    }
  }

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

  // Standard input from a file's bytes, as a run of `prumer < file` reads it.
  const fileReader = (bytes) => {
    let offset = 0;
    return (size) => {
      const chunk = bytes.subarray(offset, offset + size);
      offset += chunk.length;
      return chunk;
    };
  };

  // One run: its input the terminal's `lines` (a console) or a file's
  // `bytes`; its output and report to `feed` and `announce`; `waiting` told
  // when it waits for a line and when it goes on, `outputStarted` when it
  // first writes to its standard output. `contract` is the numbers the
  // program's host speaks.
  class Run {
    #ended = false;
    lines;
    #screen;
    #report = reportStart();
    #output;
    #outputBlocks = [];
    #outputStarted;
    #pacer;
    #read;
    #contract;

    constructor({lines = null, bytes = null, feed, announce, waiting = () => {}, outputStarted = () => {}, contract,
      pacer = new Pacer()}) {
      this.lines = lines;
      this.#outputStarted = outputStarted;
      this.#contract = contract;
      this.#pacer = pacer;
      this.#screen = screenWriter(feed, announce, contract.Descriptor.StandardError);
      this.#output = new ByteBlocks((block) => this.#outputBlocks.push(block));
      if (lines) {
        this.#read = (size) => {
          const answer = lines.read(size);
          if (!(answer instanceof Promise)) return answer;
          waiting(true);
          return answer.then((bytes) => {
            waiting(false);
            pacer.restart();
            return bytes;
          });
        };
      } else {
        const readFile = fileReader(bytes);
        this.#read = (size) => pacer.pace(readFile(size));
      }
    }

    // The program's standard handles: its input a console or a file, its
    // output and its failure report the terminal, a console.
    get host() {
      const {FileType, ErrorAccessDenied, ErrorInvalidHandle} = this.#contract;
      const {StandardInput, StandardOutput, StandardError} = this.#contract.Descriptor;
      const writable = (descriptor) => descriptor === StandardOutput || descriptor === StandardError;
      return {
        fileType: (descriptor) => {
          if (descriptor === StandardInput) return this.lines ? FileType.Character : FileType.Other;
          return writable(descriptor) ? FileType.Character : FileType.Unknown;
        },
        read: (descriptor, size) => {
          if (descriptor !== StandardInput) return writable(descriptor) ? -ErrorAccessDenied : -ErrorInvalidHandle;
          return this.#ended ? never() : this.#read(size);
        },
        write: (descriptor, bytes) => {
          if (!writable(descriptor)) return descriptor === StandardInput ? -ErrorAccessDenied : -ErrorInvalidHandle;
          if (this.#ended) return never();
          if (descriptor === StandardOutput) {
            this.#output.append(bytes);
            this.#outputStarted?.();
            this.#outputStarted = null;
          } else {
            this.#report.write(bytes);
          }
          this.#screen.write(descriptor, bytes);
          return this.#pacer.pace(bytes.length);
        },
      };
    }

    // What the run wrote to its standard output so far, as `prumer > file`
    // holds it.
    output() {
      this.#output.flush();
      return [...this.#outputBlocks];
    }

    // Ends the run where it stands: what it asks of its host from now on
    // never settles.
    end() {
      this.#ended = true;
    }

    get ended() {
      return this.#ended;
    }

    // Runs the program to its end with `instantiate(host)`, which gives a
    // promise of an instance. Resolves with the outcome, its exit status,
    // whether it failed and plain words for it, or with null when a later run
    // ended this one first.
    async execute(instantiate) {
      let outcome;
      try {
        const prumer = await instantiate(this.host);
        const exitStatus = await prumer.runProgram([]);
        outcome = {exitStatus, failed: exitStatus !== 0, text: endingText(exitStatus, this.#report.text)};
      } catch (error) {
        outcome = {failed: true, text: `prumer could not start: ${error?.message ?? error}. Reloading the page tries again.`};
      }
      if (this.#ended) return null;
      this.#screen.endTurn();
      this.#ended = true;
      return outcome;
    }
  }

  // The page's runs, one at a time: starting one ends the one before.
  class Runs {
    #current = null;

    start(options) {
      this.#current?.end();
      this.#current = new Run(options);
      return this.#current;
    }

    get current() {
      return this.#current;
    }

    // Hands `run`'s outcome to `show` once the terminal has taken in all
    // that the run wrote, the cursor hidden after it, as nothing reads any
    // more; never if a later run has started meanwhile, whose status it
    // would replace.
    showEnding(run, outcome, feed, show) {
      feed.write('\x1B[?25l', () => {
        if (this.#current === run) show(outcome);
      });
    }

    // The terminal's lines of the run going on, for its keys; none once it
    // has ended.
    get activeConsole() {
      return this.#current?.ended ? null : this.#current?.lines ?? null;
    }
  }

  return {TerminalFeed, ByteBlocks, Pacer, Run, Runs, endingText, BlockSize, FeedAhead, AnnouncedCharacters};
})();

if (typeof module === 'object') module.exports = PageRun;
