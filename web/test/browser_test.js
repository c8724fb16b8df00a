'use strict';
// The page in Chromium, typed into as a person does: each case runs the
// program in the page's terminal and compares what the terminal shows, line
// by line, with a console's transcript, and the exit status shown under it.
// Every step waits for what the page does in answer (the terminal's text
// changing, the status appearing), each wait bounded only against a page
// that hangs: PRUMER_TEST_PATIENCE seconds, 300 unless set, as for the
// suites that run the program.
//
//   node web/test/browser_test.js PAGE_FOLDER SCREENSHOT.png

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const PatienceMs = (() => {
  const given = process.env.PRUMER_TEST_PATIENCE;
  if (given === undefined || given === '') return 300_000;
  if (!/^[1-9][0-9]*$/.test(given)) {
    throw new Error(`PRUMER_TEST_PATIENCE must be a number of seconds, not ${given}`);
  }
  return Number(given) * 1000;
})();
const Chromium = '/usr/bin/chromium';
const ChromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
const ContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

const workedExample = [
  'Zadej pocet: 3',
  'Zadej cisla',
  '4',
  '8',
  '16',
  'Vektor',
  '4, 8, 16,',
  'Prumer je:   9.33',
];

// What the program reports for `input` run as a command under Node.js:
// the page must locate a failure at the same place in the same module.
const commandReport = (pageFolder, input) => childProcess.spawnSync(
    process.execPath, [path.join(pageFolder, 'prumer.js')], {input}).stderr.toString();

// The cases, in the order they run: the first on the loaded page, each other
// after "Run again". Keys: '\r' Enter, '\b' Backspace, '\x1a' Ctrl+Z; `paste`
// hands the terminal the text at once, ahead of the program's reads.
const cases = (pageFolder) => [
  {name: 'worked example', keys: '3\r4\r8\r16\r\r', lines: workedExample, status: 0, screenshot: true},
  {
    name: 'a word that is not a number',
    keys: '3\r4\rabc\r',
    lines: ['Zadej pocet: 3', 'Zadej cisla', '4', 'abc',
      ...commandReport(pageFolder, '3\n4\nabc\n').split('\r\n').filter((line) => line !== '')],
    status: 1,
  },
  {
    name: 'the end mark, Ctrl+Z and Enter',
    keys: '2\r\x1a\r',
    lines: ['Zadej pocet: 2', 'Zadej cisla', '^Z', 'Vektor', '0, 0,', 'Prumer je:   0.00'],
    status: 0,
  },
  {
    // A wide character and one of a letter and a mark, erased whole, leave
    // the cursor where they started.
    name: 'Backspace',
    keys: '\u6F22e\u0301\b\b39\b\r4\r8\r16\r\r',
    lines: workedExample,
    status: 0,
  },
  {
    // The first line's 200 spaces wrap over three rows; the program's reads
    // of 128 bytes take the lines a part at a time.
    name: 'lines typed ahead of the program',
    paste: `3\r${' '.repeat(200)}4\r8\r16\r\r`,
    lines: ['Zadej pocet: 3', '', '', `${' '.repeat(40)}4`, '8', '16', '', 'Zadej cisla',
      'Vektor', '4, 8, 16,', 'Prumer je:   9.33'],
    status: 0,
  },
  {name: 'worked example, run again', keys: '3\r4\r8\r16\r\r', lines: workedExample, status: 0},
];

// The page folder over HTTP on a free loopback port.
const serve = (folder) => new Promise((resolve) => {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname).slice(1) || 'index.html';
    const file = path.join(root, name);
    if (path.dirname(file) !== root || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': ContentTypes[path.extname(file)] ?? 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  server.listen(0, '127.0.0.1', () => resolve(server));
});

// In the page: the terminal's rows as shown, without trailing blanks, and
// where its cursor is, which tells an echoed line end from none.
function readTerminal() {
  const rows = [...document.querySelectorAll('#terminal .xterm-rows > div')];
  const lines = rows.map((row) => row.textContent.replace(/\u00A0/g, ' ').trimEnd());
  let cursor = 'hidden';
  rows.forEach((row, index) => {
    const cell = row.querySelector('.xterm-cursor');
    if (!cell) return;
    const before = document.createRange();
    before.setStart(row, 0);
    before.setEndBefore(cell);
    cursor = `${index}:${before.toString().length}`;
  });
  while (lines.length > 0 && lines.at(-1) === '') lines.pop();
  return {lines, cursor, key: `${cursor}\n${lines.join('\n')}`};
}

