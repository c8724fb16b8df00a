'use strict';
// The page as one file, as it is released: everything it needs inline,
// nothing that it links or loads from beside it, and the terminal's licences
// carried with the terminal's code, each before the script it covers.
//
//   PRUMER_SINGLE_PAGE=prumer-VERSION.html PRUMER_PAGE_FOLDER=page node --test single_file_test.js

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const {inlineScript, inlineStyle} = require('../../tools/single_page.js');

const singlePage = fs.readFileSync(process.env.PRUMER_SINGLE_PAGE, 'utf8');
const folder = process.env.PRUMER_PAGE_FOLDER;
const read = (name) => fs.readFileSync(path.join(folder, name), 'utf8');

// The start tags of the file, with their attributes, outside scripts, styles
// and comments, whose text may hold anything that looks like a tag.
const startTags = () => {
  const outside = singlePage.replace(/<!--[^]*?-->/g, '').replace(/(<(script|style)\b[^>]*>)[^]*?<\/\2>/gi, '$1');
  return [...outside.matchAll(/<([a-z][a-z0-9-]*)\b([^>]*)>/gi)].map(([, name, attributes]) => ({
    name: name.toLowerCase(),
    attributes: Object.fromEntries([...attributes.matchAll(/([a-z-]+)(?:="([^"]*)")?/gi)].map(
        ([, attribute, value]) => [attribute.toLowerCase(), value ?? ''])),
  }));
};

test('nothing is linked or loaded from beside the file', () => {
  const linked = startTags().flatMap(({name, attributes}) => ['src', 'href', 'data', 'srcset', 'poster']
      .filter((attribute) => attribute in attributes && !attributes[attribute].startsWith('data:'))
      .map((attribute) => `<${name} ${attribute}="${attributes[attribute]}">`));
  assert.deepEqual(linked, []);
  const styles = [...singlePage.matchAll(/<style>([^]*?)<\/style>/g)].map(([, text]) => text);
  const imported = styles.flatMap((text) => [...text.matchAll(/@import[^;]*|url\((?!\s*['"]?data:)[^)]*\)/g)]
      .map(([found]) => found));
  assert.deepEqual(imported, []);
});

// Each script stands inline minified, each style sheet in the form the HTML
// checker reads.
test('the folder\'s style sheets and scripts are all inline', async () => {
  const index = read('index.html');
  const sheets = [...index.matchAll(/<link rel="stylesheet" href="([^"]+)">/g)].map(([, name]) => name);
  const scripts = [...index.matchAll(/<script (?:defer )?src="([^"]+)"><\/script>/g)].map(([, name]) => name);
  assert.ok(sheets.includes('xterm.css') && scripts.includes('xterm.js'), 'index.html loads the terminal');
  const inline = (tag) => [...singlePage.matchAll(new RegExp(`<${tag}>([^]*?)</${tag}>`, 'g'))].map(([, text]) => text);
  const missing = [
    ...sheets.filter((name) => !inline('style').some((text) => text.trim() === inlineStyle(name, read(name)).trim())),
  ];
  for (const name of scripts) {
    const text = await inlineScript(name, read(name));
    if (!inline('script').includes(text)) missing.push(name);
  }
  assert.deepEqual(missing, []);
});

test('each licence of the terminal\'s code stands whole before its script', async () => {
  for (const [script, licence] of [['xterm.js', 'xterm-LICENSE'], ['addon-fit.js', 'addon-fit-LICENSE']]) {
    const text = read(licence);
    assert.match(text, /Permission is hereby granted/, `${licence} is a licence`);
    const carried = `<!-- ${script}:\n${text}-->\n<script>${await inlineScript(script, read(script))}</script>`;
    assert.ok(singlePage.includes(carried), `${script} is not preceded by the whole of ${licence}`);
  }
});
