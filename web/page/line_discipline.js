'use strict';
// A console's line discipline, as the page's terminal gives it to prumer:
// typed characters are echoed and collected into a line that Backspace edits;
// Enter hands the line's UTF-8 bytes, with CR LF, to the program. Ctrl+Z puts
// the end mark into the line. Completed lines wait until the program reads
// them, a read taking as many bytes as it asks for at most. Cursor and
// function keys and the other control keys edit nothing.
//
// A script of the page; under Node.js, a module that exports the class.

const LineDiscipline = (() => {
  const EndMark = '\x1a';

  // Columns the terminal gives a character: two for East Asian wide and
  // full-width forms, as the terminal counts them, and for the end mark, shown
  // as ^Z; none for a lone mark.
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

  // Where the escape sequence a key sent, starting at `start`, ends.
  const escapeEnd = (data, start) => {
    const introducer = data[start + 1];
    if (introducer === '[') {
      let end = start + 2;
      while (end < data.length && !/[\x40-\x7E]/.test(data[end])) ++end;
      return end + 1;
    }
    return introducer === 'O' ? start + 3 : start + 2;
  };

  const lineEncoder = new TextEncoder();
  const graphemes = new Intl.Segmenter(undefined, {granularity: 'grapheme'});

  return class LineDiscipline {
    #echo;
    #line = '';
    #completed = new Uint8Array(0);
    #waitingRead = null;

    // `echo(text)` shows what typing changes on the terminal.
    constructor(echo) {
      this.#echo = echo;
    }

    // Takes what the terminal sends for keys typed or text pasted. A line end
    // is CR, as Enter sends it, LF, or the CR LF of pasted text.
    type(data) {
      for (let i = 0; i < data.length;) {
        if (data[i] === '\x1B') {
          i = escapeEnd(data, i);
          continue;
        }
        const character = String.fromCodePoint(data.codePointAt(i));
        i += character.length;
        if (character === '\r' || character === '\n') {
          if (character === '\r' && data[i] === '\n') ++i;
          this.#endLine();
        } else if (character === '\x7F' || character === '\b') {
          this.#eraseCharacter();
        } else if (character === EndMark) {
          this.#line += character;
          this.#echo('^Z');
        } else if (!/\p{Cc}/u.test(character)) {
          this.#line += character;
          this.#echo(character);
        }
      }
    }

    // Ctrl+Z then Enter, for a keyboard without Ctrl.
    endInput() {
      this.type(`${EndMark}\r`);
    }

    // Bytes for a read of at most `size`: at once when a completed line is
    // waiting, else a promise of them, kept until a line is completed.
    read(size) {
      if (this.#completed.length > 0) return this.#take(size);
      return new Promise((resolve) => {
        this.#waitingRead = {size, resolve};
      });
    }

    #endLine() {
      this.#echo('\r\n');
      const bytes = lineEncoder.encode(`${this.#line}\r\n`);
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

    // Removes the line's last character, all of its bytes and the columns it
    // was shown in.
    #eraseCharacter() {
      const last = [...graphemes.segment(this.#line)].at(-1);
      if (!last) return;
      this.#line = this.#line.slice(0, last.index);
      this.#echo('\b \b'.repeat(columnsOf(last.segment)));
    }

    #take(size) {
      const bytes = this.#completed.subarray(0, size);
      this.#completed = this.#completed.subarray(bytes.length);
      return bytes;
    }
  };
})();

if (typeof module === 'object') module.exports = {LineDiscipline};