const main = async () => {
  const [pageFolder, screenshotPath] = process.argv.slice(2);
  if (!pageFolder || !screenshotPath) {
    throw new Error('usage: node browser_test.js PAGE_FOLDER SCREENSHOT.png');
  }
  const server = await serve(pageFolder);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'prumer-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: Chromium, headless: false, args: [...ChromiumArgs, `--user-data-dir=${userDataDir}`],
    timeout: PatienceMs, protocolTimeout: PatienceMs,
  });
  const pageErrors = [];
  // Any wait ends as soon as the page reports an error.
  let reportError;
  const pageError = new Promise((resolve, reject) => {
    reportError = (text) => {
      pageErrors.push(text);
      reject(new Error(`the page reported errors:\n  ${pageErrors.join('\n  ')}`));
    };
  });
  pageError.catch(() => {});
  let passed = 0;
  let failed = 0;
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => reportError(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') reportError(message.text());
    });
    page.setDefaultTimeout(PatienceMs);
    await page.setViewport({width: 960, height: 720});

    const terminal = () => page.evaluate(readTerminal);
    const shown = async () => (await terminal()).lines.map((line) => `  |${line}\n`).join('');
    // Resolves with the predicate's value once it holds, as the page changes.
    const waitFor = async (what, predicate, ...args) => {
      try {
        const handle = await Promise.race([pageError, page.waitForFunction(predicate,
            {polling: 'mutation', timeout: PatienceMs}, ...args)]);
        return handle.jsonValue();
      } catch (error) {
        if (error.name !== 'TimeoutError') throw error;
        throw new Error(`no ${what} within ${PatienceMs / 1000} s; the terminal shows:\n${await shown()}`);
      }
    };
    const readTerminalSource = `(${readTerminal})()`;
    const terminalChanges = (before, what) => waitFor(what,
        new Function('before', `return ${readTerminalSource}.key !== before;`), before);
    // Waits until the terminal has drawn all it was given: it draws on the
    // frame after its input.
    const settled = () => page.evaluate(
        () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

    const press = async (key) => {
      const before = (await terminal()).key;
      if (key === '\x1a') {
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyZ');
        await page.keyboard.up('Control');
      } else if (key > '\x7F') {
        await page.keyboard.sendCharacter(key);
      } else {
        await page.keyboard.press({'\r': 'Enter', '\b': 'Backspace'}[key] ?? key);
      }
      await terminalChanges(before, `echo of ${JSON.stringify(key)}`);
    };
    const paste = (text) => page.evaluate((pasted) => {
      const clipboardData = new DataTransfer();
      clipboardData.setData('text/plain', pasted);
      document.querySelector('#terminal textarea')
          .dispatchEvent(new ClipboardEvent('paste', {clipboardData, bubbles: true, cancelable: true}));
    }, text);
    // The prompt, alone in the terminal: a run's, not a former run's.
    const promptShown = () => waitFor('prompt in a cleared terminal',
        new Function(`const {lines} = ${readTerminalSource};
          return lines.length === 1 && lines[0] === 'Zadej pocet:' && performance.now();`));
    const exitStatusShown = () => waitFor('exit status',
        () => /^exit status/.test(document.getElementById('status').textContent) &&
          document.getElementById('status').textContent);

    const started = Date.now();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const promptAt = await promptShown();
    console.log(`navigation to prompt: ${Math.round(promptAt)} ms in the page ` +
        `(${Date.now() - started} ms as the test saw it)`);

    for (const [index, testCase] of cases(pageFolder).entries()) {
      try {
        if (index > 0) {
          await page.click('#run-again');
          await promptShown();
        }
        if (testCase.paste) {
          const before = (await terminal()).key;
          await paste(testCase.paste);
          await terminalChanges(before, 'echo of the pasted lines');
        }
        for (const key of testCase.keys ?? '') await press(key);
        const status = await exitStatusShown();
        await settled();
        const {lines} = await terminal();
        const mismatch = lines.length !== testCase.lines.length ||
          lines.some((line, i) => line !== testCase.lines[i]);
        if (mismatch) {
          throw new Error(`the terminal shows:\n${await shown()}but a console shows:\n` +
            testCase.lines.map((line) => `  |${line}\n`).join(''));
        }
        if (status !== `exit status ${testCase.status}`) {
          throw new Error(`status "${status}", not "exit status ${testCase.status}"`);
        }
        if (await page.$eval('#run-again', (button) => button.disabled)) {
          throw new Error('"Run again" is disabled after the end');
        }
        // A finished run reads nothing: a key typed now changes nothing.
        const after = (await terminal()).key;
        await page.keyboard.press('KeyX');
        await settled();
        if ((await terminal()).key !== after) throw new Error('a key typed after the end reached the terminal');
        if (testCase.screenshot) await page.screenshot({path: screenshotPath});
        if (pageErrors.length > 0) await pageError;
        console.log(`ok - ${testCase.name}`);
        ++passed;
      } catch (error) {
        console.log(`not ok - ${testCase.name}: ${error.message}`);
        ++failed;
        break;
      }
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  }
  console.log(`${passed} passed, ${failed} failed`);
  if (failed > 0) process.exitCode = 1;
};

main().catch((error) => {
  console.error(`browser test: ${error.message}`);
  process.exitCode = 1;
});
