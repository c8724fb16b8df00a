'use strict';
// Writes the page's folder as one HTML file: its style sheets and scripts
// inline, in the order the folder's page loads them, each script after the
// licence of the code in it, and a policy that allows exactly these scripts,
// by their hashes. It needs nothing beside it, opened from disk or served.
// Its scripts are minified, and written in ASCII alone: an HTML page may hold
// no control characters, which the scripts' strings do.
//
//   node web/tools/single_page.js PAGE_FOLDER OUTPUT

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const terser = require('terser');

// The licences that go with a script, by its file name.
const Licences = {'xterm.js': 'xterm-LICENSE', 'addon-fit.js': 'addon-fit-LICENSE'};

// Text that would end the element early or change how the browser reads
// it; a browser also reads CR LF as LF, which would change a script's hash.
const inlined = (name, text, forbidden) => {
  const found = forbidden.find((pattern) => pattern.test(text));
  if (found) throw new Error(`${name} holds ${found}, which cannot stand inline`);
  return text;
};
// The minifier keeps the top level's names, which the scripts share, and
// writes "</script" and every character outside ASCII as escapes.
const inlineScript = async (name, source) => {
  const {code} = await terser.minify(source, {format: {ascii_only: true, comments: false}});
  return inlined(name, code, [/<\/script/i, /<!--/, /<script/i, /[^\x20-\x7E\n\t]/]);
};

// The HTML checker reads a page's inline styles, and refuses a line's
// style within the text-decoration shorthand, as in "overline wavy
// underline": each such rule is written as the shorthand and its style.
const inlineStyle = (name, css) => inlined(name, css.replace(/text-decoration: overline (\w+) underline;/g,
    'text-decoration: overline underline; text-decoration-style: $1;'), [/<\/style/i]);

const hashes = [];
const hashed = (text) => {
  hashes.push(`'sha256-${crypto.createHash('sha256').update(text).digest('base64')}'`);
  return text;
};

const main = async () => {
  const [folder, outputPath] = process.argv.slice(2);
  if (!folder || !outputPath) {
    console.error('usage: node single_page.js PAGE_FOLDER OUTPUT');
    process.exit(2);
  }
  const read = (name) => fs.readFileSync(path.join(folder, name), 'utf8');
  const scriptText = (name) => inlineScript(name, read(name));
  let page = read('index.html');
  // A script the page runs before it is drawn stays where it is.
  for (const [tag, name] of [...page.matchAll(/<script src="([^"]+)"><\/script>/g)]) {
    page = page.replace(tag, `<script>${hashed(await scriptText(name))}</script>`);
  }
  const scripts = [];
  page = page.replace(/<script defer src="([^"]+)"><\/script>\n/g, (unused, name) => {
    scripts.push(name);
    return '';
  }).replace(/<!--[^]*?-->\n/g, '');
  page = page.replace(/<link rel="stylesheet" href="([^"]+)">/g,
      (unused, name) => `<style>\n${inlineStyle(name, read(name))}</style>`);

  const bodies = [];
  for (const name of scripts) {
    const text = hashed(await scriptText(name));
    const licence = Licences[name] ? `<!-- ${name}:\n${inlined(name, read(Licences[name]), [/--/])}-->\n` : '';
    bodies.push(`${licence}<script>${text}</script>\n`);
  }
  const policy = `default-src 'none'; script-src ${hashes.join(' ')} 'wasm-unsafe-eval'; ` +
    "style-src 'unsafe-inline'; img-src data:; object-src 'none'; base-uri 'none'; form-action 'none'";
  const withPolicy = page.replace(/(<meta http-equiv="Content-Security-Policy" content=")[^"]*(">)/,
      (unused, before, after) => before + policy + after);
  if (withPolicy === page) throw new Error('index.html has no Content-Security-Policy to replace');
  if (!withPolicy.includes('</body>')) throw new Error('index.html has no </body>');
  fs.writeFileSync(outputPath, withPolicy.replace('</body>', `${bodies.join('')}</body>`));
};

// The forms in which a script and a style sheet stand inline, for the
// single file's test.
module.exports = {inlineScript, inlineStyle};

if (require.main === module) {
  main().catch((error) => {
    console.error(`single_page.js: ${error.message}`);
    process.exitCode = 1;
  });
}
