'use strict';
// The browser test's cases, in the order they run. The first ones share the
// page served at the start, each leaving it as the next expects (the report
// on screen for axe-core, a run to start again); those after them open
// pages of their own. `engines` names the engines a case runs in, all where
// absent; `skip` says why the others cannot run it.
/* global window, document, getComputedStyle, requestAnimationFrame, matchMedia, createPrumer */

const fs = require('fs');
const path = require('path');
const {SitePolicy, commandRun, serve, unreadableFile} = require('./support');
const {stepsOn} = require('./steps');

const TerminalBackground = '#1d1f21';
const ContrastNeeded = 4.5;

const workedExample = [
  'Zadej pocet: 3', 'Zadej cisla', '4', '8', '16', 'Vektor', '4, 8, 16,', 'Prumer je:   9.33',
];

const linesOf = (text) => text.toString().split('\r\n').map((line) => line.trimEnd()).filter((line) => line !== '');
// What follows the line "Zadej cisla" in a run's output: what a console shows
// after the last typed line.
const afterNumbersPrompt = (stdout) => {
  const text = stdout.toString();
  return linesOf(text.slice(text.indexOf('Zadej cisla\r\n') + 13));
};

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

// The worked example typed key by key into a fresh run, as a console shows it.
const runWorkedExample = async (steps) => {
  await steps.type('3\r4\r8\r16\r\r');
  await steps.expectStatus(0);
  await steps.expectScreen(workedExample);
};

// The sizes the page is looked at under a strict site's policy: a desktop's
// window, and a phone's screen upright and on its side.
const StrictViews = [[960, 720, 'desktop'], [360, 740, 'upright'], [740, 360, 'sideways']];

const folderUrl = (file) => new URL(`file://${path.resolve(file)}`).href;

