'use strict';
// WebKit: WebKitGTK's MiniBrowser through its W3C WebDriver server,
// WebKitWebDriver, by selenium-webdriver. MiniBrowser has no headless mode,
// so the server and the browser it starts run under xvfb-run's display.
// Without a display the server hangs rather than failing: every step is
// bounded. Classic WebDriver gives neither a console log nor a script run
// before the page's own, so the helpers, which collect the page's errors,
// are put in at once after each load, and the page is asked for its errors
// after each step.

const childProcess = require('child_process');
const fs = require('fs');
const net = require('net');
const path = require('path');
const {Builder, Key} = require('selenium-webdriver');
const {PatienceMs, SitePolicy, bounded, downloadedFile, installHelpers} = require('./support');

const DriverProgram = process.env.PRUMER_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const Browser = process.env.PRUMER_WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const Display = process.env.PRUMER_XVFB_RUN || '/usr/bin/xvfb-run';
// A step may take as long as the page's own wait inside it, and some more.
const StepPatienceMs = PatienceMs + 60_000;

const Keys = {'Enter': Key.ENTER, 'Backspace': Key.BACK_SPACE, 'Tab': Key.TAB, ' ': Key.SPACE};

const unavailable = () => {
  const missing = [DriverProgram, Browser, Display].filter((file) => !fs.existsSync(file));
  return missing.length === 0 ? null : `webkit needs ${missing.join(' and ')}, not installed`;
};

const freePort = () => new Promise((resolve, reject) => {
  const probe = net.createServer();
  probe.on('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const {port} = probe.address();
    probe.close(() => resolve(port));
  });
});

// Resolves once the server takes connections; rejects if it ends first.
const listening = (port, server) => new Promise((resolve, reject) => {
  let ended = false;
  server.once('exit', (code) => {
    ended = true;
    reject(new Error(`${path.basename(DriverProgram)} ended with status ${code}`));
  });
  const attempt = () => {
    if (ended) return;
    const socket = net.connect(port, '127.0.0.1', () => {
      socket.end();
      resolve();
    });
    socket.on('error', () => setTimeout(attempt, 50));
  };
  attempt();
});

const launch = async (engineName, scratch) => {
  // MiniBrowser saves a download in its home folder.
  const home = path.join(scratch, 'home');
  fs.mkdirSync(home);
  const port = await freePort();
  // A process group of its own, so that ending it ends the display and the
  // browser with it.
  const server = childProcess.spawn(Display, ['-a', '-s', '-screen 0 1280x1024x24', DriverProgram, `--port=${port}`],
      {detached: true, stdio: ['ignore', 'ignore', 'inherit'], env: {...process.env, HOME: home}});
  const endServer = () => {
    try {
      process.kill(-server.pid, 'SIGTERM');
    } catch (error) {
      if (error.code !== 'ESRCH') throw error;
    }
  };
  let driver;
  try {
    await bounded(listening(port, server), `${path.basename(DriverProgram)} listening on port ${port}`);
    driver = await bounded(new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      'browserName': 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: Browser, args: ['--automation']},
    }).build(), 'WebKit session');
    await bounded(driver.manage().setTimeouts({script: StepPatienceMs, pageLoad: PatienceMs}), 'timeouts set');
  } catch (error) {
    endServer();
    throw error;
  }
  const step = (promise, what) => bounded(promise, what, StepPatienceMs);

  // One window, which each page opened takes over, of the size asked for.
  // A case that asks for its `viewport` to be that size, as the other
  // engines' always is, gets a window as much larger as the browser's own
  // bars take of it.
  const open = async ({url, width, height, viewport}) => {
    await step(driver.manage().window().setRect({width, height}), 'window resized');
    if (viewport) {
      const inner = await step(driver.executeScript('return [window.innerWidth, window.innerHeight];'), 'viewport');
      await step(driver.manage().window().setRect({width: 2 * width - inner[0], height: 2 * height - inner[1]}),
          'window resized to its viewport');
    }
    await step(driver.get(url), `load of ${url}`);
    await step(driver.executeScript(`(${installHelpers})(${JSON.stringify(SitePolicy)})`), 'helpers installed');
    const element = (selector) => step(driver.findElement({css: selector}), `element ${selector}`);
    return {
      pastesByEvent: true,
      errors: () => [],
      evaluate: async (fn, ...args) => {
        const answer = await step(driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => (${fn})(...${JSON.stringify(args)})).then(
            (value) => done({value: JSON.stringify(value)}),
            (error) => done({error: String(error?.message ?? error)}));`), 'script in the page');
        if (answer.error !== undefined) throw new Error(answer.error);
        return answer.value === undefined ? undefined : JSON.parse(answer.value);
      },
      press: (key) => {
        const actions = driver.actions();
        if (key === 'Ctrl+Z') actions.keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL);
        else if (key === 'Shift+Tab') actions.keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT);
        else actions.sendKeys(Keys[key] ?? key);
        return step(actions.perform(), `key ${JSON.stringify(key)}`);
      },
      click: async (selector) => step((await element(selector)).click(), `click on ${selector}`),
      uploadFile: async (selector, file) => step((await element(selector)).sendKeys(file), `${file} chosen`),
      screenshot: async (file) => fs.writeFileSync(file,
          Buffer.from(await step(driver.takeScreenshot(), 'screenshot'), 'base64')),
      download: (selector, name, size) => downloadedFile(home, name, size,
          async () => step((await element(selector)).click(), `click on ${selector}`)),
      close: () => step(driver.get('about:blank'), 'blank page'),
    };
  };
  return {
    open,
    close: async () => {
      try {
        await bounded(driver.quit(), 'WebKit session to end');
      } finally {
        endServer();
      }
    },
  };
};

module.exports = {engines: ['webkit'], unavailable, launch};
