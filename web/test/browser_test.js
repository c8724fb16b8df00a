'use strict';
// The page in a real browser, used as people use it: typed into key by key,
// pasted into, driven by the keyboard alone, on a phone's screen, given a
// file and asked for its output. Each case compares what the terminal holds,
// read through the terminal's own interface, with a console's transcript,
// and the exit status shown under it. Every step waits for what the page
// does in answer (the terminal changing, the status appearing, a file
// arriving), each wait bounded only against a page that hangs:
// PRUMER_TEST_PATIENCE seconds, 300 unless set, as for the suites that run
// the program. Any page error, console error or refused load fails the run.
//
//   node web/test/browser_test.js ENGINE PAGE_FOLDER OUTPUT_FOLDER [NATIVE_PROGRAM]
//
// ENGINE is chromium or firefox; a browser that is not installed is a skip
// (exit status 77). OUTPUT_FOLDER receives the screenshots. NATIVE_PROGRAM,
// the host's own build, gives the bytes a file's run must save.
// PRUMER_PAGE_LARGE_INPUT, where set, names a large file to time a run on.

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const SkippedStatus = 77;
const PatienceMs = (() => {
  const given = process.env.PRUMER_TEST_PATIENCE;
  if (given === undefined || given === '') return 300_000;
  if (!/^[1-9][0-9]*$/.test(given)) {
    throw new Error(`PRUMER_TEST_PATIENCE must be a number of seconds, not ${given}`);
  }
  return Number(given) * 1000;
})();
const Engines = {
  chromium: {
    executablePath: '/usr/bin/chromium',
    browser: 'chrome',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  },
  firefox: {executablePath: '/usr/bin/firefox-esr', browser: 'firefox'},
};
const ContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};
const TerminalBackground = '#1d1f21';
const ContrastNeeded = 4.5;

const workedExample = [
  'Zadej pocet: 3', 'Zadej cisla', '4', '8', '16', 'Vektor', '4, 8, 16,', 'Prumer je:   9.33',
];

// What prumer.js, as a command under Node.js, writes for `input`.
const commandRun = (pageFolder, input) => {
  const run = childProcess.spawnSync(process.execPath, [path.join(pageFolder, 'prumer.js')], {input});
  return {stdout: run.stdout.toString(), stderr: run.stderr.toString(), status: run.status};
};
const linesOf = (text) => text.split('\r\n').map((line) => line.trimEnd()).filter((line) => line !== '');
// What follows the line "Zadej cisla" in a run's output: what a console shows
// after the last typed line.
const afterNumbersPrompt = (stdout) => linesOf(stdout.slice(stdout.indexOf('Zadej cisla\r\n') + 13));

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

// In the page, installed before its own scripts: the terminal's lines as it
// holds them, a line that wrapped joined again, without trailing blanks, and
// where its cursor is, which tells an echoed line end from none; and every
// refused load reported as a console error.
const pageHelpers = `
  window.readScreen = () => {
    const buffer = window.prumerTerminal.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; ++y) {
      const line = buffer.getLine(y);
      const text = line.translateToString(false);
      if (line.isWrapped && lines.length > 0) lines[lines.length - 1] += text;
      else lines.push(text);
    }
    const trimmed = lines.map((line) => line.trimEnd());
    while (trimmed.length > 0 && trimmed.at(-1) === '') trimmed.pop();
    const cursor = (buffer.baseY + buffer.cursorY) + ':' + buffer.cursorX;
    return {lines: trimmed, key: cursor + '\\n' + trimmed.join('\\n')};
  };
  document.addEventListener('securitypolicyviolation', (event) => {
    console.error('refused by the page policy: ' + event.violatedDirective + ' ' + event.blockedURI);
  });`;

// Contrast of two sRGB colours, as WCAG 2.2 computes it.
const contrast = (first, second) => {
  const luminance = ([r, g, b]) => [r, g, b].map((channel) => {
    const value = channel / 255;
    return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, value, i) => sum + value * [0.2126, 0.7152, 0.0722][i], 0);
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
};
const rgb = (css) => {
  if (css.startsWith('#')) return [1, 3, 5].map((i) => parseInt(css.slice(i, i + 2), 16));
  return css.match(/[\d.]+/g).slice(0, 3).map(Number);
};