const cases = [
  {
    name: 'the worked example, typed key by key, and what a screen reader is given',
    run: async ({shared, engine, outputFolder}) => {
      const steps = await shared();
      await steps.expectSaveEnabled();
      await steps.expectFocus('terminal');
      await runWorkedExample(steps);
      await steps.expectAnnounced(['Zadej pocet:', 'Zadej cisla', 'Vektor\n4, 8, 16,\nPrumer je:   9.33']);
      // A finished run reads nothing: a key typed now changes nothing.
      const after = (await steps.screen()).key;
      await steps.page.press('x');
      await steps.settled();
      if ((await steps.screen()).key !== after) throw new Error('a key typed after the end reached the terminal');
      await steps.page.screenshot(path.join(outputFolder, `page-${engine}.png`));
    },
  },
  {
    name: 'the language of each part: the page English, the terminal Czech, its texts explained',
    run: async ({shared}) => {
      const steps = await shared();
      const marks = await steps.page.evaluate(() => ({
        page: document.documentElement.lang,
        terminal: document.getElementById('terminal').lang,
        announcements: document.getElementById('announcements').lang,
        explained: document.getElementById('czech-texts')?.textContent.replace(/\s+/g, ' '),
        markedCzech: [...document.querySelectorAll('#czech-texts [lang="cs"]')].map((part) => part.textContent),
      }));
      const wrong = [['page', 'en'], ['terminal', 'cs'], ['announcements', 'cs']].filter(
          ([part, lang]) => marks[part] !== lang).map(([part, lang]) => `the ${part} is lang="${marks[part]}", not "${lang}"`);
      if (marks.explained === undefined) wrong.push('no paragraph #czech-texts');
      for (const [text, meaning] of [['Zadej pocet', 'enter the count'], ['Zadej cisla', 'enter the numbers'],
        ['Vektor', 'the list'], ['Prumer je', 'the mean is']]) {
        const at = marks.explained?.indexOf(text) ?? -1;
        if (at < 0 || marks.explained.toLowerCase().indexOf(meaning, at) < 0) {
          wrong.push(`#czech-texts does not say that "${text}" means "${meaning}"`);
        }
        if (!marks.markedCzech.includes(text)) wrong.push(`"${text}" in #czech-texts is not marked lang="cs"`);
      }
      if (wrong.length > 0) throw new Error(wrong.join('; '));
    },
  },
  {
    name: 'a word that is not a number: the report, its colour, the status in plain words, what is announced',
    run: async ({shared, engine, pageFolder}) => {
      const steps = await shared();
      await steps.runAgain();
      await steps.type('3\r4\rabc\r');
      const status = await steps.expectStatus(1);
      if (!/not a whole number/.test(status) || !/Run again/.test(status)) {
        throw new Error(`the status "${status}" does not say the input was not a whole number and to Run again`);
      }
      const report = linesOf(commandRun(pageFolder, '3\n4\nabc\n').stderr);
      await steps.expectScreen(['Zadej pocet: 3', 'Zadej cisla', '4', 'abc', ...report]);
      await steps.expectAnnounced(['Zadej pocet:', 'Zadej cisla', report.join('\n')]);
      await steps.expectMarkedEnglish(report.join('\n'));
      const colours = await steps.page.evaluate(() => {
        const reportCell = document.querySelector('#terminal .xterm-rows span.xterm-fg-9');
        const statusLine = document.getElementById('status');
        return {
          report: reportCell && getComputedStyle(reportCell).color,
          status: getComputedStyle(statusLine).color,
          statusFailed: statusLine.classList.contains('failed'),
          page: getComputedStyle(document.documentElement).backgroundColor,
        };
      });
      if (!colours.report) throw new Error('the report is not shown in the report\'s colour');
      const reportContrast = contrast(rgb(colours.report), rgb(TerminalBackground));
      if (reportContrast < ContrastNeeded) throw new Error(`the report's contrast is ${reportContrast.toFixed(2)}:1`);
      if (!colours.statusFailed) throw new Error('the status line does not look failed');
      const statusContrast = contrast(rgb(colours.status), rgb(colours.page));
      if (statusContrast < ContrastNeeded) throw new Error(`the failed status's contrast is ${statusContrast.toFixed(2)}:1`);
      if (engine === 'chromium') {
        const tree = await steps.page.raw.accessibility.snapshot({interestingOnly: true});
        const find = (node) => (node.role === 'log' ? node : (node.children ?? []).map(find).find(Boolean));
        if (!find(tree)) throw new Error('no log of the program\'s output in the accessibility tree');
      }
    },
  },
  {
    name: 'no accessibility violation, with the report on screen',
    run: async ({shared}) => {
      const steps = await shared();
      const axe = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
      await steps.page.evaluate(`() => { ${axe}\n}`);
      const violations = await steps.page.evaluate(async () => (await window.axe.run(document)).violations.map(
          (violation) => `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target).join(', ')}`));
      if (violations.length > 0) throw new Error(`axe-core finds:\n  ${violations.join('\n  ')}`);
    },
  },
  {
    name: 'the end mark, Ctrl+Z and Enter',
    run: async ({shared}) => {
      const steps = await shared();
      await steps.runAgain();
      await steps.type('2\r\x1a\r');
      await steps.expectStatus(0);
      await steps.expectScreen(['Zadej pocet: 2', 'Zadej cisla', '^Z', 'Vektor', '0, 0,', 'Prumer je:   0.00']);
    },
  },
  {
    name: 'Backspace over a wide character and a letter with a mark',
    run: async ({shared}) => {
      const steps = await shared();
      await steps.runAgain();
      await steps.type('\u6F22e\u0301\b\b39\b\r4\r8\r16\r\r');
      await steps.expectStatus(0);
      await steps.expectScreen(workedExample);
    },
  },
  {
    name: 'lines pasted ahead of the program, read 128 bytes at a time',
    run: async ({shared}) => {
      const steps = await shared();
      await steps.runAgain();
      await steps.paste(`3\r\n${' '.repeat(200)}4\r\n8\n16\n\n`);
      await steps.expectStatus(0);
      await steps.expectScreen(['Zadej pocet: 3', `${' '.repeat(200)}4`, '8', '16', '', 'Zadej cisla',
        'Vektor', '4, 8, 16,', 'Prumer je:   9.33']);
    },
  },
  {
    name: 'a column of 2,000 numbers pasted',
    run: async ({shared, pageFolder, figure}) => {
      const steps = await shared();
      await steps.runAgain();
      const numbers = Array.from({length: 2000}, (unused, i) => String(i * 37 - 5000));
      const column = `2000\n${numbers.join('\n')}\n\n`;
      const pastedAt = await steps.page.evaluate(() => performance.now());
      await steps.paste(column);
      await steps.expectStatus(0);
      const doneAt = await steps.page.evaluate(() => performance.now());
      figure(`2,000 numbers pasted: ${Math.round(doneAt - pastedAt)} ms from the paste to the exit status`);
      const output = commandRun(pageFolder, column).stdout;
      await steps.expectScreen(['Zadej pocet: 2000', ...numbers, '', 'Zadej cisla', ...afterNumbersPrompt(output)]);
      // The listing is read out in part, and the page says so in English.
      await steps.expectMarkedEnglish(' and more, on the screen');
    },
  },
  {
    name: 'the keyboard alone: Tab through the controls, End input by Space, Run again by Enter',
    run: async ({shared}) => {
      const steps = await shared();
      const {page} = steps;
      await steps.runAgain();
      const controls = ['end-input', 'run-again', 'open-file', 'save-output'];
      for (const control of controls) {
        await page.press('Tab');
        await steps.expectFocus(control);
      }
      for (const control of [...controls.slice(0, -1)].reverse()) {
        await page.press('Shift+Tab');
        await steps.expectFocus(control);
      }
      await page.press('Shift+Tab');
      await steps.expectFocus('terminal');
      await steps.type('2\r5\r');
      await page.press('Tab');
      await steps.expectFocus('end-input');
      await page.press(' ');
      await steps.expectStatus(0);
      await steps.expectScreen(['Zadej pocet: 2', 'Zadej cisla', '5', '^Z', 'Vektor', '5, 0,', 'Prumer je:   2.50']);
      // End input is disabled once the run ends: the focus goes on to the
      // next thing to do, never to the page's body.
      await steps.expectFocus('run-again');
      await page.press('Enter');
      await steps.promptShown();
      await steps.expectFocus('terminal');
    },
  },
  {
    name: 'a file as standard input, its output saved byte for byte as the Node.js command writes it',
    run: async ({shared, pageFolder, scratch}) => {
      const steps = await shared();
      const input = '5\n10\n-3\n0x10\n  7 and the rest\n1\n\n';
      const file = path.join(scratch, 'numbers.txt');
      fs.writeFileSync(file, input);
      const command = commandRun(pageFolder, input);
      await steps.page.uploadFile('#input-file', file);
      await steps.expectStatus(command.status);
      await steps.expectScreen(linesOf(command.stdout));
      await steps.expectFocus('terminal');
      await steps.expectSaveEnabled();
      const saved = await steps.page.download('#save-output', 'prumer-output.txt', command.stdout.length);
      if (!saved.equals(command.stdout)) {
        throw new Error(`the saved output is ${JSON.stringify(saved.toString())}, ` +
          `not ${JSON.stringify(command.stdout.toString())}`);
      }
    },
  },
  {
    name: 'a file whose listing is megabytes long: the terminal and the saved output hold it to its end',
    run: async ({shared, pageFolder, scratch, figure}) => {
      const steps = await shared();
      const count = 300000;
      const numbers = Array.from({length: count}, (unused, i) => String(i * 7919 - 1000000000));
      const input = `${count}\n${numbers.join('\n')}\n\n`;
      const file = path.join(scratch, 'many-numbers.txt');
      fs.writeFileSync(file, input);
      const command = commandRun(pageFolder, input);
      const [listing, result] = linesOf(command.stdout).slice(-2);
      // A run waiting for a line: the status of the run before is gone.
      await steps.runAgain();
      await steps.page.uploadFile('#input-file', file);
      await steps.expectStatus(command.status);
      await steps.settled();
      // The listing is one line, wider than the terminal keeps: its end and
      // the mean after it are on the screen.
      const {lines} = await steps.screen();
      const shown = lines.at(-2) ?? '';
      if (lines.at(-1) !== result || shown.length < 100000 || !listing.endsWith(shown)) {
        throw new Error(`the screen ends with ${JSON.stringify(lines.at(-1))} after ${shown.length} characters ` +
          `of the listing, not with the listing's last ${listing.length} and ${JSON.stringify(result)}`);
      }
      const saved = await steps.page.download('#save-output', 'prumer-output.txt', command.stdout.length);
      if (!saved.equals(command.stdout)) {
        throw new Error(`the saved output (${saved.length} bytes) is not the command's (${command.stdout.length})`);
      }
      figure(`a listing of ${listing.length} characters shown and saved whole`);
    },
  },
  {
    name: 'a file that cannot be read runs nothing',
    run: async ({shared, skip}) => {
      const unreadable = unreadableFile();
      if (!unreadable) skip('this system has no file that refuses to be read');
      const steps = await shared();
      await steps.runAgain();
      await steps.page.uploadFile('#input-file', unreadable);
      const message = await steps.waitFor('message', () => document.getElementById('message').textContent);
      if (!message.startsWith(`Could not read ${path.basename(unreadable)}:`) || !message.endsWith('Nothing was run.')) {
        throw new Error(`the message is "${message}"`);
      }
      await steps.expectScreen(['Zadej pocet:']);
      await steps.press('3');
    },
  },
  {
    name: 'an early end: the status says that the numbers not given counted as 0, read after the run\'s words',
    run: async ({shared}) => {
      const steps = await shared();
      await steps.runAgain();
      await steps.type('3\r5\r');
      await steps.page.click('#end-input');
      const status = await steps.expectStatus(0);
      if (!/every number not given counted as 0/.test(status)) throw new Error(`the status says "${status}"`);
      await steps.expectScreen(['Zadej pocet: 3', 'Zadej cisla', '5', '^Z', 'Vektor', '5, 0, 0,', 'Prumer je:   1.67']);
      // One live region, unnamed, so that nothing is read before its words:
      // the status last in it, after the words of the turn it follows.
      const heard = await steps.page.evaluate(() => {
        const log = document.getElementById('announcements');
        const statusLine = document.getElementById('status');
        return {
          name: log.getAttribute('aria-label') ?? log.getAttribute('aria-labelledby'),
          liveStatus: statusLine.getAttribute('role') ?? statusLine.getAttribute('aria-live'),
          entries: [...log.children].map((entry) => `${entry.className === 'status' ? 'status' : 'program'}: ` +
            entry.textContent.replace(/\s+/g, ' ').trim()),
        };
      });
      if (heard.name !== null) throw new Error(`the log is named "${heard.name}", which a screen reader reads first`);
      if (heard.liveStatus !== null) throw new Error(`the status is a live region of its own (${heard.liveStatus})`);
      const expected = ['status: Running: type in the terminal, Enter after each number.', 'program: Zadej pocet:',
        'program: Zadej cisla', 'program: Vektor 5, 0, 0, Prumer je: 1.67', `status: ${status}`];
      if (heard.entries.join('\n') !== expected.join('\n')) {
        throw new Error(`a screen reader hears, in order:\n  ${heard.entries.join('\n  ')}`);
      }
    },
  },
  {
    name: 'a key typed after the end: the terminal shows that it takes no more, and says so',
    run: async ({shared}) => {
      const steps = await shared();
      await steps.endStatus();
      await steps.page.click('#terminal');
      const before = (await steps.screen()).key;
      const ring = await steps.page.evaluate(() => getComputedStyle(document.getElementById('terminal')).outlineStyle);
      if (ring !== 'dashed') throw new Error(`a finished terminal's focus ring is ${ring}, as a live one's`);
      await steps.page.press('x');
      const message = await steps.waitFor('an answer to the key', () => document.getElementById('message').textContent);
      if (!/ended/.test(message) || !/Run again starts over/.test(message)) throw new Error(`the message is "${message}"`);
      if ((await steps.screen()).key !== before) throw new Error('the key typed after the end reached the terminal');
      await steps.runAgain();
      const left = await steps.page.evaluate(() => document.getElementById('message').textContent);
      if (left !== '') throw new Error(`Run again left the message "${left}"`);
    },
  },
  {
    name: 'a file that begins with a byte-order mark: the status names the mark',
    run: async ({shared, pageFolder, scratch}) => {
      const steps = await shared();
      const input = '\uFEFF3\r\n4\r\n8\r\n16\r\n';
      const file = path.join(scratch, 'saved-with-a-mark.txt');
      fs.writeFileSync(file, input);
      const command = commandRun(pageFolder, input);
      await steps.page.uploadFile('#input-file', file);
      const status = await steps.expectStatus(command.status);
      if (!/byte-order mark/.test(status)) throw new Error(`the status says "${status}"`);
      await steps.expectScreen(linesOf(`${command.stdout}${command.stderr}`));
    },
  },
  {
    name: 'the help speaks of the keys of a keyboard where there is one',
    run: async ({shared}) => {
      const steps = await shared();
      const help = await steps.page.evaluate(() => ({
        coarse: matchMedia('(pointer: coarse)').matches,
        shown: [...document.querySelectorAll('.keyboard-help, .touch-help')].filter(
            (part) => part.getClientRects().length > 0).map((part) => part.textContent.replace(/\s+/g, ' ').trim()),
      }));
      if (help.coarse || help.shown.length !== 1 || !/Ctrl\+Z/.test(help.shown[0])) {
        throw new Error(`with a ${help.coarse ? 'coarse' : 'fine'} pointer the help says: ${help.shown.join(' | ')}`);
      }
    },
  },
  // A figure, not a check of speed: how long a large file takes from its
  // choice to the exit status, and the longest the page went without
  // drawing a frame meanwhile.
  {
    name: 'a large file as standard input (PRUMER_PAGE_LARGE_INPUT)',
    run: async ({shared, figure, skip}) => {
      const largeInput = process.env.PRUMER_PAGE_LARGE_INPUT;
      if (!largeInput) skip('PRUMER_PAGE_LARGE_INPUT names no file');
      const steps = await shared();
      await steps.runAgain();
      const chosenAt = await steps.page.evaluate(() => {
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
      await steps.page.uploadFile('#input-file', largeInput);
      await steps.endStatus();
      const {doneAt, longestGap} = await steps.page.evaluate(
          () => ({doneAt: performance.now(), longestGap: window.longestFrameGap}));
      figure(`${path.basename(largeInput)} (${fs.statSync(largeInput).size} bytes) opened: ` +
        `${Math.round(doneAt - chosenAt)} ms from its choice to the exit status, ` +
        `at most ${Math.round(longestGap)} ms between two frames`);
    },
  },
  {
    name: 'served: the module is requested once for every run, and nothing asked for is missing',
    run: async ({pageFolder, open}) => {
      const server = await serve(pageFolder);
      try {
        const steps = await open(server.url);
        await steps.promptShown();
        // The module comes as prumer.wasm or in the script prumer-module.js.
        const fetched = () => ['/prumer.wasm', '/prumer-module.js'].reduce(
            (sum, pathname) => sum + (server.requests.get(pathname) ?? 0), 0);
        if (fetched() !== 1) throw new Error(`the module was requested ${fetched()} times for the first run`);
        await steps.runAgain();
        if (fetched() !== 1) throw new Error(`the module was requested ${fetched()} times for two runs`);
        if (server.failures.length > 0) throw new Error(`requests failed: ${server.failures.join(', ')}`);
        await steps.expectNoErrors();
      } finally {
        server.close();
      }
    },
  },
  {
    name: 'prumer.js embedded in a page of its own, served: createPrumer fetches the module beside it',
    run: async ({pageFolder, scratch, open}) => {
      const folder = path.join(scratch, 'embedding');
      fs.mkdirSync(folder);
      for (const name of ['prumer.js', 'prumer.wasm']) fs.copyFileSync(path.join(pageFolder, name), path.join(folder, name));
      fs.writeFileSync(path.join(folder, 'index.html'), '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
        '<title>prumer embedded</title>\n<link rel="icon" href="data:,">\n<script src="prumer.js"></script>\n</head>\n<body></body>\n</html>\n');
      const server = await serve(folder);
      try {
        const steps = await open(server.url);
        const run = await steps.page.evaluate(async () => {
          let input = new TextEncoder().encode('3\n4\n8\n16\n\n');
          let output = '';
          const prumer = await createPrumer({prumerHost: {
            fileType: () => 2,
            read: (descriptor, size) => {
              const bytes = input.subarray(0, size);
              input = input.subarray(bytes.length);
              return bytes;
            },
            write: (descriptor, bytes) => {
              output += new TextDecoder().decode(bytes);
              return bytes.length;
            },
          }});
          return {status: await prumer.runProgram([]), output};
        });
        const expected = commandRun(pageFolder, '3\n4\n8\n16\n\n');
        if (run.status !== 0 || run.output !== expected.stdout.toString()) {
          throw new Error(`the embedded run ended with status ${run.status}, writing ${JSON.stringify(run.output)}`);
        }
        const fetched = server.requests.get('/prumer.wasm') ?? 0;
        if (fetched !== 1) throw new Error(`prumer.wasm was fetched ${fetched} times`);
        if (server.failures.length > 0) throw new Error(`requests failed: ${server.failures.join(', ')}`);
        await steps.expectNoErrors();
      } finally {
        server.close();
      }
    },
  },
  {
    name: 'a short wide screen: the terminal keeps a useful height, the heading scrolled away if need be',
    run: async ({server, open}) => {
      const steps = await open(server.url, {width: 960, height: 420, viewport: true});
      await steps.promptShown();
      await steps.settled();
      const layout = await steps.page.evaluate(() => {
        const controls = document.querySelector('.controls').getBoundingClientRect();
        const terminal = document.getElementById('terminal').getBoundingClientRect();
        return {rows: window.prumerTerminal.rows, top: terminal.top, bottom: controls.bottom, height: window.innerHeight};
      });
      if (layout.height !== 420) throw new Error(`the window is ${layout.height} pixels high, not 420`);
      // A console's 24 rows do not fit in 420 pixels, but more than the ten
      // below the heading do.
      if (layout.rows < 12 || layout.rows >= 24) {
        throw new Error(`the terminal has ${layout.rows} rows in a window ${layout.height} pixels high`);
      }
      if (layout.top < 0 || layout.bottom > layout.height) {
        throw new Error(`the terminal and its controls lie from ${layout.top} to ${layout.bottom}, ` +
          `not within the window's ${layout.height} pixels`);
      }
      await steps.expectNoErrors();
    },
  },
  {
    name: 'the folder opened from disk: the worked example, eval refused',
    run: async ({pageFolder, scratch, open, figure}) => {
      const folder = path.join(scratch, 'from-disk');
      fs.cpSync(pageFolder, folder, {recursive: true});
      const opening = Date.now();
      const steps = await open(folderUrl(path.join(folder, 'index.html')));
      const promptAt = await steps.promptShown();
      figure(`first prompt from disk: ${Math.round(promptAt)} ms in the page (${Date.now() - opening} ms as the test saw it)`);
      await steps.expectEvaluationRefused();
      await runWorkedExample(steps);
      await steps.expectNoErrors();
    },
  },
  {
    name: 'the single file, alone in a folder: from disk the worked example and eval refused; served, nothing else asked for',
    run: async ({singleFile, scratch, open, figure}) => {
      if (!fs.existsSync(singleFile)) throw new Error(`there is no single file ${singleFile}`);
      const folder = path.join(scratch, 'single');
      fs.mkdirSync(folder);
      const name = path.basename(singleFile);
      fs.copyFileSync(singleFile, path.join(folder, name));
      const opening = Date.now();
      const steps = await open(folderUrl(path.join(folder, name)));
      const promptAt = await steps.promptShown();
      figure(`first prompt from the single file: ${Math.round(promptAt)} ms in the page ` +
        `(${Date.now() - opening} ms as the test saw it)`);
      await steps.expectEvaluationRefused();
      await runWorkedExample(steps);
      await steps.expectNoErrors();
      const server = await serve(folder);
      try {
        const served = await open(`${server.url}${name}`);
        await served.promptShown();
        await runWorkedExample(served);
        const asked = [...server.requests].map(([pathname, count]) => `${pathname} ${count}×`);
        if (asked.join() !== `/${name} 1×`) throw new Error(`the requests were ${asked.join(', ')}, not /${name} alone`);
        await served.expectNoErrors();
      } finally {
        server.close();
      }
    },
  },
  {
    name: `served with the policy ${SitePolicy}: the folder runs, its terminal readable; the single file says what it needs`,
    run: async ({pageFolder, singleFile, scratch, open, engine, outputFolder}) => {
      // Only what the page does under the site's policy is refused.
      const expectRefusedOnly = async (steps, allowed) => {
        const refused = await steps.page.evaluate(() => window.testSiteRefusals);
        const others = [...new Set(refused)].filter((refusal) => !allowed.test(refusal));
        if (others.length > 0) throw new Error(`the site's policy also refused: ${others.join(', ')}`);
        const errors = await steps.page.evaluate(() => window.testPageErrors);
        if (errors.length > 0) throw new Error(`the page reported errors:\n  ${errors.join('\n  ')}`);
      };
      const server = await serve(pageFolder, {'Content-Security-Policy': SitePolicy});
      try {
        const steps = await open(server.url);
        await steps.promptShown();
        await runWorkedExample(steps);
        await steps.runAgain();
        await steps.type('3\r4\rabc\r');
        await steps.expectStatus(1);
        const report = linesOf(commandRun(pageFolder, '3\n4\nabc\n').stderr);
        await steps.expectScreen(['Zadej pocet: 3', 'Zadej cisla', '4', 'abc', ...report]);
        const text = await steps.page.evaluate(() => getComputedStyle(
            document.querySelector('#terminal .xterm-rows > div')).color);
        const textContrast = contrast(rgb(text), rgb(TerminalBackground));
        if (textContrast < ContrastNeeded) throw new Error(`the terminal's text has a contrast of ${textContrast.toFixed(2)}:1`);
        // The page's own icon, a data: address, and the terminal's <style>
        // elements are refused, and the module's compilation where the
        // engine holds the policy to it: the page does without them.
        await expectRefusedOnly(steps, /^(img-src data|style-src(-elem)? inline|script-src(-elem)? wasm-eval)$/);
        for (const [width, height, view] of StrictViews) {
          const sized = await open(server.url, {width, height});
          await sized.promptShown();
          // The prompt is in the terminal's buffer before it is drawn.
          await sized.settled();
          await sized.page.screenshot(path.join(outputFolder, `page-strict-policy-${view}-${engine}.png`));
        }
      } finally {
        server.close();
      }
      const folder = path.join(scratch, 'single-strict');
      fs.mkdirSync(folder);
      const name = path.basename(singleFile);
      fs.copyFileSync(singleFile, path.join(folder, name));
      const singleServer = await serve(folder, {'Content-Security-Policy': SitePolicy});
      try {
        const steps = await open(`${singleServer.url}${name}`);
        const words = await steps.waitFor('the words for a start refused',
            () => document.getElementById('status').innerText.replace(/\s+/g, ' ').trim());
        for (const needed of [/did not start/, /Content-Security-Policy/, /script-src 'unsafe-inline' 'wasm-unsafe-eval'/,
          /style-src 'unsafe-inline'/, /opened from disk/]) {
          if (!needed.test(words)) throw new Error(`the single file under the policy says "${words}", not ${needed}`);
        }
        if (/Loading|[Rr]eload/.test(words)) throw new Error(`the single file under the policy says "${words}"`);
        for (const [width, height, view] of StrictViews) {
          const sized = await open(`${singleServer.url}${name}`, {width, height});
          await sized.waitFor('the words', () => document.getElementById('status').innerText.trim());
          await sized.page.screenshot(path.join(outputFolder, `single-strict-policy-${view}-${engine}.png`));
        }
      } finally {
        singleServer.close();
      }
    },
  },
  {
    name: 'a narrow screen, upright and on its side with a keyboard open: no number split across two rows, ' +
      'the terminal first, the saved output the command\'s',
    run: async ({pageFolder, scratch, server, open, engine, outputFolder}) => {
      const numbers = Array.from({length: 400}, (unused, i) => String((i * 7919) % 200003 - 100000));
      const input = `${numbers.length}\n${numbers.join('\n')}\n`;
      const file = path.join(scratch, 'narrow-numbers.txt');
      fs.writeFileSync(file, input);
      const command = commandRun(pageFolder, input);
      for (const [width, height, view] of [[360, 740, 'upright'], [740, 300, 'sideways']]) {
        const steps = await open(server.url, {width, height});
        await steps.promptShown();
        await steps.page.uploadFile('#input-file', file);
        await steps.expectStatus(command.status);
        await steps.settled();
        const layout = await steps.page.evaluate(() => {
          const buffer = window.prumerTerminal.buffer.active;
          const split = [];
          for (let y = 1; y < buffer.length; ++y) {
            const row = buffer.getLine(y);
            const before = buffer.getLine(y - 1).translateToString(true);
            const after = row.translateToString(false);
            if (row.isWrapped && /[-\d]$/.test(before) && /^\d/.test(after)) split.push(`${before.slice(-8)}|${after.slice(0, 8)}`);
          }
          const top = (selector) => document.querySelector(selector).getBoundingClientRect().top;
          return {
            cols: window.prumerTerminal.cols, split,
            order: [top('#terminal'), top('#status'), top('.help')],
          };
        });
        if (layout.cols >= 80) throw new Error(`${view}: a ${width} px wide window gives the terminal ${layout.cols} columns`);
        if (layout.split.length > 0) throw new Error(`${view}: numbers split across rows: ${layout.split.join(', ')}`);
        if (width < height && !(layout.order[0] < layout.order[1] && layout.order[1] < layout.order[2])) {
          throw new Error(`${view}: the terminal, the status and the help are at ${layout.order.join(', ')} px`);
        }
        // WebKit's driver takes no screenshot after a download.
        await steps.page.screenshot(path.join(outputFolder, `page-narrow-${view}-${engine}.png`));
        const saved = await steps.page.download('#save-output', 'prumer-output.txt', command.stdout.length);
        if (!saved.equals(command.stdout)) throw new Error(`${view}: the saved output is not the command's`);
        await steps.expectNoErrors();
      }
    },
  },
  {
    name: 'a phone held either way, its height cut by a keyboard: typing by insertText and composition, ' +
      'End input, the cursor line and the buttons in view, no sideways scrolling',
    engines: ['chromium'],
    skip: 'device emulation (touch, a phone\'s screen, composition) is Chromium\'s alone',
    run: async ({server, pageFolder, outputFolder, open, figure}) => {
      const phone = (width, height) => ({
        viewport: {width, height, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true, isLandscape: width > height},
        userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
          'Chrome/130.0 Mobile Safari/537.36',
      });
      // What the visitor sees must hold the line being typed and every
      // button, as the page has placed them: the test scrolls nothing.
      const expectInView = async (steps, when) => {
        await steps.settled();
        const layout = await steps.page.evaluate(() => {
          const view = window.visualViewport;
          const cursorRow = document.querySelector('#terminal .xterm-rows')
              .children[window.prumerTerminal.buffer.active.cursorY];
          const parts = [['the cursor line', cursorRow],
            ...['end-input', 'run-again', 'open-file', 'save-output'].map((id) => [id, document.getElementById(id)])];
          const outside = parts.filter(([, part]) => {
            const box = part.getBoundingClientRect();
            return box.height === 0 || box.top < view.offsetTop - 0.5 || box.left < view.offsetLeft - 0.5 ||
              box.bottom > view.offsetTop + view.height + 0.5 || box.right > view.offsetLeft + view.width + 0.5;
          }).map(([name, part]) => {
            const box = part.getBoundingClientRect();
            return `${name} at ${Math.round(box.left)},${Math.round(box.top)}-${Math.round(box.right)},${Math.round(box.bottom)}`;
          });
          return {
            outside, view: `${view.width}×${view.height} at ${view.offsetLeft},${view.offsetTop}`,
            scrollY: window.scrollY, sideways: document.documentElement.scrollWidth > window.innerWidth,
          };
        });
        if (layout.outside.length > 0 || layout.sideways) {
          throw new Error(`${when}: ${layout.sideways ? 'the page scrolls sideways; ' : ''}outside the visible ` +
            `${layout.view} (scrolled to ${layout.scrollY}): ${layout.outside.join(', ')}`);
        }
      };
      // Run again pressed in the page, which scrolls nothing as a tap on a
      // button out of view would.
      const runAgain = async (steps) => {
        await steps.page.evaluate(() => document.getElementById('run-again').click());
        await steps.promptShown();
      };
      // The viewport changed as turning the phone or its keyboard changes
      // it, once the page has had the resize and drawn after it.
      const resize = async (steps, width, height) => {
        const sized = await steps.page.evaluate((...size) => {
          window.testResized = new Promise((resolve) => window.visualViewport.addEventListener('resize', resolve, {once: true}));
          return window.innerWidth === size[0] && window.innerHeight === size[1];
        }, width, height);
        if (sized) return;
        await steps.page.raw.setViewport(phone(width, height).viewport);
        await steps.page.evaluate(() => window.testResized.then(
            () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))));
      };

      for (const [width, height] of [[740, 360], [360, 400], [740, 200], [740, 150]]) {
        const steps = await open(server.url, {emulate: phone(width, height)});
        await steps.promptShown();
        await expectInView(steps, `${width}×${height}, loaded`);
        await steps.expectNoErrors();
        await steps.page.close();
      }

      const steps = await open(server.url, {emulate: phone(360, 740)});
      const {page} = steps;
      await steps.promptShown();
      await expectInView(steps, '360×740, loaded');
      // A touch screen's help names the button, and comes after the
      // terminal and its status.
      const help = await page.evaluate(() => {
        const top = (selector) => document.querySelector(selector).getBoundingClientRect().top;
        return {
          shown: [...document.querySelectorAll('.keyboard-help, .touch-help')].filter(
              (part) => part.getClientRects().length > 0).map((part) => part.textContent.replace(/\s+/g, ' ').trim()),
          order: [top('#terminal'), top('#status'), top('.help')],
        };
      });
      if (help.shown.length !== 1 || !/End input/.test(help.shown[0]) || /Ctrl|Tab/.test(help.shown[0])) {
        throw new Error(`a touch screen's help says: ${help.shown.join(' | ')}`);
      }
      if (!(help.order[0] < help.order[1] && help.order[1] < help.order[2])) {
        throw new Error(`upright, the terminal, the status and the help are at ${help.order.join(', ')} px`);
      }
      // Zoomed in, as a pinch does, the visual viewport is half the window's
      // height, as with an on-screen keyboard over the page: the terminal's
      // rows follow the visual viewport, not the window.
      const zoom = async (pageScaleFactor) => {
        await page.evaluate(() => {
          window.testResized = new Promise((resolve) => window.visualViewport.addEventListener('resize', resolve, {once: true}));
        });
        const zooming = await page.raw.createCDPSession();
        await zooming.send('Emulation.setPageScaleFactor', {pageScaleFactor});
        await zooming.detach();
        await page.evaluate(() => window.testResized.then(
            () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))));
        return page.evaluate(() => ({rows: window.prumerTerminal.rows, view: window.visualViewport.height,
          window: window.innerHeight}));
      };
      const whole = await page.evaluate(() => window.prumerTerminal.rows);
      const zoomed = await zoom(2);
      if (zoomed.view >= zoomed.window || zoomed.rows >= whole) {
        throw new Error(`zoomed to a visual viewport ${zoomed.view} pixels high in a window of ${zoomed.window}, ` +
          `the terminal keeps ${zoomed.rows} of its ${whole} rows`);
      }
      if ((await zoom(1)).rows !== whole) throw new Error('the terminal does not regain its rows when zoomed out');
      await page.raw.tap('#terminal');
      const session = await page.raw.createCDPSession();
      const compose = async (word) => {
        for (let end = 1; end <= word.length; ++end) {
          await session.send('Input.imeSetComposition', {text: word.slice(0, end), selectionStart: end, selectionEnd: end});
        }
        const before = (await steps.screen()).key;
        await session.send('Input.insertText', {text: word});
        await steps.waitFor('the composed word', (key) => window.readScreen().key !== key, before);
      };
      const numbers = ['123456', '234567', '345678', '456789', '567890'];
      await page.raw.keyboard.sendCharacter('6');
      await steps.press('Enter');
      for (const [i, number] of numbers.entries()) {
        if (i % 2 === 0) {
          for (const digit of number) await page.raw.keyboard.sendCharacter(digit);
        } else {
          await compose(number);
        }
        await steps.press('Enter');
      }
      await page.raw.tap('#end-input');
      await steps.expectStatus(0);
      const output = commandRun(pageFolder, `6\r\n${numbers.join('\r\n')}\r\n\x1a\r\n`).stdout;
      const listing = ['Zadej pocet: 6', 'Zadej cisla', ...numbers, '^Z', ...afterNumbersPrompt(output)];
      await steps.expectScreen(listing);
      const columns = await page.evaluate(() => window.prumerTerminal.cols);
      if (afterNumbersPrompt(output)[1].length <= columns) throw new Error('the listing did not need to wrap');
      await page.screenshot(path.join(outputFolder, 'page-phone.png'));

      // Turned on its side, the terminal widens with the screen and keeps
      // what it shows.
      await resize(steps, 740, 360);
      const widened = await steps.waitFor('the terminal to widen', (before) => window.prumerTerminal.cols > before &&
          document.documentElement.scrollWidth <= window.innerWidth && window.prumerTerminal.cols, columns);
      await steps.expectScreen(listing);
      await page.screenshot(path.join(outputFolder, 'page-phone-landscape.png'));
      figure(`a phone's terminal: ${columns} columns upright, ${widened} on its side`);
      for (const [width, height] of [[740, 360], [740, 200], [360, 740], [360, 400]]) {
        await resize(steps, width, height);
        await runAgain(steps);
        await expectInView(steps, `${width}×${height}, after Run again`);
      }
      await steps.expectNoErrors();
      await page.close();
    },
  },
];

// Opens a page through the driver, with the steps on it.
const opener = (driver, defaults) => async (url, options = {}) => stepsOn(await driver.open({...defaults, ...options, url}));

module.exports = {cases, opener};
