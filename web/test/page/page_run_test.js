'use strict';
// The page's runs apart from the page: the terminal feed and its window, the
// output blocks, the pacing, a run's host and what it answers, an ended run,
// the announcements and the words for a run's end.
//
//   node --test web/test/page/page_run_test.js

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const vm = require('node:vm');
const PageRun = require('../../page/page_run.js');

const contract = vm.runInNewContext(
    `${fs.readFileSync(path.join(__dirname, '..', '..', 'module', 'host_contract.js'), 'utf8')}; prumerHostContract`);
const bytes = (text) => new TextEncoder().encode(text);
const text = (chunks) => Buffer.concat(chunks.map((chunk) => Buffer.from(chunk))).toString('latin1');
// Lets every promise that can settle settle.
const settled = () => new Promise((resolve) => setImmediate(resolve));

// A terminal that takes each write in only when told to, as a busy one does.
const slowTerminal = () => {
  const pending = [];
  const taken = [];
  return {
    write: (data, done) => pending.push({data, done}),
    takeAll() {
      while (pending.length > 0) {
        const {data, done} = pending.shift();
        taken.push(data);
        done();
      }
    },
    pending,
    taken,
  };
};

// Lines that are never typed: each read waits.
const waitingLines = () => ({read: () => new Promise(() => {})});

// A run whose output goes to a slow terminal, with its announcements kept,
// and for each which of its pieces are marked English.
const runOn = (options = {}) => {
  const terminal = slowTerminal();
  const feed = new PageRun.TerminalFeed(terminal);
  const announced = [];
  const english = [];
  const run = new PageRun.Run({
    bytes: new Uint8Array(0), feed, contract,
    announce: (pieces) => {
      announced.push(pieces.map(({text}) => text).join(''));
      english.push(pieces.map((piece) => piece.english));
    },
    pacer: new PageRun.Pacer(() => 0), ...options,
  });
  return {run, host: run.host, terminal, feed, announced, english};
};

test('the terminal feed keeps no more than its window waiting in the terminal, and loses nothing', () => {
  const terminal = slowTerminal();
  const feed = new PageRun.TerminalFeed(terminal);
  const block = new Uint8Array(PageRun.BlockSize);
  const blocks = 3 * PageRun.FeedAhead / PageRun.BlockSize;
  const done = [];
  for (let i = 0; i < blocks; ++i) feed.write(block.fill(i).slice(), () => done.push(i));
  const waiting = terminal.pending.reduce((sum, {data}) => sum + data.length, 0);
  assert.equal(waiting, PageRun.FeedAhead, 'the window, not the whole of what was written');
  // A terminal that never drains keeps the rest queued, not dropped.
  assert.equal(terminal.taken.length, 0);
  while (terminal.pending.length > 0) terminal.takeAll();
  assert.deepEqual(terminal.taken.map((data) => data[0]), [...Array(blocks).keys()]);
  assert.deepEqual(done, [...Array(blocks).keys()]);
});

test('the terminal feed drops what it has not given the terminal yet, and nothing it has', () => {
  const terminal = slowTerminal();
  const feed = new PageRun.TerminalFeed(terminal);
  for (let i = 0; i < 6; ++i) feed.write(new Uint8Array(PageRun.BlockSize).fill(i));
  feed.discard();
  feed.write('reset');
  while (terminal.pending.length > 0) terminal.takeAll();
  assert.deepEqual(terminal.taken.map((data) => (typeof data === 'string' ? data : data[0])), [0, 1, 2, 3, 'reset']);
});

