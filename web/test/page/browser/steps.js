'use strict';
// The steps a case takes on one page, whatever drives it: each acts as a
// visitor does and waits for what the page does in answer (the terminal
// changing, the status appearing), reading the screen through the
// terminal's own interface.
/* global window, document, getComputedStyle, requestAnimationFrame, DataTransfer, ClipboardEvent */

const {PatienceMs, waitInPage} = require('./support');

const ExitStatus = /\(exit status (\d+)\)$/;

const stepsOn = (page) => {
  const screen = () => page.evaluate(() => window.readScreen());
  const shown = async () => (await screen()).lines.map((line) => `  |${line}\n`).join('');
  // The page's errors so far, its own and those the driver saw, and the
  // style sheets it could not load: a driver that puts the page's listeners
  // in only after its load (WebKit's) sees no error of the load itself.
  const expectNoErrors = async () => {
    const errors = [...page.errors(), ...await page.evaluate(() => [...window.testPageErrors,
      ...[...document.querySelectorAll('link[rel~="stylesheet"]')].filter((link) => !link.sheet)
          .map((link) => `failed to load ${link.href}`)])];
    if (errors.length > 0) throw new Error(`the page reported errors:\n  ${errors.join('\n  ')}`);
  };
  // Resolves with the predicate's value once it holds, as the page changes.
  const waitFor = async (what, predicate, ...args) => {
    try {
      return await page.evaluate(`(...args) => (${waitInPage})(${predicate}, args, ${PatienceMs})`, ...args);
    } catch (error) {
      if (!/^timeout/.test(error.message)) throw error;
      throw new Error(`no ${what} within ${PatienceMs / 1000} s; the terminal shows:\n${await shown()}`,
          {cause: error});
    }
  };
  const screenChanges = (before, what) => waitFor(what, (key) => window.readScreen().key !== key, before);
  // Waits until the terminal has drawn all it was given: it draws on the
  // frame after its input. A page that draws no frame fails the case.
  const settled = () => page.evaluate((patienceMs) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the page drew no frame within ${patienceMs / 1000} s`)), patienceMs);
    requestAnimationFrame(() => requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    }));
  }), PatienceMs);
  const programIdle = () => waitFor('the program to wait for a line or end',
      () => document.getElementById('announcements').getAttribute('aria-busy') === 'false');
  // One key, echoed: a character, or Enter, Backspace, Ctrl+Z.
  const press = async (key) => {
    const before = (await screen()).key;
    await page.press(key);
    await screenChanges(before, `echo of ${JSON.stringify(key)}`);
    // A line hands the program its turn: the next key waits until the
    // program waits again, or a console would show it amid the output.
    if (key === 'Enter') await programIdle();
  };
  // Keys written as a console's bytes: CR is Enter, BS Backspace, SUB Ctrl+Z.
  const type = async (text) => {
    for (const character of text) await press({'\r': 'Enter', '\b': 'Backspace', '\x1a': 'Ctrl+Z'}[character] ?? character);
  };
  // Text pasted as a visitor pastes it: a paste event that carries its text,
  // or the clipboard pasted on the editing command where the engine gives
  // such an event no text.
  const paste = async (text) => {
    const before = (await screen()).key;
    await page.evaluate(async (pasted, byEvent) => {
      const input = document.querySelector('#terminal textarea');
      input.focus();
      if (byEvent) {
        const clipboardData = new DataTransfer();
        clipboardData.setData('text/plain', pasted);
        input.dispatchEvent(new ClipboardEvent('paste', {clipboardData, bubbles: true, cancelable: true}));
      } else {
        await navigator.clipboard.writeText(pasted);
        document.execCommand('paste');
      }
    }, text, page.pastesByEvent);
    await screenChanges(before, 'echo of the pasted text');
  };
  // The prompt, alone in the terminal: a run's, not a former run's. Resolves
  // with the page's time at it.
  const promptShown = () => waitFor('prompt in a cleared terminal', () => {
    const {lines} = window.readScreen();
    return lines.length === 1 && lines[0] === 'Zadej pocet:' && performance.now();
  });
  // What the status says once a run has ended.
  const endStatus = () => waitFor('exit status', () => {
    const text = document.getElementById('status').textContent.trim();
    return /exit status \d+\)?$/.test(text) && text;
  });
  const expectStatus = async (exitStatus) => {
    const status = await endStatus();
    const [, shownStatus] = ExitStatus.exec(status) ?? [];
    if (shownStatus !== String(exitStatus)) {
      throw new Error(`the status says "${status}", which does not end with "(exit status ${exitStatus})"`);
    }
    return status;
  };
  const expectScreen = async (expected) => {
    await settled();
    const {lines} = await screen();
    if (lines.length !== expected.length || lines.some((line, i) => line !== expected[i])) {
      throw new Error(`the terminal shows:\n${await shown()}but a console shows:\n` +
        expected.map((line) => `  |${line}\n`).join(''));
    }
  };
  // What a screen reader has been given of the run: what each turn of the
  // program wrote, the report included, once each and in order, without
  // trailing blanks.
  const expectAnnounced = async (expected) => {
    const announced = await page.evaluate(() => [...document.querySelectorAll('#announcements p:not(.status)')].map(
        (entry) => entry.textContent.split('\n').map((line) => line.trimEnd()).join('\n')));
    if (announced.join('\n---\n') !== expected.join('\n---\n')) {
      const show = (entries) => entries.map((entry) => `  |${entry.replace(/\n/g, '\n  |')}\n  ---\n`).join('');
      throw new Error(`a screen reader is given:\n${show(announced)}but the program wrote:\n${show(expected)}`);
    }
  };
  // Each announcement that says `english` ends with it, in an element of its
  // own marked lang="en" within the Czech log, so that a screen reader reads
  // it in an English voice; and one does.
  // An English text within an announcement stands as an element of its own,
  // marked lang="en" (a long turn's last line may follow "and more").
  const expectMarkedEnglish = async (english) => {
    const parts = await page.evaluate((text) => [...document.querySelectorAll('#announcements p')]
        .filter((entry) => entry.textContent.includes(text)).map((entry) => {
          const part = [...entry.children].find((child) => child.textContent === text);
          return {text: part?.textContent, lang: part?.lang};
        }), english);
    const wrong = parts.filter((part) => part.text !== english || part.lang !== 'en');
    if (parts.length === 0 || wrong.length > 0) {
      throw new Error(`${parts.length} announcements say ${JSON.stringify(english)}, and not as an element of ` +
        `its own marked lang="en": ${wrong.map((part) => `${JSON.stringify(part.text)} lang="${part.lang}"`).join(', ')}`);
    }
  };
  const focused = () => page.evaluate(() => {
    const active = document.activeElement;
    const terminal = document.getElementById('terminal');
    const shownOn = terminal.contains(active) ? terminal : active;
    const style = getComputedStyle(shownOn);
    return {
      id: terminal.contains(active) ? 'terminal' : active.id || active.tagName.toLowerCase(),
      outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
    };
  });
  const expectFocus = async (id) => {
    const now = await focused();
    if (now.id !== id) throw new Error(`the focus is on "${now.id}", not on "${id}"`);
    if (!now.outline) throw new Error(`"${id}" has the focus but shows no outline`);
  };
  const expectSaveEnabled = async () => {
    if (await page.evaluate(() => document.getElementById('save-output').disabled)) {
      throw new Error('Save output is disabled though the run has written output');
    }
  };
  const runAgain = async () => {
    await page.click('#run-again');
    await promptShown();
    await expectFocus('terminal');
  };
  // The page's policy refuses evaluation of a string: eval throws, and the
  // violation reported is that one. The eval runs in a task of the page's
  // own: a driver's script may be let evaluate strings.
  const expectEvaluationRefused = async () => {
    const {threw, violation} = await page.evaluate(async (patienceMs) => {
      window.testEvaluationExpected = true;
      const reported = new Promise((resolve) => {
        document.addEventListener('securitypolicyviolation',
            (event) => resolve(`${event.effectiveDirective} ${event.blockedURI}`), {once: true});
        setTimeout(() => resolve(`no violation within ${patienceMs / 1000} s`), patienceMs);
      });
      const evaluated = await new Promise((resolve) => setTimeout(() => {
        try {
          eval('1');
          resolve('nothing');
        } catch (error) {
          resolve(error.name);
        }
      }));
      try {
        return {threw: evaluated, violation: evaluated === 'nothing' ? 'none' : await reported};
      } finally {
        window.testEvaluationExpected = false;
      }
    }, PatienceMs);
    if (threw !== 'EvalError') throw new Error(`eval('1') threw ${threw}, not an EvalError: the policy allows it`);
    if (!/^script-src\S* eval$/.test(violation)) throw new Error(`the refused eval reported "${violation}"`);
  };
  return {
    page, screen, settled, press, type, paste, promptShown, endStatus, expectStatus, expectScreen,
    expectAnnounced, expectMarkedEnglish, focused, expectFocus, expectSaveEnabled, runAgain, waitFor, expectNoErrors,
    expectEvaluationRefused,
  };
};

module.exports = {stepsOn};
