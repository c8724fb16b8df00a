'use strict';
// The page runs prumer.wasm in a terminal that behaves as a console does:
// the program reads whole lines, typed and edited in the terminal, and what
// it writes appears as it writes it. Each run is a fresh instance of the
// module, which is fetched once.
(() => {
  const {FileType, ErrorAccessDenied, ErrorInvalidHandle} = prumerHostContract;
  const EndMark = '\x1a';

  // The module's bytes, fetched while the terminal is set up and kept for
  // every run; fetched again by the next run if they could not be.
  let moduleBytes = null;
  const loadModule = () => {
    moduleBytes ??= fetch('prumer.wasm').then((response) => {
      if (!response.ok) throw new Error(`prumer.wasm: ${response.status} ${response.statusText}`);
      return response.arrayBuffer();
    }).then((buffer) => new Uint8Array(buffer), (error) => {
      moduleBytes = null;
      throw error;
    });
    return moduleBytes;
  };
  loadModule();

  const encoder = new TextEncoder();
  const graphemes = new Intl.Segmenter(undefined, {granularity: 'grapheme'});

  // Columns the terminal gives a character: two for East Asian wide and
  // full-width forms, as the terminal counts them, none for a lone mark.
  const columnsOf = (character) => {
    if (character === EndMark) return 2;
    const point = character.codePointAt(0);
    if (/^[\p{Mn}\p{Me}\p{Cf}]/u.test(character)) return 0;
    const wide = point >= 0x1100 && (
      point <= 0x115F || point === 0x2329 || point === 0x232A ||
      (point >= 0x2E80 && point <= 0xA4CF && point !== 0x303F) ||
      (point >= 0xAC00 && point <= 0xD7A3) || (point >= 0xF900 && point <= 0xFAFF) ||
      (point >= 0xFE10 && point <= 0xFE19) || (point >= 0xFE30 && point <= 0xFE6F) ||
      (point >= 0xFF00 && point <= 0xFF60) || (point >= 0xFFE0 && point <= 0xFFE6) ||
      (point >= 0x20000 && point <= 0x2FFFD) || (point >= 0x30000 && point <= 0x3FFFD));
    return wide ? 2 : 1;
  };

  // Where the escape sequence a key sent, starting at `start`, ends: cursor
  // and function keys edit nothing here.
  const escapeEnd = (data, start) => {
    const introducer = data[start + 1];
    if (introducer === '[') {
      let end = start + 2;
      while (end < data.length && !/[\x40-\x7E]/.test(data[end])) ++end;
      return end + 1;
    }
    return introducer === 'O' ? start + 3 : start + 2;
  };

  // A console's line discipline: typed characters are echoed and collected
  // into a line that Backspace edits; Enter hands the line's UTF-8 bytes,
  // with CR LF, to the program. Ctrl+Z puts the end mark into the line.
  // Completed lines wait until the program reads them, a read taking as many
  // bytes as it asks for at most.
  class LineDiscipline {
    #terminal;
    #line = '';
    #completed = new Uint8Array(0);
    #waitingRead = null;

    constructor(terminal) {
      this.#terminal = terminal;
    }

    type(data) {
      for (let i = 0; i < data.length;) {
        if (data[i] === '\x1B') {
          i = escapeEnd(data, i);
          continue;
        }
        const character = String.fromCodePoint(data.codePointAt(i));
        i += character.length;
        if (character === '\r') {
          this.#endLine();
        } else if (character === '\x7F' || character === '\b') {
          this.#eraseCharacter();
        } else if (character === EndMark) {
          this.#line += character;
          this.#terminal.write('^Z');
        } else if (!/\p{Cc}/u.test(character)) {
          this.#line += character;
          this.#terminal.write(character);
        }
      }
    }

    // Bytes for a read of at most `size`: at once when a completed line is
    // waiting, else a promise of them, kept until Enter.
    read(size) {
      if (this.#completed.length > 0) return this.#take(size);
      return new Promise((resolve) => {
        this.#waitingRead = {size, resolve};
      });
    }

    #endLine() {
      this.#terminal.write('\r\n');
      const bytes = encoder.encode(`${this.#line}\r\n`);
      this.#line = '';
      const completed = new Uint8Array(this.#completed.length + bytes.length);
      completed.set(this.#completed);
      completed.set(bytes, this.#completed.length);
      this.#completed = completed;
      if (this.#waitingRead) {
        const {size, resolve} = this.#waitingRead;
        this.#waitingRead = null;
        resolve(this.#take(size));
      }
    }

    // Removes the line's last character, all of its bytes and the columns
    // it was shown in.
    #eraseCharacter() {
      const last = [...graphemes.segment(this.#line)].at(-1);
      if (!last) return;
      this.#line = this.#line.slice(0, last.index);
      this.#terminal.write('\b \b'.repeat(columnsOf(last.segment)));
    }

    #take(size) {
      const bytes = this.#completed.subarray(0, size);
      this.#completed = this.#completed.subarray(bytes.length);
      return bytes;
    }
  }

  const terminal = new Terminal({
    cols: 80,
    rows: 24,
    fontFamily: 'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace',
    fontSize: 15,
    scrollback: 1000,
    theme: {background: '#1d1f21', foreground: '#e6e6e6', cursor: '#e6e6e6'},
  });
  terminal.open(document.getElementById('terminal'));
  const status = document.getElementById('status');
  const runAgain = document.getElementById('run-again');

  // Keys reach the run that reads them, none a finished one.
  let activeConsole = null;
  terminal.onData((data) => activeConsole?.type(data));

  // The program's standard handles are the terminal, a console; its failure
  // report, on the error handle, is shown in red.
  const hostFor = (lines) => ({
    fileType: (descriptor) => (descriptor >= 0 && descriptor <= 2 ? FileType.Character : FileType.Unknown),
    read(descriptor, size) {
      if (descriptor === 0) return lines.read(size);
      return descriptor === 1 || descriptor === 2 ? -ErrorAccessDenied : -ErrorInvalidHandle;
    },
    write(descriptor, bytes) {
      if (descriptor === 1) {
        terminal.write(bytes);
      } else if (descriptor === 2) {
        terminal.write('\x1B[91m');
        terminal.write(bytes);
        terminal.write('\x1B[39m');
      } else {
        return descriptor === 0 ? -ErrorAccessDenied : -ErrorInvalidHandle;
      }
      return bytes.length;
    },
  });

  const showStatus = (text, failed) => {
    status.textContent = text;
    status.classList.toggle('failed', failed);
  };

  const run = async () => {
    runAgain.disabled = true;
    // A reset leaves the cursor hidden, as the former run's end left it.
    // Backspace goes back over a line that the typed text wrapped from.
    terminal.reset();
    terminal.write('\x1B[?25h\x1B[?45h');
    terminal.focus();
    showStatus('running', false);
    const lines = new LineDiscipline(terminal);
    activeConsole = lines;
    let outcome;
    try {
      const wasmBinary = await loadModule();
      const prumer = await createPrumer({prumerHost: hostFor(lines), wasmBinary}).ready;
      const exitStatus = await prumer.runProgram([]);
      outcome = {text: `exit status ${exitStatus}`, failed: exitStatus !== 0};
    } catch (error) {
      outcome = {text: `could not run: ${error?.message ?? error}`, failed: true};
    }
    activeConsole = null;
    // The status follows all that the program wrote, once the terminal has
    // taken it in; the cursor goes, as nothing reads any more.
    terminal.write('\x1B[?25l', () => {
      showStatus(outcome.text, outcome.failed);
      runAgain.disabled = false;
    });
  };

  runAgain.addEventListener('click', run);
  run();
})();