test('on a narrow terminal a word of the output that would not fit in its row starts the next one', () => {
  const cases = [
    {writes: ['12, 345, 6789\r\n'], shown: '12, 345,  6789\r\n'},
    {writes: ['12, 345, 6', '789\r\n'], shown: '12, 345,  6789\r\n'},
    {writes: ['12, 345, 6789\r\n'], wholeWords: false, shown: '12, 345, 6789\r\n'},
    // The page's own writes move the cursor, and are never changed.
    {writes: [{page: 'Zadej: '}, '12345 6', {page: '\r\n'}], shown: 'Zadej:    12345 6\r\n'},
    {writes: [{page: 'ab\x1Bc'}, '1234567, 89'], shown: 'ab\x1Bc1234567,  89'},
    // Nor does a row end with a word whose space would start the next.
    {writes: ['1234, 6789 1'], shown: '1234,     6789 1'},
    // A word wider than a row, or already at a row's start, stays as it is.
    {writes: ['0123456789ABC 1\r', '0123456789'], shown: '0123456789ABC 1\r0123456789'},
    // Colours take no room; characters of several bytes take one column.
    {writes: ['\x1B[91m1234567, 89\x1B[39m'], shown: '\x1B[91m1234567,  89\x1B[39m'},
    {writes: ['\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9, 12'], shown: '\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9,  12'},
  ];
  for (const {writes, wholeWords = true, shown} of cases) {
    const terminal = {...slowTerminal(), cols: 10};
    const feed = new PageRun.TerminalFeed(terminal, {wholeWords: () => wholeWords});
    for (const written of writes) feed.write(written.page ?? bytes(written));
    feed.release();
    while (terminal.pending.length > 0) terminal.takeAll();
    const taken = Buffer.concat(terminal.taken.map((data) => Buffer.from(data))).toString();
    assert.equal(taken, shown, JSON.stringify(writes));
  }
});

test('bytes across a block boundary become one full block and the rest on flush', () => {
  const blocks = [];
  const output = new PageRun.ByteBlocks((block) => blocks.push(block.slice()));
  const first = new Uint8Array(PageRun.BlockSize - 2).fill(1);
  output.append(first);
  output.append(bytes('abcde'));
  assert.equal(blocks.length, 1);
  assert.equal(blocks[0].length, PageRun.BlockSize);
  assert.deepEqual([...blocks[0].subarray(-3)], [1, ...bytes('ab')]);
  output.flush();
  output.flush();
  assert.deepEqual(blocks.map((block) => block.length), [PageRun.BlockSize, 3]);
  assert.equal(text([blocks[1]]), 'cde');
});

test('the pacer answers at once within a slice, and gives the page its turn after one', async () => {
  let now = 0;
  let turns = 0;
  const pacer = new PageRun.Pacer(() => now, async () => {
    ++turns;
  });
  now = 11;
  assert.equal(pacer.pace(128), 128);
  now = 12;
  const answer = pacer.pace(128);
  assert.ok(answer instanceof Promise);
  assert.equal(await answer, 128);
  assert.equal(turns, 1);
  // The slice starts again after the turn.
  now = 20;
  assert.equal(pacer.pace(5), 5);
});

test('a run\'s host answers a handle of the wrong direction, or none, with the system\'s code', () => {
  const {host} = runOn();
  const {ErrorAccessDenied, ErrorInvalidHandle, FileType} = contract;
  const cases = [
    {call: () => host.read(1, 128), answer: -ErrorAccessDenied},
    {call: () => host.read(2, 128), answer: -ErrorAccessDenied},
    {call: () => host.read(3, 128), answer: -ErrorInvalidHandle},
    {call: () => host.write(0, bytes('x')), answer: -ErrorAccessDenied},
    {call: () => host.write(-1, bytes('x')), answer: -ErrorInvalidHandle},
    {call: () => host.fileType(0), answer: FileType.Other},
    {call: () => host.fileType(1), answer: FileType.Character},
    {call: () => host.fileType(2), answer: FileType.Character},
    {call: () => host.fileType(3), answer: FileType.Unknown},
  ];
  for (const {call, answer} of cases) assert.equal(call(), answer, call.toString());
  const lines = {read: () => new Uint8Array(0)};
  assert.equal(runOn({lines}).host.fileType(0), FileType.Character);
});

test('a file as standard input is read in the sizes asked for, then as ended', () => {
  const {host} = runOn({bytes: bytes('3\n4\n8\n16\n')});
  assert.equal(text([host.read(0, 4)]), '3\n4\n');
  assert.equal(text([host.read(0, 128)]), '8\n16\n');
  assert.equal(host.read(0, 128).length, 0);
});

