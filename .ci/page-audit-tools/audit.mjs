// The page as the web's own auditors see it: Lighthouse, with its phone
// settings, on the folder and on the single file, each served; and the Nu
// HTML Checker on the single file and the folder's index.html. What does not
// depend on the machine's speed is asserted: the layout shift, the
// accessibility and best practices scores, the checker's errors. The
// performance score is printed, and a warning given below its threshold.
//
//   node .ci/page-audit-tools/audit.mjs PAGE_FOLDER SINGLE_FILE
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import {createRequire} from 'node:module';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';

const [pageFolder, singleFile] = process.argv.slice(2);
if (!pageFolder || !singleFile) {
  console.error('usage: node audit.mjs PAGE_FOLDER SINGLE_FILE');
  process.exit(2);
}
const MostShift = 0.02;
const PerformanceWanted = 98;
const ContentTypes = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm'};

// The folder, and the single file beside it, over HTTP on a free loopback
// port, compressed as a site's server compresses text.
const serve = () => new Promise((resolve) => {
  const files = new Map(fs.readdirSync(pageFolder).map((name) => [`/${name}`, path.join(pageFolder, name)]));
  files.set('/', path.join(pageFolder, 'index.html'));
  files.set(`/${path.basename(singleFile)}`, singleFile);
  const server = http.createServer((request, response) => {
    const file = files.get(new URL(request.url, 'http://host').pathname);
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    const type = ContentTypes[path.extname(file)] ?? 'application/octet-stream';
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      response.writeHead(200, {'Content-Type': type, 'Content-Encoding': 'gzip'});
      fs.createReadStream(file).pipe(zlib.createGzip()).pipe(response);
    } else {
      response.writeHead(200, {'Content-Type': type});
      fs.createReadStream(file).pipe(response);
    }
  });
  server.listen(0, '127.0.0.1', () => resolve(server));
});

const failures = [];
const server = await serve();
const origin = `http://127.0.0.1:${server.address().port}`;
const chrome = await chromeLauncher.launch({
  chromePath: process.env.CHROME_PATH ?? '/usr/bin/chromium',
  // Chromium refuses to start as root inside its sandbox.
  chromeFlags: ['--headless=new', '--disable-gpu', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
try {
  for (const [page, url] of [['the folder', `${origin}/`], ['the single file', `${origin}/${path.basename(singleFile)}`]]) {
    const {lhr} = await lighthouse(url, {port: chrome.port, logLevel: 'error', output: 'json',
      onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo']});
    const score = (category) => Math.round(lhr.categories[category].score * 100);
    const metric = (audit) => lhr.audits[audit].displayValue;
    const shift = lhr.audits['cumulative-layout-shift'].numericValue;
    console.log(`Lighthouse, ${page}: performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
      `best practices ${score('best-practices')}, SEO ${score('seo')}; first contentful paint ` +
      `${metric('first-contentful-paint')}, largest contentful paint ${metric('largest-contentful-paint')}, ` +
      `total blocking time ${metric('total-blocking-time')}, cumulative layout shift ${shift.toFixed(3)}, ` +
      `speed index ${metric('speed-index')}`);
    for (const category of ['accessibility', 'best-practices']) {
      if (score(category) < 100) {
        const failed = Object.values(lhr.audits).filter((audit) => audit.score !== null && audit.score < 1 &&
          lhr.categories[category].auditRefs.some((ref) => ref.id === audit.id && ref.weight > 0));
        failures.push(`${page}: ${category} ${score(category)} (${failed.map((audit) => audit.id).join(', ')})`);
      }
    }
    if (shift > MostShift) failures.push(`${page}: a cumulative layout shift of ${shift.toFixed(3)}`);
    if (score('performance') < PerformanceWanted) {
      console.log(`warning: ${page} scores ${score('performance')} for performance on this machine, ` +
        `below ${PerformanceWanted}; the score depends on the machine's speed and load`);
    }
  }
} finally {
  await chrome.kill();
  server.close();
}

const checker = createRequire(import.meta.url)('vnu-jar');
const checked = [singleFile, path.join(pageFolder, 'index.html')];
try {
  execFileSync('java', ['-jar', checker, '--errors-only', ...checked], {stdio: ['ignore', 'inherit', 'pipe']});
  console.log(`Nu HTML Checker: no error in ${checked.map((file) => path.basename(file)).join(' and ')}`);
} catch (error) {
  failures.push(`the Nu HTML Checker finds errors:\n${error.stderr}`);
}
if (failures.length > 0) {
  console.error(failures.join('\n'));
  process.exitCode = 1;
}
