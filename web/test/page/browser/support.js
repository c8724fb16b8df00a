'use strict';
// What the browser test's cases and drivers share: how long to wait, the
// server that counts what a page asks for, the Node.js command's run to
// compare with, and the helpers installed in the page.
/* global window, document, requestAnimationFrame, MutationObserver */

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');

// Every wait is for an event; this bounds it only against a browser or a
// page that hangs.
const PatienceMs = (() => {
  const given = process.env.PRUMER_TEST_PATIENCE;
  if (given === undefined || given === '') return 300_000;
  if (!/^[1-9][0-9]*$/.test(given)) {
    throw new Error(`PRUMER_TEST_PATIENCE must be a number of seconds, not ${given}`);
  }
  return Number(given) * 1000;
})();

class TimeoutError extends Error {
  name = 'TimeoutError';
}

// The promise, or a TimeoutError once the patience is spent: for a driver's
// step, which may hang with its browser.
const bounded = (promise, what, patienceMs = PatienceMs) => {
  let timer;
  const expired = new Promise((unused, reject) => {
    timer = setTimeout(() => reject(new TimeoutError(`no ${what} within ${patienceMs / 1000} s`)), patienceMs);
  });
  return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
};

const ContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

// A folder over HTTP on a free loopback port, counting the requests for
// each path and keeping those it could not answer; `headers` go with every
// answer, as a site's do.
const serve = (folder, headers = {}) => new Promise((resolve) => {
  const root = path.resolve(folder);
  const requests = new Map();
  const failures = [];
  const server = http.createServer((request, response) => {
    const pathname = new URL(request.url, 'http://host').pathname;
    requests.set(pathname, (requests.get(pathname) ?? 0) + 1);
    const name = decodeURIComponent(pathname).slice(1) || 'index.html';
    const file = path.join(root, name);
    if (path.dirname(file) !== root || !fs.existsSync(file)) {
      failures.push(`${pathname}: 404`);
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {...headers, 'Content-Type': ContentTypes[path.extname(file)] ?? 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    failures,
    close: () => server.close(),
  }));
});

// What prumer.js, as a command under Node.js, writes for `input`.
const commandRun = (pageFolder, input) => {
  // Room for a listing of megabytes.
  const run = childProcess.spawnSync(process.execPath, [path.join(pageFolder, 'prumer.js')],
      {input, maxBuffer: 256 * 1024 * 1024});
  return {stdout: run.stdout, stderr: run.stderr.toString(), status: run.status};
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

// The file a download started by `start` gives into `folder`, once the
// browser has finished writing it: Chromium and Firefox write into a file of
// another name and rename it; WebKit writes the file under its own name, so
// it is taken once it holds at least `size` bytes. A former download of that
// name is removed first, or a browser would give the new one another name.
const downloadedFile = async (folder, name, size, start) => {
  const file = path.join(folder, name);
  fs.rmSync(file, {force: true});
  await start();
  const deadline = Date.now() + PatienceMs;
  for (;;) {
    const names = fs.readdirSync(folder);
    if (names.includes(name) && !names.some((other) => /\.(part|crdownload|download|wkdownload)$/.test(other)) &&
        fs.statSync(file).size >= size) {
      return fs.readFileSync(file);
    }
    if (Date.now() > deadline) throw new TimeoutError(`no download of ${name} within ${PatienceMs / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

// The policy a strict site sends, as a header: what the page needs must
// come from the site itself.
const SitePolicy = "default-src 'self'";

// In the page, before its own scripts where the driver can put it there,
// at once after its load where it cannot: the terminal's lines as it holds
// them, a line that wrapped joined again, without trailing blanks, and where
// its cursor is, which tells an echoed line end from none; and the page's
// errors: uncaught ones, refused promises, loads that failed and loads or
// evaluations the page's policy refused, save an evaluation a case asks for
// on purpose and what `sitePolicy`, sent by a case's server, refuses.
const installHelpers = (sitePolicy) => {
  if (window.testPageErrors) return;
  window.testPageErrors = [];
  window.testRefusedEvaluations = [];
  window.testEvaluationExpected = false;
  window.readScreen = () => {
    // Nothing yet, until the page has set its terminal up.
    if (!window.prumerTerminal) return {lines: [], key: ''};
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
    return {lines: trimmed, key: cursor + '\n' + trimmed.join('\n')};
  };
  window.addEventListener('error', (event) => {
    // A note that layout took more than one round to settle, not a fault.
    // WebKit mutes every error of a page opened from disk to "Script error.",
    // that note included; the same scripts served report theirs in full.
    if (/^ResizeObserver loop/.test(event.message)) return;
    if (window.location.protocol === 'file:' && event.message === 'Script error.' && !event.filename) return;
    const target = event.target;
    window.testPageErrors.push(target && target !== window ?
      `failed to load ${target.src || target.href || target.tagName}` :
      `${event.message} (${event.filename}:${event.lineno})`);
  }, true);
  window.addEventListener('unhandledrejection', (event) => {
    window.testPageErrors.push(`unhandled rejection: ${event.reason?.message ?? event.reason}`);
  });
  // What a policy that a case's server sends refuses is the case's to judge.
  window.testSiteRefusals = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    const violation = `${event.effectiveDirective} ${event.blockedURI}`;
    if (event.originalPolicy === sitePolicy) window.testSiteRefusals.push(violation);
    else if (window.testEvaluationExpected && event.blockedURI === 'eval') window.testRefusedEvaluations.push(violation);
    else window.testPageErrors.push(`refused by the page policy: ${violation}`);
  });
};

// In the page: resolves with the predicate's value once it holds, looked at
// whenever the document changes and at every frame; rejects as soon as the
// page reports an error, or once the patience is spent.
const waitInPage = (predicate, args, patienceMs) => new Promise((resolve, reject) => {
  const errorsBefore = window.testPageErrors.length;
  let observer;
  let timer;
  let frame;
  const finish = (settle, value) => {
    observer.disconnect();
    clearTimeout(timer);
    window.cancelAnimationFrame(frame);
    settle(value);
  };
  const check = () => {
    if (window.testPageErrors.length > errorsBefore) {
      finish(reject, new Error(`the page reported errors:\n  ${window.testPageErrors.join('\n  ')}`));
      return;
    }
    let value;
    try {
      value = predicate(...args);
    } catch (error) {
      finish(reject, error);
      return;
    }
    if (value) finish(resolve, value);
  };
  const everyFrame = () => {
    check();
    frame = requestAnimationFrame(everyFrame);
  };
  observer = new MutationObserver(check);
  observer.observe(document, {subtree: true, childList: true, attributes: true, characterData: true});
  timer = setTimeout(() => finish(reject, new Error(`timeout after ${patienceMs / 1000} s`)), patienceMs);
  frame = requestAnimationFrame(everyFrame);
  check();
});

// The page's own marks of where its start went, for the figures.
const startMarks = () => performance.getEntriesByType('mark').filter((mark) => mark.name.startsWith('prumer: '))
    .map((mark) => `${mark.name.slice(8)} ${Math.round(mark.startTime)}`).join(', ') + ' ms';

module.exports = {
  PatienceMs, TimeoutError, bounded, serve, commandRun, unreadableFile, downloadedFile, SitePolicy, installHelpers,
  waitInPage, startMarks,
};