test('a file\'s reads give the page its turn once a slice has gone, so that it draws while a large file is read',
    async () => {
      let now = 0;
      let turns = 0;
      const pacer = new PageRun.Pacer(() => now, async () => {
        ++turns;
      });
      const {host} = runOn({bytes: bytes('3\n4\n8\n16\n\n'), pacer});
      assert.equal(text([host.read(0, 4)]), '3\n4\n');
      now = 20;
      const later = host.read(0, 4);
      assert.ok(later instanceof Promise, 'a read after a whole slice is answered at once, the page kept waiting');
      assert.equal(text([await later]), '8\n16');
      assert.equal(turns, 1);
    });

test('an ended run\'s reads and writes never settle and reach nothing', async () => {
  const {run, host, terminal, announced} = runOn({bytes: bytes('1\n')});
  run.end();
  const answers = [host.read(0, 128), host.write(1, bytes('Zadej')), host.write(2, bytes('report'))];
  let settledAnswers = 0;
  for (const answer of answers) {
    assert.ok(answer instanceof Promise);
    answer.then(() => ++settledAnswers, () => ++settledAnswers);
  }
  await settled();
  await settled();
  assert.equal(settledAnswers, 0);
  assert.equal(terminal.pending.length, 0);
  assert.deepEqual(announced, []);
  assert.deepEqual(run.output(), []);
});

test('standard output is kept for saving without the failure report', async () => {
  const {run, host} = runOn();
  host.write(1, bytes('Zadej pocet: '));
  host.write(2, bytes('Exception EInOutError in module prumer.wasm at 000009AD.\r\nInvalid numeric input.\r\n'));
  host.write(1, bytes('Zadej cisla\r\n'));
  assert.equal(text(run.output()), 'Zadej pocet: Zadej cisla\r\n');
});

test('a turn is announced once, in order, its first characters alone when it is long', async () => {
  const {host, terminal, announced, english} = runOn({lines: waitingLines()});
  host.write(1, bytes('Vektor\r\n4, 8, 16, \r\n'));
  host.write(2, bytes('Invalid numeric input.\r\n'));
  host.read(0, 128);
  const long = '1234, '.repeat(1000);
  host.write(1, bytes(long));
  host.read(0, 128);
  assert.deepEqual(announced, ['Vektor\n4, 8, 16, \nInvalid numeric input.',
    `${long.slice(0, PageRun.AnnouncedCharacters).trim()} and more, on the screen`]);
  // The dialogue is Czech; the report and the page's own words are English.
  assert.deepEqual(english, [[false, true], [false, true]]);
  // The screen gets everything, the report in red.
  await settled();
  terminal.takeAll();
  assert.equal(text(terminal.taken), `Vektor\r\n4, 8, 16, \r\n\x1B[91mInvalid numeric input.\r\n\x1B[39m${long}`);
});

// A turn is all the program writes until it waits for a line or ends, the
// pacing's pauses inside it and all: a listing heard once, its start and
// its last line, the mean, whatever the clock does meanwhile.
test('a turn ends where the program waits or ends, not where the pacing pauses', async () => {
  const listing = Array.from({length: 300000}, (unused, i) => `${i * 7919 - 1000000000}, `).join('');
  const cases = [
    {
      name: 'a frozen clock', now: () => 0,
      turns: [['Zadej pocet: '], ['Zadej cisla\r\n'], ['Vektor\r\n', '4, 8, 16, \r\n', 'Prumer je:   9.33\r\n']],
      announced: ['Zadej pocet:', 'Zadej cisla', 'Vektor\n4, 8, 16, \nPrumer je:   9.33'],
    },
    {
      name: 'an advancing clock and a listing of 300,000 numbers', now: (() => {
        let now = 0;
        return () => (now += 5);
      })(),
      turns: [['Zadej pocet: '], ['Zadej cisla\r\n'], ['Vektor\r\n', listing, '\r\n', 'Prumer je: -3.14\r\n']],
      announced: ['Zadej pocet:', 'Zadej cisla', `${`Vektor\r\n${listing}`.slice(0, PageRun.AnnouncedCharacters).replace('\r', '')} ` +
        'and more, on the screen\nPrumer je: -3.14'],
    },
  ];
  for (const {name, now, turns, announced: expected} of cases) {
    let pauses = 0;
    const pacer = new PageRun.Pacer(now, () => {
      ++pauses;
      return settled();
    });
    const {run, announced} = runOn({lines: {read: () => Promise.resolve(bytes('1\r\n'))}, pacer});
    await run.execute(async (host) => ({runProgram: async () => {
      for (const [i, turn] of turns.entries()) {
        if (i > 0) await host.read(0, 128);
        // The program writes 128 bytes at a time, awaiting each write.
        for (const written of turn) {
          for (let at = 0; at < written.length; at += 128) await host.write(1, bytes(written.slice(at, at + 128)));
        }
      }
      return 0;
    }}));
    assert.deepEqual(announced.map((entry) => entry.replace(/\s+and more/, ' and more')), expected, name);
    if (name.includes('advancing')) assert.ok(pauses > 1000, `${name}: only ${pauses} pauses`);
  }
});

