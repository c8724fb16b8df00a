'use strict';
// The page's line discipline: keys in; the terminal's echo and the bytes each
// of the program's reads receives out.
//
//   node --test web/test/page/line_discipline_test.js

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {LineDiscipline} = require('../../page/line_discipline.js');

// Steps: `type` hands over what the terminal sent, `endInput` is the End
// input button, `read` a read of that many bytes, which must give `gives`
// at once, or `waits` until a later step completes a line and gives it then.
const cases = [
  {
    name: 'a line, then its bytes with CR LF in reads smaller than the line',
    steps: [{type: '1234\r'}, {read: 4, gives: '1234'}, {read: 4, gives: '\r\n'}],
    echo: '1234\r\n',
  },
  {
    name: 'lines typed ahead wait for the reads',
    steps: [{type: '3\r4\r'}, {type: '8\r'}, {read: 128, gives: '3\r\n4\r\n8\r\n'}],
    echo: '3\r\n4\r\n8\r\n',
  },
  {
    name: 'a read before the line waits for Enter',
    steps: [{read: 2, waits: true}, {type: '42'}, {type: '\r'}, {resolved: '42'}, {read: 8, gives: '\r\n'}],
    echo: '42\r\n',
  },
  {
    name: 'Backspace erases the last character and its columns',
    steps: [{type: '12\x7F3\b4\r'}, {read: 128, gives: '14\r\n'}],
    echo: '12\b \b3\b \b4\r\n',
  },
  {
    name: 'Backspace erases a wide character and a letter with its mark whole',
    steps: [{type: '7\u6F22e\u0301\x7F\x7F\r'}, {read: 128, gives: '7\r\n'}],
    echo: '7\u6F22e\u0301\b \b\b \b\b \b\r\n',
  },
  {
    name: 'Backspace on an empty line changes nothing',
    steps: [{type: '\x7F\x7F5\r'}, {read: 128, gives: '5\r\n'}],
    echo: '5\r\n',
  },
  {
    name: 'cursor, Home, End and function keys change nothing',
    steps: [{type: '1\x1B[D\x1B[A\x1B[H\x1B[F\x1BOH\x1BOP\x1B[15~\x1B[1;5C2\r'}, {read: 128, gives: '12\r\n'}],
    echo: '12\r\n',
  },
  {
    name: 'Tab, Ctrl+A, Ctrl+C and Escape change nothing',
    steps: [{type: '\t1\x01\x03'}, {type: '\x1B'}, {type: '2\r'}, {read: 128, gives: '12\r\n'}],
    echo: '12\r\n',
  },
  {
    name: 'Ctrl+Z puts the end mark into the line, shown as ^Z, erased whole',
    steps: [{type: '\x1a\x7F\x1a\r'}, {read: 128, gives: '\x1a\r\n'}],
    echo: '^Z\b \b\b \b^Z\r\n',
  },
  {
    name: 'the End input button is Ctrl+Z then Enter',
    steps: [{read: 128, waits: true}, {endInput: true}, {resolved: '\x1a\r\n'}],
    echo: '^Z\r\n',
  },
  {
    name: 'the End input button after typed text ends that line with the mark',
    steps: [{type: '7'}, {endInput: true}, {read: 128, gives: '7\x1a\r\n'}],
    echo: '7^Z\r\n',
  },
  {
    name: 'pasted lines ending in LF or CR LF are one line end each',
    steps: [{type: '2\n5\r\n7\r\n\r\n'}, {read: 128, gives: '2\r\n5\r\n7\r\n\r\n'}],
    echo: '2\r\n5\r\n7\r\n\r\n',
  },
  {
    name: 'a line longer than a read is taken in parts',
    steps: [{type: `${'9'.repeat(200)}\r`}, {read: 128, gives: '9'.repeat(128)},
      {read: 128, gives: `${'9'.repeat(72)}\r\n`}],
    echo: `${'9'.repeat(200)}\r\n`,
  },
  {
    name: 'characters beyond ASCII as UTF-8',
    steps: [{type: '\u010D\uFF11\r'}, {read: 128, gives: '\u010D\uFF11\r\n'}],
    echo: '\u010D\uFF11\r\n',
  },
];

const text = (bytes) => new TextDecoder().decode(bytes);

for (const {name, steps, echo} of cases) {
  test(name, async () => {
    let echoed = '';
    const lines = new LineDiscipline((shown) => {
      echoed += shown;
    });
    let waiting = null;
    for (const step of steps) {
      if (step.type !== undefined) lines.type(step.type);
      if (step.endInput) lines.endInput();
      if (step.read !== undefined) {
        const answer = lines.read(step.read);
        if (step.waits) {
          assert.ok(answer instanceof Promise, `a read of ${step.read} gave bytes at once`);
          waiting = answer;
        } else {
          assert.ok(answer instanceof Uint8Array, `a read of ${step.read} waited`);
          assert.equal(text(answer), step.gives);
        }
      }
      if (step.resolved !== undefined) assert.equal(text(await waiting), step.resolved);
    }
    assert.equal(echoed, echo);
  });
}

// Backspace takes back the columns the terminal gave the character erased:
// a wrong width leaves half a character on the screen, or erases the
// prompt's last column.
const widths = [
  {name: 'a Latin letter', character: 'e', columns: 1},
  {name: 'a precomposed letter with a mark', character: '\u00E9', columns: 1},
  {name: 'a fullwidth digit', character: '\uFF11', columns: 2},
  {name: 'the last fullwidth form', character: '\uFF60', columns: 2},
  {name: 'a halfwidth katakana, past the fullwidth forms', character: '\uFF76', columns: 1},
  {name: 'a fullwidth won sign', character: '\uFFE6', columns: 2},
  {name: 'a Hangul syllable', character: '\uAC00', columns: 2},
  {name: 'an ideograph beyond the first plane', character: '\u{20000}', columns: 2},
  {name: 'a lone combining mark', character: '\u0301', columns: 0},
  {name: 'a zero-width space', character: '\u200B', columns: 0},
];
for (const {name, character, columns} of widths) {
  test(`Backspace erases ${columns} column(s) of ${name}`, () => {
    let echoed = '';
    const lines = new LineDiscipline((shown) => {
      echoed += shown;
    });
    lines.type(`${character}\x7F5\r`);
    assert.equal(text(lines.read(128)), '5\r\n');
    assert.equal(echoed, `${character}${'\b \b'.repeat(columns)}5\r\n`);
  });
}