// A file the system refuses to read even to its administrator: a write-only
// file of the kernel's.
const unreadableFile = () => ['/sys/bus/pci/drivers_probe', '/sys/bus/pci/rescan'].find((file) => {
  try {
    fs.closeSync(fs.openSync(file, 'r'));
    return false;
  } catch (error) {
    return error.code === 'EACCES';
  }
});

// The file a download gives, once the browser has finished writing it: it
// writes into a file of another name and renames it.
const downloadedInto = (folder) => async (name) => {
  const deadline = Date.now() + PatienceMs;
  for (;;) {
    const names = fs.readdirSync(folder);
    if (names.includes(name) && !names.some((other) => /\.(part|crdownload)$/.test(other))) {
      return path.join(folder, name);
    }
    if (Date.now() > deadline) throw new Error(`no download of ${name} within ${PatienceMs / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

const main = async () => {
  const [engineName, pageFolder, outputFolder, nativeProgram] = process.argv.slice(2);
  const engine = Engines[engineName];
  if (!engine || !pageFolder || !outputFolder) {
    throw new Error('usage: node browser_test.js chromium|firefox PAGE_FOLDER OUTPUT_FOLDER [NATIVE_PROGRAM]');
  }
  if (!fs.existsSync(engine.executablePath)) {
    console.log(`skipped: ${engineName} is not installed (${engine.executablePath})`);
    process.exitCode = SkippedStatus;
    return;
  }
  const isChromium = engineName === 'chromium';
  fs.mkdirSync(outputFolder, {recursive: true});
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `prumer-${engineName}-`));
  const downloads = path.join(scratch, 'downloads');
  fs.mkdirSync(downloads);
  const downloaded = downloadedInto(downloads);
  const server = await serve(pageFolder);
  const address = `http://127.0.0.1:${server.address().port}/`;
  const launching = Date.now();
  const browser = await puppeteer.launch({
    ...engine, headless: true, timeout: PatienceMs, protocolTimeout: PatienceMs,
    ...(isChromium ?
      {args: [...engine.args, `--user-data-dir=${path.join(scratch, 'profile')}`]} :
      {
        extraPrefsFirefox: {
          // The clipboard a test pastes from is written without a click.
          'dom.events.testing.asyncClipboard': true,
          'browser.download.dir': downloads,
          'browser.download.folderList': 2,
          'browser.download.useDownloadDir': true,
          'browser.download.always_ask_before_handling_new_types': false,
          'browser.helperApps.neverAsk.saveToDisk': 'text/plain',
          // The downloads panel would take the focus from the page.
          'browser.download.alwaysOpenPanel': false,
        },
      }),
  });
  const launched = Date.now();
  const launchMs = launched - launching;
  if (isChromium) {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  }

  const pageErrors = [];
  // Any wait ends as soon as a page reports an error.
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

  const openPage = async (setUp) => {
    const page = await browser.newPage();
    page.on('pageerror', (error) => reportError(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') reportError(message.text());
    });
    page.setDefaultTimeout(PatienceMs);
    await page.evaluateOnNewDocument(pageHelpers);
    await setUp(page);
    return page;
  };

  // The steps a case takes on one page.
  const stepsOn = (page) => {
    const screen = () => page.evaluate(() => window.readScreen());
    const shown = async () => (await screen()).lines.map((line) => `  |${line}\n`).join('');
    // Resolves with the predicate's value once it holds, as the page changes.
    const waitFor = async (what, predicate, ...args) => {
      try {
        const handle = await Promise.race([pageError, page.waitForFunction(predicate,
            {polling: 'mutation', timeout: PatienceMs}, ...args)]);
        return handle.jsonValue();
      } catch (error) {
        if (error.name !== 'TimeoutError') throw error;
        throw new Error(`no ${what} within ${PatienceMs / 1000} s; the terminal shows:\n${await shown()}`,
            {cause: error});
      }
    };
    const screenChanges = (before, what) => waitFor(what, (key) => window.readScreen().key !== key, before);
    // Waits until the terminal has drawn all it was given: it draws on the
    // frame after its input.
    const settled = () => page.evaluate(
        () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const programIdle = () => waitFor('the program to wait for a line or end',
        () => document.getElementById('announcements').getAttribute('aria-busy') === 'false');
    const press = async (key) => {
      const before = (await screen()).key;
      if (key === '\x1a') {
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyZ');
        await page.keyboard.up('Control');
      } else if (key > '\x7F') {
        await page.keyboard.sendCharacter(key);
      } else {
        await page.keyboard.press({'\r': 'Enter', '\b': 'Backspace'}[key] ?? key);
      }
      await screenChanges(before, `echo of ${JSON.stringify(key)}`);
      // A line hands the program its turn: the next key waits until the
      // program waits again, or a console would show it amid the output.
      if (key === '\r') await programIdle();
    };
    // Text pasted as a visitor pastes it. Chromium takes a paste event that
    // carries its text; Firefox gives such an event no text, but pastes its
    // clipboard into the terminal on the editing command.
    const paste = async (text) => {
      const before = (await screen()).key;
      await page.evaluate(async (pasted, synthetic) => {
        const input = document.querySelector('#terminal textarea');
        input.focus();
        if (synthetic) {
          const clipboardData = new DataTransfer();
          clipboardData.setData('text/plain', pasted);
          input.dispatchEvent(new ClipboardEvent('paste', {clipboardData, bubbles: true, cancelable: true}));
        } else {
          await navigator.clipboard.writeText(pasted);
          document.execCommand('paste');
        }
      }, text, isChromium);
      await screenChanges(before, 'echo of the pasted text');
    };
    // The prompt, alone in the terminal: a run's, not a former run's.
    const promptShown = () => waitFor('prompt in a cleared terminal', () => {
      const {lines} = window.readScreen();
      return lines.length === 1 && lines[0] === 'Zadej pocet:' && performance.now();
    });
    const exitStatusShown = () => waitFor('exit status', () => {
      const text = document.getElementById('status').textContent;
      return /^exit status/.test(text) && text;
    });
    const expectScreen = async (expected) => {
      await settled();
      const {lines} = await screen();
      if (lines.length !== expected.length || lines.some((line, i) => line !== expected[i])) {
        throw new Error(`the terminal shows:\n${await shown()}but a console shows:\n` +
          expected.map((line) => `  |${line}\n`).join(''));
      }
    };
    const expectStatus = async (exitStatus) => {
      const status = await exitStatusShown();
      if (status !== `exit status ${exitStatus}`) throw new Error(`status "${status}", not "exit status ${exitStatus}"`);
    };
    // What a screen reader has been given of the run: what each turn of the
    // program wrote, the report included, once each and in order, without
    // trailing blanks.
    const expectAnnounced = async (expected) => {
      const announced = await page.$$eval('#announcements p', (entries) => entries.map(
          (entry) => entry.textContent.split('\n').map((line) => line.trimEnd()).join('\n')));
      if (announced.join('\n---\n') !== expected.join('\n---\n')) {
        const show = (entries) => entries.map((entry) => `  |${entry.replace(/\n/g, '\n  |')}\n  ---\n`).join('');
        throw new Error(`a screen reader is given:\n${show(announced)}but the program wrote:\n${show(expected)}`);
      }
    };
    const focused = () => page.evaluate(() => {
      const active = document.activeElement;
      const terminal = document.getElementById('terminal');
      const shownOn = terminal.contains(active) ? terminal : active;
      const style = getComputedStyle(shownOn);
      return {
        id: terminal.contains(active) ? 'terminal' : active.id,
        outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
      };
    });
    const expectFocus = async (id) => {
      const now = await focused();
      if (now.id !== id) throw new Error(`the focus is on "${now.id}", not on "${id}"`);
      if (!now.outline) throw new Error(`"${id}" has the focus but shows no outline`);
    };
    const runAgain = async () => {
      await page.click('#run-again');
      await promptShown();
      await expectFocus('terminal');
    };
    return {
      screen, settled, press, paste, promptShown, exitStatusShown, expectScreen, expectStatus,
      expectAnnounced, expectFocus, runAgain, waitFor,
    };
  };

  const figures = [];
  const runCase = async (name, body) => {
    try {
      await body();
      if (pageErrors.length > 0) await pageError;
      console.log(`ok - ${name}`);
      ++passed;
    } catch (error) {
      console.log(`not ok - ${name}: ${error.message}`);
      ++failed;
    }
  };
  const skipCase = (name, reason) => console.log(`skipped - ${name}: ${reason}`);

  try {
    const page = await openPage((opened) => opened.setViewport({width: 960, height: 720}));
    const steps = stepsOn(page);
    const started = Date.now();
    await page.goto(address);
    const promptAt = await steps.promptShown();
    const startUp = await page.evaluate(() => {
      const at = (name) => Math.round(performance.getEntriesByName(name)[0]?.startTime ?? NaN);
      const navigation = performance.getEntriesByType('navigation')[0];
      return `page received ${Math.round(navigation.responseEnd)}, read ${Math.round(navigation.domInteractive)}, ` +
        `its scripts fetched and run ${at('prumer: scripts run')}, terminal open ${at('prumer: terminal open')}, module fetched ${at('prumer: module fetched')}, ` +
        `compiled and instantiated ${at('prumer: module instantiated')}`;
    });
    figures.push(`browser started in ${launchMs} ms; first navigation to the prompt: ` +
      `${Math.round(promptAt)} ms in the page (${Date.now() - started} ms as the test saw it; ${startUp} ms)`);

    const typed = async (keys) => {
      for (const key of keys) await steps.press(key);
    };
    await runCase('worked example', async () => {
      await steps.expectFocus('terminal');
      await typed('3\r4\r8\r16\r\r');
      await steps.expectStatus(0);
      await steps.expectScreen(workedExample);
      await steps.expectAnnounced(['Zadej pocet:', 'Zadej cisla', 'Vektor\n4, 8, 16,\nPrumer je:   9.33']);
      // A finished run reads nothing: a key typed now changes nothing.
      const after = (await steps.screen()).key;
      await page.keyboard.press('KeyX');
      await steps.settled();
      if ((await steps.screen()).key !== after) throw new Error('a key typed after the end reached the terminal');
      await page.screenshot({path: path.join(outputFolder, `page-${engineName}.png`)});
    });

    await runCase('a word that is not a number: the report, its colour, what is announced', async () => {
      await steps.runAgain();
      await typed('3\r4\rabc\r');
      await steps.expectStatus(1);
      const report = linesOf(commandRun(pageFolder, '3\n4\nabc\n').stderr);
      await steps.expectScreen(['Zadej pocet: 3', 'Zadej cisla', '4', 'abc', ...report]);
      await steps.expectAnnounced(['Zadej pocet:', 'Zadej cisla', report.join('\n')]);
      const colours = await page.evaluate(() => {
        const reportCell = document.querySelector('#terminal .xterm-rows span.xterm-fg-9');
        const status = document.getElementById('status');
        return {
          report: reportCell && getComputedStyle(reportCell).color,
          status: getComputedStyle(status).color,
          statusFailed: status.classList.contains('failed'),
          page: getComputedStyle(document.documentElement).backgroundColor,
        };
      });
      if (!colours.report) throw new Error('the report is not shown in the report\'s colour');
      const reportContrast = contrast(rgb(colours.report), rgb(TerminalBackground));
      if (reportContrast < ContrastNeeded) throw new Error(`the report's contrast is ${reportContrast.toFixed(2)}:1`);
      if (!colours.statusFailed) throw new Error('the status line does not look failed');
      const statusContrast = contrast(rgb(colours.status), rgb(colours.page));
      if (statusContrast < ContrastNeeded) throw new Error(`the failed status's contrast is ${statusContrast.toFixed(2)}:1`);
      if (isChromium) {
        const tree = await page.accessibility.snapshot({interestingOnly: true});
        const find = (node) => (node.role === 'log' ? node : (node.children ?? []).map(find).find(Boolean));
        if (!find(tree)) throw new Error('no log of the program\'s output in the accessibility tree');
      }
    });

    await runCase('no accessibility violation, with the report on screen', async () => {
      await page.evaluate(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
      const violations = await page.evaluate(async () => (await window.axe.run(document)).violations.map(
          (violation) => `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target).join(', ')}`));
      if (violations.length > 0) throw new Error(`axe-core finds:\n  ${violations.join('\n  ')}`);
    });

    await runCase('the end mark, Ctrl+Z and Enter', async () => {
      await steps.runAgain();
      await typed('2\r\x1a\r');
      await steps.expectStatus(0);
      await steps.expectScreen(['Zadej pocet: 2', 'Zadej cisla', '^Z', 'Vektor', '0, 0,', 'Prumer je:   0.00']);
    });

    await runCase('Backspace over a wide character and a letter with a mark', async () => {
      await steps.runAgain();
      await typed('\u6F22e\u0301\b\b39\b\r4\r8\r16\r\r');
      await steps.expectStatus(0);
      await steps.expectScreen(workedExample);
    });

    await runCase('lines pasted ahead of the program, read 128 bytes at a time', async () => {
      await steps.runAgain();
      await steps.paste(`3\r\n${' '.repeat(200)}4\r\n8\n16\n\n`);
      await steps.expectStatus(0);
      await steps.expectScreen(['Zadej pocet: 3', `${' '.repeat(200)}4`, '8', '16', '', 'Zadej cisla',
        'Vektor', '4, 8, 16,', 'Prumer je:   9.33']);
    });

    await runCase('a column of 2,000 numbers pasted', async () => {
      await steps.runAgain();
      const numbers = Array.from({length: 2000}, (unused, i) => String(i * 37 - 5000));
      const column = `2000\n${numbers.join('\n')}\n\n`;
      const pastedAt = await page.evaluate(() => performance.now());
      await steps.paste(column);
      await steps.expectStatus(0);
      const doneAt = await page.evaluate(() => performance.now());
      figures.push(`2,000 numbers pasted: ${Math.round(doneAt - pastedAt)} ms from the paste to the exit status`);
      const output = commandRun(pageFolder, column).stdout;
      await steps.expectScreen(['Zadej pocet: 2000', ...numbers, '', 'Zadej cisla', ...afterNumbersPrompt(output)]);
    });

    await runCase('the keyboard alone', async () => {
      await steps.runAgain();
      const controls = ['end-input', 'run-again', 'open-file', 'save-output'];
      for (const control of controls) {
        await page.keyboard.press('Tab');
        await steps.expectFocus(control);
      }
      await page.keyboard.down('Shift');
      for (const control of [...controls.slice(0, -1)].reverse()) {
        await page.keyboard.press('Tab');
        await steps.expectFocus(control);
      }
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      await steps.expectFocus('terminal');
      await typed('2\r5\r');
      await page.keyboard.press('Tab');
      await steps.expectFocus('end-input');
      await page.keyboard.press(' ');
      await steps.expectStatus(0);
      await steps.expectScreen(['Zadej pocet: 2', 'Zadej cisla', '5', '^Z', 'Vektor', '5, 0,', 'Prumer je:   2.50']);
      // Run again with Enter: the focus goes on to it and the new run has it.
      for (let presses = 0; (await page.evaluate(() => document.activeElement.id)) !== 'run-again'; ++presses) {
        if (presses === controls.length + 2) throw new Error('Tab does not reach "Run again"');
        await page.keyboard.press('Tab');
      }
      await page.keyboard.press('Enter');
      await steps.promptShown();
      await steps.expectFocus('terminal');
    });

    await runCase('a file as standard input, its output saved', async () => {
      if (!nativeProgram || !fs.existsSync(nativeProgram)) {
        throw new Error(`the host's program (${nativeProgram}) is needed to compare the saved output with`);
      }
      const input = '5\n10\n-3\n0x10\n  7 and the rest\n1\n\n';
      const file = path.join(scratch, 'numbers.txt');
      fs.writeFileSync(file, input);
      const native = childProcess.spawnSync(nativeProgram, [], {input});
      await (await page.$('#input-file')).uploadFile(file);
      await steps.expectStatus(native.status);
      await steps.expectScreen(linesOf(native.stdout.toString()));
      await steps.expectFocus('terminal');
      await page.click('#save-output');
      const saved = await downloaded('prumer-output.txt');
      if (!fs.readFileSync(saved).equals(native.stdout)) {
        throw new Error(`the saved output is ${JSON.stringify(fs.readFileSync(saved).toString())}, ` +
          `not ${JSON.stringify(native.stdout.toString())}`);
      }
    });

    const unreadable = unreadableFile();
    if (unreadable) {
      await runCase('a file that cannot be read runs nothing', async () => {
        await steps.runAgain();
        await (await page.$('#input-file')).uploadFile(unreadable);
        const message = await steps.waitFor('message', () => document.getElementById('message').textContent);
        if (!message.startsWith(`Could not read ${path.basename(unreadable)}:`) || !message.endsWith('Nothing was run.')) {
          throw new Error(`the message is "${message}"`);
        }
        await steps.expectScreen(['Zadej pocet:']);
        await steps.press('3');
      });
    } else {
      skipCase('a file that cannot be read runs nothing', 'this system has no file that refuses to be read');
    }
    // A figure, not a check of speed: how long a large file takes from its
    // choice to the exit status, and the longest the page went without
    // drawing a frame meanwhile.
    const largeInput = process.env.PRUMER_PAGE_LARGE_INPUT;
    if (largeInput) {
      await runCase(`a large file as standard input, ${path.basename(largeInput)}`, async () => {
        await steps.runAgain();
        const chosenAt = await page.evaluate(() => {
          window.longestFrameGap = 0;
          let last = performance.now();
          const frame = (now) => {
            window.longestFrameGap = Math.max(window.longestFrameGap, now - last);
            last = now;
            requestAnimationFrame(frame);
          };
          requestAnimationFrame(frame);
          return performance.now();
        });
        await (await page.$('#input-file')).uploadFile(largeInput);
        await steps.exitStatusShown();
        const {doneAt, longestGap} = await page.evaluate(
            () => ({doneAt: performance.now(), longestGap: window.longestFrameGap}));
        figures.push(`${path.basename(largeInput)} (${fs.statSync(largeInput).size} bytes) opened: ` +
          `${Math.round(doneAt - chosenAt)} ms from its choice to the exit status, ` +
          `at most ${Math.round(longestGap)} ms between two frames`);
      });
    }
    await page.close();

    if (isChromium) {
      await runCase('a phone: typing by insertText and composition, End input, no sideways scrolling, turned on its side', async () => {
        const phone = await openPage((opened) => opened.emulate({
          viewport: {width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true,
            isLandscape: false},
          userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
            'Chrome/130.0 Mobile Safari/537.36',
        }));
        const on = stepsOn(phone);
        await phone.goto(address);
        await on.promptShown();
        await phone.tap('#terminal');
        const session = await phone.createCDPSession();
        const compose = async (word) => {
          for (let end = 1; end <= word.length; ++end) {
            await session.send('Input.imeSetComposition',
                {text: word.slice(0, end), selectionStart: end, selectionEnd: end});
          }
          const before = (await on.screen()).key;
          await session.send('Input.insertText', {text: word});
          await on.waitFor('the composed word', (key) => window.readScreen().key !== key, before);
        };
        const numbers = ['123456', '234567', '345678', '456789', '567890'];
        await phone.keyboard.sendCharacter('6');
        await on.press('\r');
        for (const [i, number] of numbers.entries()) {
          if (i % 2 === 0) {
            for (const digit of number) await phone.keyboard.sendCharacter(digit);
          } else {
            await compose(number);
          }
          await on.press('\r');
        }
        await phone.tap('#end-input');
        await on.expectStatus(0);
        const output = commandRun(pageFolder, `6\r\n${numbers.join('\r\n')}\r\n\x1a\r\n`).stdout;
        await on.expectScreen(['Zadej pocet: 6', 'Zadej cisla', ...numbers, '^Z', ...afterNumbersPrompt(output)]);
        const layout = await phone.evaluate(() => ({
          columns: window.prumerTerminal.cols,
          pageWidth: document.documentElement.scrollWidth,
          screenWidth: window.innerWidth,
          terminalRight: document.querySelector('#terminal .xterm-screen').getBoundingClientRect().right,
          boxRight: document.getElementById('terminal').getBoundingClientRect().right,
        }));
        if (layout.pageWidth > layout.screenWidth || layout.terminalRight > layout.boxRight) {
          throw new Error(`the page scrolls sideways: ${JSON.stringify(layout)}`);
        }
        if (afterNumbersPrompt(output)[1].length <= layout.columns) throw new Error('the listing did not need to wrap');
        await phone.screenshot({path: path.join(outputFolder, 'page-phone.png')});
        // Turned on its side, the terminal widens with the screen.
        await phone.setViewport({width: 851, height: 393, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true,
          isLandscape: true});
        const widened = await on.waitFor('the terminal to widen', (columns) => window.prumerTerminal.cols > columns &&
            document.documentElement.scrollWidth <= window.innerWidth && window.prumerTerminal.cols, layout.columns);
        await on.expectScreen(['Zadej pocet: 6', 'Zadej cisla', ...numbers, '^Z', ...afterNumbersPrompt(output)]);
        figures.push(`a phone's terminal: ${layout.columns} columns upright, ${widened} on its side`);
        await phone.close();
      });
    } else {
      skipCase('a phone', 'device emulation (touch, a phone\'s screen, composition) is Chromium\'s alone');
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(scratch, {recursive: true, force: true});
  }
  for (const figure of figures) console.log(`${engineName}: ${figure}`);
  console.log(`${passed} passed, ${failed} failed`);
  if (failed > 0) process.exitCode = 1;
};

main().catch((error) => {
  console.error(`browser test: ${error.message}`);
  process.exitCode = 1;
});
