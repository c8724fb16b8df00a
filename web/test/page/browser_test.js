'use strict';
// The page in a real browser, used as people use it: typed into key by key,
// pasted into, driven by the keyboard alone, on a phone's screen, given a
// file and asked for its output, served, opened from disk and as one file.
// The cases are a table (browser/cases.js); the engines' differences are in
// their drivers: puppeteer-core for Chromium and Firefox, W3C WebDriver for
// WebKit. Every step waits for what the page does in answer, each wait
// bounded only against a page that hangs: PRUMER_TEST_PATIENCE seconds, 300
// unless set. Any page error, console error or refused load fails a case.
//
//   node web/test/page/browser_test.js ENGINE PAGE_FOLDER OUTPUT_FOLDER SINGLE_FILE
//
// ENGINE is chromium, firefox or webkit; an engine that is not installed is
// a skip (exit status 77). OUTPUT_FOLDER receives the screenshots;
// SINGLE_FILE is the page built as one file. The browsers are
// PRUMER_CHROMIUM, PRUMER_FIREFOX and PRUMER_WEBKIT_DRIVER (with
// PRUMER_WEBKIT_BROWSER and PRUMER_XVFB_RUN), Debian's unless set.
// PRUMER_PAGE_LARGE_INPUT, where set, names a large file to time a run on.

const fs = require('fs');
const os = require('os');
const path = require('path');
const {serve, startMarks} = require('./browser/support');
const {cases, opener} = require('./browser/cases');

const SkippedStatus = 77;
const drivers = [require('./browser/puppeteer_driver'), require('./browser/webdriver_driver')];

class CaseSkipped extends Error {}

// Removes the scratch folder once the browser has quit. A helper of the
// browser's may still hold a folder of it a while longer (WebKit's document
// portal does): removal tries again, and what it still cannot remove is
// left to the system's clean-up of temporary files, named in the log. The
// cases have been judged by then: a leftover is never a failure.
const removeScratch = (folder) => {
  try {
    fs.rmSync(folder, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
  } catch (error) {
    console.log(`left for the system to remove: ${error.path ?? folder} (${error.message})`);
  }
};

const main = async () => {
  const [engine, pageFolder, outputFolder, singleFile] = process.argv.slice(2);
  const driverModule = drivers.find((candidate) => candidate.engines.includes(engine));
  if (!driverModule || !pageFolder || !outputFolder || !singleFile) {
    throw new Error('usage: node browser_test.js chromium|firefox|webkit PAGE_FOLDER OUTPUT_FOLDER SINGLE_FILE');
  }
  const missing = driverModule.unavailable(engine);
  if (missing) {
    console.log(`skipped: ${missing}`);
    process.exitCode = SkippedStatus;
    return;
  }
  fs.mkdirSync(outputFolder, {recursive: true});
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `prumer-${engine}-`));
  const server = await serve(pageFolder);
  const figures = [];
  const started = Date.now();
  let driver;
  let passed = 0;
  let failed = 0;
  try {
    driver = await driverModule.launch(engine, scratch);
    figures.push(`browser started in ${Date.now() - started} ms`);
    const open = opener(driver, {width: 960, height: 720});
    // The page served at the start, which the first cases share.
    let sharedPage = null;
    const shared = async () => {
      if (sharedPage) return sharedPage;
      const opening = Date.now();
      sharedPage = await open(server.url);
      const promptAt = await sharedPage.promptShown();
      figures.push(`first prompt served: ${Math.round(promptAt)} ms in the page ` +
        `(${Date.now() - opening} ms as the test saw it; ${await sharedPage.page.evaluate(startMarks)})`);
      return sharedPage;
    };
    const context = {
      engine, pageFolder, outputFolder, singleFile, scratch, server, shared,
      figure: (text) => figures.push(text),
      skip: (reason) => {
        throw new CaseSkipped(reason);
      },
      // A page of the case's own: in WebKit's one window it takes the
      // shared page's place.
      open: (url, options) => {
        sharedPage = null;
        return open(url, options);
      },
    };
    for (const testCase of cases) {
      if (testCase.engines && !testCase.engines.includes(engine)) {
        console.log(`skipped - ${testCase.name}: ${testCase.skip}`);
        continue;
      }
      const caseStarted = Date.now();
      try {
        await testCase.run(context);
        if (sharedPage) await sharedPage.expectNoErrors();
        console.log(`ok - ${testCase.name} (${Date.now() - caseStarted} ms)`);
        ++passed;
      } catch (error) {
        if (error instanceof CaseSkipped) {
          console.log(`skipped - ${testCase.name}: ${error.message}`);
          continue;
        }
        console.log(`not ok - ${testCase.name} (${Date.now() - caseStarted} ms): ${error.message}`);
        ++failed;
      }
    }
  } finally {
    await driver?.close();
    server.close();
    removeScratch(scratch);
  }
  figures.push(`the whole test took ${Date.now() - started} ms`);
  for (const figure of figures) console.log(`${engine}: ${figure}`);
  console.log(`${passed} passed, ${failed} failed`);
  if (failed > 0) process.exitCode = 1;
};

main().catch((error) => {
  console.error(`browser test: ${error.message}`);
  process.exitCode = 1;
});