test('a run\'s ending words know the end mark it read and the byte-order mark its file began with', async () => {
  const ending = async (options, script) => (await runOn(options).run.execute(async (host) => ({
    runProgram: async () => script(host),
  }))).text;
  const lines = (...given) => ({read: () => bytes(given.shift() ?? '')});
  const cases = [
    {options: {lines: lines('2\r\n', '\x1a\r\n')}, reads: 2, status: 0, words: /^Done: the input was ended early/},
    {options: {lines: lines('2\r\n', '\x1a\r\n')}, reads: 1, status: 0, words: /^Done: the list/},
    {options: {bytes: bytes('\uFEFF3\n')}, reads: 1, status: 1, words: /byte-order mark/},
    {options: {bytes: bytes('3\n\uFEFF')}, reads: 1, status: 1, words: /^The input was not a whole number in range\. Run/},
  ];
  for (const {options, reads, status, words} of cases) {
    const text = await ending(options, (host) => {
      for (let i = 0; i < reads; ++i) host.read(0, 128);
      if (status !== 0) host.write(2, bytes('Invalid numeric input.\r\n'));
      return status;
    });
    assert.match(text, words, JSON.stringify({options, reads}));
  }
});

test('a run that cannot start says why, and offers a reload only where one can help', async () => {
  const cases = [
    {error: new Error('out of memory'), text: 'prumer could not start: out of memory. Reloading the page tries again.'},
    {
      error: new PageRun.StartRefused('this site\'s Content-Security-Policy refuses it'),
      text: 'prumer could not start: this site\'s Content-Security-Policy refuses it.',
    },
  ];
  for (const {error, text: expected} of cases) {
    const outcome = await runOn().run.execute(() => Promise.reject(error));
    assert.equal(outcome.text, expected);
  }
});

test('a later run ends the one before it, whose end then changes nothing', async () => {
  const runs = new PageRun.Runs();
  const terminal = slowTerminal();
  const feed = new PageRun.TerminalFeed(terminal);
  const common = {feed, announce: () => {}, contract, pacer: new PageRun.Pacer(() => 0)};
  const first = runs.start({bytes: bytes('1\n5\n\n'), ...common});
  let endFirst;
  const firstOutcome = first.execute(() => Promise.resolve({runProgram: () => new Promise((resolve) => {
    endFirst = resolve;
  })}));
  await settled();
  const lines = {read: () => new Promise(() => {})};
  const second = runs.start({lines, ...common});
  assert.equal(runs.current, second);
  assert.equal(runs.activeConsole, lines);
  assert.ok(first.host.write(1, bytes('from the first run')) instanceof Promise);
  endFirst(0);
  assert.equal(await firstOutcome, null);
  terminal.takeAll();
  assert.equal(text(terminal.taken), '');
  const secondOutcome = second.execute(async (host) => ({runProgram: async () => {
    host.write(1, bytes('Zadej pocet: '));
    return 0;
  }}));
  assert.equal((await secondOutcome).exitStatus, 0);
  assert.equal(runs.activeConsole, null);
});

// A program that writes `output` in 128-byte pieces and ends with `status`.
const writing = (output, status) => async (host) => ({runProgram: async () => {
  for (let at = 0; at < output.length; at += 128) await host.write(1, bytes(output.slice(at, at + 128)));
  return status;
}});

