// The Node.js command's host over a stand-in for its file system calls: how
// it answers a short write, carries on after a wait or an interruption, and
// which system code each failure gives. (The program itself writes the rest
// of a short write again.)
// Usage: PRUMER_JS=path/to/prumer.js node --test node_host_test.js
'use strict';
const assert = require('assert');
const test = require('node:test');
const {createNodeHost, hostContract} = require(require('path').resolve(process.env.PRUMER_JS));

const systemError = (code) => Object.assign(new Error(code), {code});

// A file system whose readSync and writeSync give, call by call, the answers
// listed (a number: the count transferred; a string: that error thrown),
// and whose fstatSync finds the descriptor open unless `closed`.
const scripted = (answers, {closed = false} = {}) => {
  const calls = [];
  const next = (call) => {
    calls.push(call);
    const answer = answers.shift();
    if (typeof answer === 'string') throw systemError(answer);
    return answer;
  };
  return {
    calls,
    readSync: (descriptor, buffer, offset, length) => {
      const count = next({read: length});
      buffer.fill(0x37, offset, offset + count);
      return count;
    },
    writeSync: (descriptor, bytes, offset, length) => next({write: Buffer.from(bytes.subarray(offset, offset + length))}),
    fstatSync: () => {
      if (closed) throw systemError('EBADF');
      return {isCharacterDevice: () => false};
    },
  };
};

const bytes = Buffer.from('0123456789');

test('writes', async (t) => {
  const cases = [
    {name: 'a write taken in part is answered with the part', answers: [3, 7], result: 3,
      writes: ['0123456789']},
    {name: 'a write that takes nothing is answered with none', answers: [0], result: 0,
      writes: ['0123456789']},
    {name: 'EAGAIN waits and tries again', answers: ['EAGAIN', 'EAGAIN', 10], result: 10,
      writes: ['0123456789', '0123456789', '0123456789']},
    {name: 'EINTR tries again', answers: ['EINTR', 8], result: 8,
      writes: ['0123456789', '0123456789']},
    {name: 'a failure is its system code', answers: ['ENOSPC'], result: -112,
      writes: ['0123456789']},
  ];
  for (const {name, answers, result, writes} of cases) {
    await t.test(name, () => {
      const fs = scripted(answers);
      assert.strictEqual(createNodeHost(fs).write(1, bytes), result);
      assert.deepStrictEqual(fs.calls.map((call) => call.write.toString()), writes);
    });
  }
});

test('reads', async (t) => {
  const cases = [
    {name: 'bytes read', answers: [5], result: 5},
    {name: 'the end of the input', answers: [0], result: 0},
    {name: 'EAGAIN waits and tries again', answers: ['EAGAIN', 4], result: 4},
    {name: 'EINTR tries again', answers: ['EINTR', 'EINTR', 3], result: 3},
    {name: 'a failure', answers: ['EIO'], result: -1117},
  ];
  for (const {name, answers, result} of cases) {
    await t.test(name, () => {
      const answer = createNodeHost(scripted(answers)).read(0, 128);
      assert.strictEqual(typeof answer === 'number' ? answer : answer.length, result);
      if (typeof answer !== 'number') assert.ok(answer.every((byte) => byte === 0x37));
    });
  }
});

test('each error name gives its system code', async (t) => {
  const codes = {
    ENOENT: 2, EMFILE: 4, ENFILE: 4, EACCES: 5, EPERM: 5, EROFS: 5, ENOSPC: 112, EDQUOT: 112,
    EPIPE: 232, EISDIR: 1, EINVAL: 87, EFBIG: 223, EIO: 1117, ECONNRESET: 31,
  };
  for (const [name, code] of Object.entries(codes)) {
    await t.test(name, () => {
      assert.strictEqual(createNodeHost(scripted([name])).write(1, bytes), -code);
      assert.strictEqual(createNodeHost(scripted([name])).read(0, 128), -code);
    });
  }
  // EBADF: a descriptor open the other way is refused access; a closed one is invalid.
  await t.test('EBADF, open', () => assert.strictEqual(createNodeHost(scripted(['EBADF'])).write(0, bytes), -5));
  await t.test('EBADF, closed', () =>
    assert.strictEqual(createNodeHost(scripted(['EBADF'], {closed: true})).read(3, 128), -6));
});

test('file types', () => {
  const {FileType} = hostContract;
  const device = (isCharacter) => ({fstatSync: () => ({isCharacterDevice: () => isCharacter})});
  assert.strictEqual(createNodeHost(device(true)).fileType(0), FileType.Character);
  assert.strictEqual(createNodeHost(device(false)).fileType(0), FileType.Other);
  assert.strictEqual(createNodeHost(scripted([], {closed: true})).fileType(7), FileType.Unknown);
});

// The program waits on a non-blocking standard input on which nothing comes
// for a while: the host pauses between its tries, so the wait costs a small
// part of the processor's time, not all of it. The input comes once a
// second of waiting has been measured.
test('a wait on EAGAIN pauses between tries: little CPU time for its wall time', async () => {
  const {createPrumer} = require(require('path').resolve(process.env.PRUMER_JS));
  const WaitMs = 1000;
  const written = [];
  let input = Buffer.from('1\n5\n\n');
  let waitStart = null;
  let waited = null;
  const fs = {
    readSync: (descriptor, buffer, offset, length) => {
      if (waited === null) {
        waitStart ??= {wall: process.hrtime.bigint(), cpu: process.cpuUsage()};
        const wallMs = Number(process.hrtime.bigint() - waitStart.wall) / 1e6;
        if (wallMs < WaitMs) throw systemError('EAGAIN');
        const cpu = process.cpuUsage(waitStart.cpu);
        waited = {wallMs, cpuMs: (cpu.user + cpu.system) / 1000};
      }
      const count = input.copy(buffer, offset, 0, length);
      input = input.subarray(count);
      return count;
    },
    writeSync: (descriptor, bytes, offset, length) => {
      written.push(Buffer.from(bytes.subarray(offset, offset + length)));
      return length;
    },
    fstatSync: () => ({isCharacterDevice: () => false}),
  };
  const prumer = await createPrumer({prumerHost: createNodeHost(fs)});
  assert.strictEqual(await prumer.runProgram([]), 0);
  assert.match(Buffer.concat(written).toString(), /Prumer je: {3}5\.00\r\n$/);
  assert.ok(waited.cpuMs < waited.wallMs / 4,
      `the wait took ${waited.cpuMs.toFixed(0)} ms of CPU time in ${waited.wallMs.toFixed(0)} ms`);
});
