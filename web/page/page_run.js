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
  const TailCharacters = 200;
  const ReportColour = new TextEncoder().encode('\x1B[91m');
  const NormalColour = new TextEncoder().encode('\x1B[39m');
  const never = () => new Promise(() => {});
  // Where the terminal feed is in an escape sequence: after ESC, or within
  // a control sequence, ESC [ up to its final byte.
  const Escape = {None: 0, Started: 1, Sequence: 2};
  const Space = 0x20;
  const isWordByte = (byte) => byte > Space && byte !== 0x7F;
  const isContinuationByte = (byte) => byte >= 0x80 && byte <= 0xBF;
  const concatenated = (parts) => {
    const whole = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  };
  // Ctrl+Z, a console's end of input, as the line discipline hands it on.
  const EndMark = 0x1A;
  const ByteOrderMark = [0xEF, 0xBB, 0xBF];

  // What the terminal is given, in order, with no more than FeedAhead
  // characters or bytes at a time waiting in it. `done` runs once the
  // terminal has taken that piece in; `discard` drops what it has not been
  // given yet. Where `wholeWords()` says so, a word of the program's output
  // (its bytes, not the strings the page writes) that would not fit in
  // what is left of the terminal's row starts the next row instead, spaces
  // filling the row: a number of a listing is never split across two rows.
  // That is the view's own wrapping; what the program wrote is unchanged.
  // The feed follows the cursor's column through all it is given, and keeps
  // back a word that the last write may have cut, until the next write or
  // `release`.
  class TerminalFeed {
    #terminal;
    #wholeWords;
    #queue = [];
    #ahead = 0;
    #column = 0;
    #escape = Escape.None;
    #held = new Uint8Array(0);

    constructor(terminal, {wholeWords = () => false} = {}) {
      this.#terminal = terminal;
      this.#wholeWords = wholeWords;
    }

    write(data, done) {
      if (typeof data === 'string') {
        this.release();
        for (const character of data) this.#follow(character.charCodeAt(0));
        this.#push(data, done);
        return;
      }
      const bytes = this.#held.length === 0 ? data : concatenated([this.#held, data]);
      this.#held = new Uint8Array(0);
      this.#push(this.#fitted(bytes, false), done);
    }

    // Gives the terminal the word kept back from the last write.
    release() {
      if (this.#held.length === 0) return;
      const held = this.#held;
      this.#held = new Uint8Array(0);
      this.#push(this.#fitted(held, true));
    }

    discard() {
      this.#queue = [];
      this.#held = new Uint8Array(0);
    }

    #push(data, done) {
      if (data.length === 0 && !done) return;
      this.#queue.push({data, done});
      this.#feed();
    }

    // The bytes with the spaces that start a word on a new row, all but a
    // word at their end unless `final`.
    #fitted(bytes, final) {
      const columns = this.#terminal.cols;
      const fitting = Number.isInteger(columns) && this.#wholeWords();
      const parts = [];
      let from = 0;
      for (let i = 0; i < bytes.length;) {
        if (this.#escape !== Escape.None || !isWordByte(bytes[i])) {
          this.#follow(bytes[i++], columns);
          continue;
        }
        let end = i;
        let width = 0;
        for (; end < bytes.length && isWordByte(bytes[end]); ++end) if (!isContinuationByte(bytes[end])) ++width;
        if (end === bytes.length && !final) {
          this.#held = bytes.slice(i);
          bytes = bytes.subarray(0, i);
          break;
        }
        // A word that would fill its row, the space after it starting the
        // next, goes on the next row too.
        const spaced = width + (bytes[end] === Space ? 1 : 0);
        if (fitting && this.#column > 0 && this.#column < columns && this.#column + spaced > columns &&
            spaced <= columns) {
          parts.push(bytes.subarray(from, i), new Uint8Array(columns - this.#column).fill(Space));
          from = i;
          this.#column = columns;
        }
        for (; i < end; ++i) this.#follow(bytes[i], columns);
      }
      if (parts.length === 0) return bytes;
      parts.push(bytes.subarray(from));
      return concatenated(parts);
    }

    // The cursor's column after the terminal is given this byte or
    // character: escape sequences move nothing, CR goes to the row's start,
    // Backspace back one, a UTF-8 continuation byte adds nothing, and a
    // printable character past the last column goes on the next row.
    #follow(code, columns = this.#terminal.cols) {
      if (this.#escape === Escape.Started) {
        this.#escape = code === 0x5B ? Escape.Sequence : Escape.None;
        // ESC c, the terminal's reset, puts the cursor home.
        if (code === 0x63) this.#column = 0;
      } else if (this.#escape === Escape.Sequence) {
        if (code >= 0x40 && code <= 0x7E) this.#escape = Escape.None;
      } else if (code === 0x1B) {
        this.#escape = Escape.Started;
      } else if (code === 0x0D) {
        this.#column = 0;
      } else if (code === 0x08) {
        this.#column = Math.max(0, Math.min(this.#column, columns) - 1);
      } else if (code >= 0x20 && code !== 0x7F && !isContinuationByte(code) && !(code >= 0xDC00 && code <= 0xDFFF)) {
        this.#column = this.#column >= columns ? 1 : this.#column + 1;
      }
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

  // What one turn of the program writes (all it writes until it waits for a
  // line or ends, pacing pauses and all) goes to the terminal a block at a
  // time, the report (what is written to `reportStream`) in red, and to
  // `announce` once, as the turn ends: its first AnnouncedCharacters at
  // most and, where that cut it, its last line too, which after a listing
  // is the mean. The text goes in pieces, each marked `english` or not: the
  // dialogue speaks Czech, the failure report and the page's own words
  // English.
  const screenWriter = (feed, announce, reportStream) => {
    const decoders = new Map();
    const shown = new ByteBlocks((block) => feed.write(block));
    let flushQueued = false;
    const flushShown = () => {
      flushQueued = false;
      shown.flush();
    };
    let head = [];
    let headLength = 0;
    let tail = [];
    let tailLength = 0;
    const addTo = (pieces, english, text) => {
      if (pieces.at(-1)?.english === english) pieces.at(-1).text += text;
      else pieces.push({english, text});
    };
    // The text past the cut is kept back to its last TailCharacters, enough
    // for a line of the mean or of the report.
    const keepTail = (english, text) => {
      addTo(tail, english, text);
      tailLength += text.length;
      while (tailLength - tail[0].text.length >= TailCharacters) tailLength -= tail.shift().text.length;
      if (tailLength > 2 * TailCharacters) {
        tail[0].text = tail[0].text.slice(tailLength - TailCharacters);
        tailLength = TailCharacters;
      }
    };
    // The tail's last line, if the tail holds the whole of it.
    const lastLine = () => {
      const text = tail.map((piece) => piece.text).join('').replace(/\s+$/, '');
      const start = text.search(/\n[^\n]*$/);
      if (start < 0) return [];
      const line = [];
      let offset = 0;
      for (const {english, text: pieceText} of tail) {
        const from = Math.max(0, start + 1 - offset);
        const to = Math.max(0, text.length - offset);
        offset += pieceText.length;
        const part = pieceText.slice(from, to).replace(/\r/g, '');
        if (part !== '') line.push({english, text: part});
      }
      return line;
    };
    const endTurn = () => {
      flushShown();
      feed.release();
      const spoken = head.map(({english, text}) => ({english, text: text.replace(/\r\n/g, '\n')}));
      if (spoken.length > 0) {
        spoken[0].text = spoken[0].text.trimStart();
        spoken[spoken.length - 1].text = spoken[spoken.length - 1].text.trimEnd();
      }
      const said = spoken.filter(({text}) => text !== '');
      if (said.length > 0) {
        if (tailLength > 0) {
          said.push({english: true, text: ' and more, on the screen'});
          const line = lastLine();
          if (line.length > 0) said.push({english: line[0].english, text: '\n'}, ...line);
        }
        announce(said);
      }
      head = [];
      headLength = 0;
      tail = [];
      tailLength = 0;
    };
    return {
      write(stream, bytes) {
        if (!flushQueued) {
          flushQueued = true;
          queueMicrotask(flushShown);
        }
        if (stream === reportStream) shown.append(ReportColour);
        shown.append(bytes);
        if (stream === reportStream) shown.append(NormalColour);
        if (!decoders.has(stream)) decoders.set(stream, new TextDecoder());
        const text = decoders.get(stream).decode(bytes, {stream: true});
        const english = stream === reportStream;
        const left = AnnouncedCharacters - headLength;
        if (left > 0) {
          addTo(head, english, text.slice(0, left));
          headLength += Math.min(left, text.length);
        }
        if (text.length > left) keepTail(english, text.slice(Math.max(0, left)));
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

  // How a run ended, in plain words, and what to do next: whether the input
  // was `endedEarly` by the end mark, which the program read, and whether the
  // file run on begins with a `byteOrderMark`, which the program reads as
  // part of the first word, as a console does.
  const endingText = (exitStatus, report, {endedEarly = false, byteOrderMark = false} = {}) => {
    let what = 'The run failed: its report is shown in red.';
    if (exitStatus === 0 && endedEarly) {
      what = 'Done: the input was ended early, so every number not given counted as 0. ' +
        'The list and its mean are above.';
    } else if (exitStatus === 0) {
      what = 'Done: the list and its mean are above.';
    } else if (report.includes('Invalid numeric input') && byteOrderMark) {
      what = 'The input was not a whole number in range: the file begins with a byte-order mark ' +
        '(the bytes EF BB BF), which is read as part of its first word. Save the file without it, ' +
        'as plain UTF-8 text, and open it again.';
    } else if (report.includes('Invalid numeric input')) {
      what = 'The input was not a whole number in range.';
    } else if (report.includes('Out of memory')) {
      what = 'The numbers did not fit in memory.';
    }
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
    #endMarkRead = false;
    #bytes;

    constructor({lines = null, bytes = null, feed, announce, waiting = () => {}, outputStarted = () => {}, contract,
      pacer = new Pacer()}) {
      this.lines = lines;
      this.#outputStarted = outputStarted;
      this.#contract = contract;
      this.#pacer = pacer;
      this.#bytes = bytes;
      this.#screen = screenWriter(feed, announce, contract.Descriptor.StandardError);
      this.#output = new ByteBlocks((block) => this.#outputBlocks.push(block));
      if (lines) {
        const noteEndMark = (bytes) => {
          this.#endMarkRead ||= bytes.includes(EndMark);
          return bytes;
        };
        // A wait for a line ends the program's turn.
        this.#read = (size) => {
          const answer = lines.read(size);
          if (!(answer instanceof Promise)) return noteEndMark(answer);
          this.#screen.endTurn();
          waiting(true);
          return answer.then((bytes) => {
            waiting(false);
            pacer.restart();
            return noteEndMark(bytes);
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
        outcome = {exitStatus, failed: exitStatus !== 0, text: endingText(exitStatus, this.#report.text, {
          endedEarly: this.#endMarkRead,
          byteOrderMark: this.lines === null && ByteOrderMark.every((byte, i) => this.#bytes[i] === byte),
        })};
      } catch (error) {
        const retry = error instanceof StartRefused ? '' : ' Reloading the page tries again.';
        outcome = {failed: true, text: `prumer could not start: ${error?.message ?? error}.${retry}`};
      }
      if (this.#ended) return null;
      this.#screen.endTurn();
      this.#ended = true;
      return outcome;
    }
  }

  // A start that reloading the page cannot mend, such as one that a site's
  // policy refuses.
  class StartRefused extends Error {}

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

  return {TerminalFeed, ByteBlocks, Pacer, Run, Runs, StartRefused, endingText, BlockSize, FeedAhead, AnnouncedCharacters};
})();

if (typeof module === 'object') module.exports = PageRun;