test('a run\'s ending is shown once the terminal has taken in all it wrote, and never over a later run', async (t) => {
  const listing = '1234567, '.repeat(PageRun.FeedAhead / 4);
  const cases = [
    {name: 'the run still the page\'s', startAnother: false, shown: ['Done: the list and its mean are above.']},
    {name: 'Run again pressed while the terminal still draws', startAnother: true, shown: []},
  ];
  for (const {name, startAnother, shown} of cases) {
    await t.test(name, async () => {
      const runs = new PageRun.Runs();
      const terminal = slowTerminal();
      const feed = new PageRun.TerminalFeed(terminal);
      const common = {feed, announce: () => {}, contract, pacer: new PageRun.Pacer(() => 0)};
      const run = runs.start({bytes: bytes(''), ...common});
      const outcome = await run.execute(writing(listing, 0));
      const statuses = [];
      runs.showEnding(run, outcome, feed, ({text}) => statuses.push(text.replace(/ Run again.*/, '')));
      // The terminal takes in what it holds now, and the feed gives it more.
      for (const {data, done} of terminal.pending.splice(0)) {
        terminal.taken.push(data);
        done();
      }
      await settled();
      assert.deepEqual(statuses, [], 'shown while pieces of the listing still wait for the terminal');
      if (startAnother) runs.start({lines: {read: () => new Promise(() => {})}, ...common});
      while (terminal.pending.length > 0) terminal.takeAll();
      assert.deepEqual(statuses, shown);
      assert.equal(text(terminal.taken.filter((data) => typeof data !== 'string')), listing);
    });
  }
});

test('a run that cannot start is a failure, said in words', async () => {
  const {run} = runOn();
  const outcome = await run.execute(() => Promise.reject(new Error('out of memory')));
  assert.equal(outcome.failed, true);
  assert.match(outcome.text, /^prumer could not start: out of memory\./);
  const done = await runOn().run.execute(writing('Zadej pocet: ', 0));
  assert.equal(done.failed, false);
  const failed = await runOn().run.execute(writing('', 1));
  assert.equal(failed.failed, true);
});

test('a run\'s end in plain words, with its exit status', () => {
  const cases = [
    {status: 0, report: '', words: 'Done: the list and its mean are above. Run again starts over. (exit status 0)'},
    {
      status: 1, report: 'Exception EInOutError in module prumer.wasm at 000009AD.\r\nInvalid numeric input.\r\n',
      words: 'The input was not a whole number in range. Run again starts over. (exit status 1)',
    },
    {
      status: 1, report: 'Exception EOutOfMemory in module prumer.wasm at 00000482.\r\nOut of memory.\r\n',
      words: 'The numbers did not fit in memory. Run again starts over. (exit status 1)',
    },
    {
      status: 1, report: 'Exception EInOutError in module prumer.wasm at 00000482.\r\nI/O error 112.\r\n',
      words: 'The run failed: its report is shown in red. Run again starts over. (exit status 1)',
    },
    {
      status: 0, report: '', how: {endedEarly: true},
      words: 'Done: the input was ended early, so every number not given counted as 0. ' +
        'The list and its mean are above. Run again starts over. (exit status 0)',
    },
    {
      status: 1, report: 'Exception EInOutError in module prumer.wasm at 000009AD.\r\nInvalid numeric input.\r\n',
      how: {byteOrderMark: true},
      words: 'The input was not a whole number in range: the file begins with a byte-order mark ' +
        '(the bytes EF BB BF), which is read as part of its first word. Save the file without it, ' +
        'as plain UTF-8 text, and open it again. Run again starts over. (exit status 1)',
    },
    // A mark before a failure of another kind is not its cause.
    {
      status: 1, report: 'Exception EOutOfMemory in module prumer.wasm at 00000482.\r\nOut of memory.\r\n',
      how: {byteOrderMark: true},
      words: 'The numbers did not fit in memory. Run again starts over. (exit status 1)',
    },
  ];
  for (const {status, report, how, words} of cases) assert.equal(PageRun.endingText(status, report, how), words);
});
