'use strict';
// Chromium over the DevTools protocol and Firefox over WebDriver BiDi,
// through puppeteer-core, headless. The helpers go into each page before its
// own scripts, and the console's errors count as the page's.

const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {PatienceMs, SitePolicy, bounded, downloadedFile, installHelpers} = require('./support');

const Engines = {
  chromium: {
    executablePath: process.env.PRUMER_CHROMIUM || '/usr/bin/chromium',
    browser: 'chrome',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  },
  firefox: {executablePath: process.env.PRUMER_FIREFOX || '/usr/bin/firefox-esr', browser: 'firefox'},
};


// Why the engine cannot run here, or null.
const unavailable = (engineName) => (fs.existsSync(Engines[engineName].executablePath) ? null :
  `${engineName} is not installed (${Engines[engineName].executablePath})`);

const launch = async (engineName, scratch) => {
  const engine = Engines[engineName];
  const isChromium = engineName === 'chromium';
  const downloads = path.join(scratch, 'downloads');
  fs.mkdirSync(downloads);
  const browser = await puppeteer.launch({
    ...engine, headless: true, timeout: PatienceMs, protocolTimeout: PatienceMs * 2,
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
  if (isChromium) {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  }

  const open = async ({url, width, height, emulate}) => {
    const page = await browser.newPage();
    const errors = [];
    // A refused evaluation is the in-page listener's to judge: a case may
    // ask for one.
    const report = (text) => {
      if (!/Refused to evaluate a string as JavaScript|blocked a JavaScript eval/.test(text)) errors.push(text);
    };
    page.on('pageerror', (error) => report(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') report(message.text());
    });
    page.setDefaultTimeout(PatienceMs);
    await page.evaluateOnNewDocument(installHelpers, SitePolicy);
    if (emulate) await page.emulate(emulate);
    else await page.setViewport({width, height});
    await page.goto(url);
    return {
      raw: page,
      // Chromium takes a paste event that carries its text; Firefox gives
      // such an event no text, but pastes its clipboard into the terminal
      // on the editing command.
      pastesByEvent: isChromium,
      errors: () => errors,
      evaluate: (fn, ...args) => page.evaluate(
          `(async () => JSON.stringify(await (${fn})(...${JSON.stringify(args)})))()`).then(
          (json) => (json === undefined ? undefined : JSON.parse(json))),
      press: async (key) => {
        if (key === 'Ctrl+Z') {
          await page.keyboard.down('Control');
          await page.keyboard.press('KeyZ');
          await page.keyboard.up('Control');
        } else if (key === 'Shift+Tab') {
          await page.keyboard.down('Shift');
          await page.keyboard.press('Tab');
          await page.keyboard.up('Shift');
        } else if (key > '\x7F') {
          await page.keyboard.sendCharacter(key);
        } else {
          await page.keyboard.press(key);
        }
      },
      click: (selector) => page.click(selector),
      uploadFile: async (selector, file) => (await page.$(selector)).uploadFile(file),
      screenshot: (file) => page.screenshot({path: file}),
      download: (selector, name, size) => downloadedFile(downloads, name, size, () => page.click(selector)),
      close: () => page.close(),
    };
  };
  return {open, close: () => bounded(browser.close(), 'browser to close')};
};

module.exports = {engines: Object.keys(Engines), unavailable, launch};
