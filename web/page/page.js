'use strict';
// The page runs prumer.wasm in a terminal that behaves as a console does:
// the program reads whole lines, typed and edited in the terminal, or a file
// the visitor opens, and what it writes appears as it writes it, and is read
// out to a screen reader. Each run is a fresh instance of the module, whose
// bytes come in a script of their own, prumer-module.js. This script is the
// page's elements: the terminal, its size, the buttons and what they show;
// page_run.js does the runs.
(() => {
  // Marks of the page's start, for whoever measures where its time goes.
  performance.mark('prumer: scripts run');
  const ConsoleColumns = 80;
  const ConsoleRows = 24;
  // A screen too short for a console's rows shows fewer: as many as fit
  // under the page's heading, if that is a useful few, or else as many as
  // fit on the screen, the heading scrolled away, but never fewer than these.
  const UsefulRows = 10;
  const FewestRows = 3;
  // Statements of the program's output kept for a screen reader to go back
  // over.
  const AnnouncementsKept = 200;

  // The module's bytes, decoded once and kept for every run.
  let moduleBytes = null;
  const loadModule = () => {
    if (typeof prumerModuleBase64 !== 'string') throw new Error('prumer-module.js was not loaded');
    moduleBytes ??= Uint8Array.from(atob(prumerModuleBase64), (character) => character.charCodeAt(0));
    return moduleBytes;
  };

  const element = (id) => document.getElementById(id);
  const status = element('status');
  const message = element('message');
  const announcements = element('announcements');
  const buttons = {
    endInput: element('end-input'),
    runAgain: element('run-again'),
    openFile: element('open-file'),
    saveOutput: element('save-output'),
  };
  const inputFile = element('input-file');

  const terminal = new Terminal({
    cols: ConsoleColumns,
    rows: ConsoleRows,
    fontFamily: 'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace',
    fontSize: 15,
    scrollback: 10000,
    // The report's red stays readable on the dark background (above 4.5:1).
    theme: {background: '#1d1f21', foreground: '#e6e6e6', cursor: '#e6e6e6', brightRed: '#ff7b7b'},
  });
  // The terminal styles its rows with <style> elements of its own, which a
  // site's policy may refuse (style-src without 'unsafe-inline'): the rules
  // they hold are carried into a style sheet of the page's own, made through
  // the style sheets' interface, which such a policy allows, and kept as
  // the terminal changes them. The elements are taken out of the page, where
  // each change would be refused again.
  const terminalRules = new CSSStyleSheet();
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, terminalRules];
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);
  terminal.open(element('terminal'));
  const terminalStyleElements = [...element('terminal').querySelectorAll('style')];
  const carryTerminalRules = () => terminalRules.replaceSync(
      terminalStyleElements.map((style) => style.textContent).join('\n'));
  carryTerminalRules();
  for (const style of terminalStyleElements) {
    new MutationObserver(carryTerminalRules).observe(style, {subtree: true, childList: true, characterData: true});
    style.remove();
  }
  performance.mark('prumer: terminal open');
  // Tab is no key of the dialogue's: it moves the focus, into the page's
  // controls and out of the terminal.
  terminal.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  // The screen as the terminal holds it, for whoever reads it through the
  // terminal's own interface.
  window.prumerTerminal = terminal;

  // The terminal is as wide as its box lets it be, up to a console's 80
  // columns: a narrow screen wraps long lines as a narrow console does. It
  // has as many of a console's 24 rows as the visible height holds together
  // with the controls under it, so that on a phone, held either way and with
  // its on-screen keyboard open, the line being typed and the buttons are
  // both in sight.
  const terminalBox = element('terminal');
  const controls = document.querySelector('.controls');
  // Room kept between the screen's edges and the terminal's outline.
  const Gap = 8;
  const visibleArea = () => {
    const viewport = window.visualViewport;
    const top = viewport ? viewport.offsetTop : 0;
    return {top, bottom: top + (viewport ? viewport.height : window.innerHeight)};
  };
  const followBox = () => {
    const proposed = fit.proposeDimensions();
    if (!proposed || Number.isNaN(proposed.cols)) return;
    const cols = Math.min(ConsoleColumns, proposed.cols);
    const screenHeight = terminalBox.querySelector('.xterm-screen').getBoundingClientRect().height;
    const cellHeight = screenHeight / terminal.rows;
    const boxTop = terminalBox.getBoundingClientRect().top;
    const around = controls.getBoundingClientRect().bottom - boxTop - screenHeight;
    const {top, bottom} = visibleArea();
    const underHeading = Math.floor((bottom - top - (boxTop + window.scrollY) - around - Gap) / cellHeight);
    const onScreen = Math.floor((bottom - top - around - 2 * Gap) / cellHeight);
    const fitting = underHeading >= UsefulRows ? underHeading : Math.max(FewestRows, onScreen);
    const rows = Number.isFinite(fitting) ? Math.min(ConsoleRows, fitting) : ConsoleRows;
    if (cols !== terminal.cols || rows !== terminal.rows) terminal.resize(cols, rows);
  };
  // Scrolls the page, if need be, so that the terminal and the controls are
  // in sight, the terminal's top first where both cannot be.
  const keepInView = () => {
    const {top, bottom} = visibleArea();
    const boxTop = terminalBox.getBoundingClientRect().top - top - Gap;
    const overflow = controls.getBoundingClientRect().bottom + Gap - bottom;
    if (boxTop < 0) window.scrollBy(0, boxTop);
    else if (overflow > 0) window.scrollBy(0, Math.min(boxTop, overflow));
  };
  const followScreen = () => {
    followBox();
    if (terminalBox.contains(document.activeElement) || controls.contains(document.activeElement)) keepInView();
  };
  // The terminal's new size is set a frame later: set within the observer,
  // it would change what the observer watches while it reports.
  const boxWatch = new ResizeObserver(() => requestAnimationFrame(followScreen));
  boxWatch.observe(terminalBox);
  boxWatch.observe(controls);
  window.visualViewport?.addEventListener('resize', followScreen);
  window.addEventListener('resize', followScreen);
  followBox();

  // Narrower than a console, the terminal wraps where a console would not:
  // there a listing's numbers are kept whole, each on one row.
  const feed = new PageRun.TerminalFeed(terminal, {wholeWords: () => terminal.cols < ConsoleColumns});
  const runs = new PageRun.Runs();
  const announce = (pieces) => {
    const entry = document.createElement('p');
    for (const {english, text} of pieces) {
      if (!english) {
        entry.append(text);
        continue;
      }
      const span = document.createElement('span');
      span.lang = 'en';
      span.textContent = text;
      entry.append(span);
    }
    announcements.append(entry);
    while (announcements.childElementCount > AnnouncementsKept) announcements.firstElementChild.remove();
  };
  // The program's output is busy while the program runs, and no longer once
  // it waits for a line to be typed or has ended: a screen reader may hold
  // back what a turn says until the turn is over.
  const setBusy = (busy) => announcements.setAttribute('aria-busy', String(busy));

  // The status is read out in the program's log, after the words of the
  // turn it follows: two live regions may be read in either order.
  const showStatus = (text, failed) => {
    status.textContent = text;
    status.classList.toggle('failed', failed);
    const entry = document.createElement('p');
    entry.className = 'status';
    entry.lang = 'en';
    entry.textContent = text;
    announcements.append(entry);
  };

  // Keys reach the run that reads them from the terminal; a key typed into
  // a finished one is answered.
  terminal.onData((data) => {
    if (runs.activeConsole) {
      runs.activeConsole.type(data);
    } else if (runs.current?.ended) {
      message.textContent = 'This run has ended, so the terminal takes no more keys. Run again starts over.';
    }
  });

  // A site's policy may refuse to compile WebAssembly, as it refuses eval.
  // The program then runs from its JavaScript build, which the folder holds
  // beside the module and the page loads only then. The build is given the
  // module's bytes all the same: its failure report finds its places in
  // them, and names them as the module's, as the module itself does.
  const EmptyModule = new Uint8Array([0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00]);
  const JavaScriptBuild = 'prumer-javascript.js';
  let compiles = null;
  const webAssemblyCompiles = () => {
    try {
      // WebKit compiles a module under such a policy, and refuses its instance.
      compiles ??= new WebAssembly.Instance(new WebAssembly.Module(EmptyModule)) instanceof WebAssembly.Instance;
    } catch {
      compiles = false;
    }
    return compiles;
  };
  let javaScriptBuild = null;
  const loadJavaScriptBuild = () => {
    javaScriptBuild ??= new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = JavaScriptBuild;
      script.onload = () => resolve(createPrumerJavaScriptModule);
      script.onerror = () => {
        javaScriptBuild = null;
        reject(new PageRun.StartRefused('this site\'s Content-Security-Policy refuses to compile WebAssembly, and ' +
          `${JavaScriptBuild}, the program as JavaScript, is not beside the page. A site must allow ` +
          "'wasm-unsafe-eval' in script-src for this page; the page also runs downloaded and opened from disk"));
      };
      document.head.append(script);
    });
    return javaScriptBuild;
  };

  // A fresh instance of the module for a run, doing its input and output
  // through `host`.
  const instantiate = async (host) => {
    const wasmBinary = loadModule();
    performance.mark('prumer: module read');
    let prumer;
    if (webAssemblyCompiles()) {
      prumer = await createPrumer({prumerHost: host, wasmBinary});
    } else {
      const made = (await loadJavaScriptBuild())({prumerHost: host, wasmBinary, prumerModuleFile: 'prumer.wasm'});
      prumer = await (made instanceof Promise ? made : made.ready);
    }
    performance.mark('prumer: module instantiated');
    return prumer;
  };

  // Runs the program afresh, on the terminal or on a file (its name and
  // bytes), ending the run before it.
  const run = async (file) => {
    const lines = file ? null : new LineDiscipline((text) => feed.write(text));
    const thisRun = runs.start({
      lines, bytes: file?.bytes, feed, announce, contract: prumerHostContract,
      waiting: (waits) => setBusy(!waits),
      outputStarted: () => {
        buttons.saveOutput.disabled = false;
      },
    });
    // What the former run wrote and the terminal has not been given yet is
    // dropped; the reset comes after what it has. A reset leaves the cursor
    // hidden, as the former run's end left it. Backspace goes back over a
    // line that the typed text wrapped from.
    feed.discard();
    feed.write('\x1Bc\x1B[?25h\x1B[?45h');
    terminalBox.classList.remove('finished');
    message.textContent = '';
    terminal.focus();
    announcements.replaceChildren();
    setBusy(true);
    showStatus(lines ? 'Running: type in the terminal, Enter after each number.' : `Running on ${file.name}.`, false);
    buttons.endInput.disabled = !lines;
    buttons.runAgain.disabled = false;
    buttons.openFile.disabled = false;
    buttons.saveOutput.disabled = true;
    followBox();
    keepInView();
    const outcome = await thisRun.execute(instantiate);
    if (!outcome) return;
    setBusy(false);
    // End input has nothing more to end: the focus it had goes on to Run
    // again, not to the page's body.
    const focusLost = document.activeElement === buttons.endInput || document.activeElement === document.body;
    buttons.endInput.disabled = true;
    if (focusLost) buttons.runAgain.focus();
    runs.showEnding(thisRun, outcome, feed, ({text, failed}) => {
      terminalBox.classList.add('finished');
      showStatus(text, failed);
    });
  };

  buttons.runAgain.addEventListener('click', () => run(null));
  buttons.endInput.addEventListener('click', () => runs.activeConsole?.endInput());
  buttons.openFile.addEventListener('click', () => inputFile.click());
  // The file is read whole before anything runs: one that cannot be read
  // leaves the run that was there as it was.
  inputFile.addEventListener('change', async () => {
    const [file] = inputFile.files;
    inputFile.value = '';
    if (!file) return;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      const reason = String(error?.message ?? error).replace(/[\s.]+$/, '');
      message.textContent = `Could not read ${file.name}: ${reason}. Nothing was run.`;
      return;
    }
    run({name: file.name, bytes});
  });
  // What the program wrote to its standard output, as `prumer > file` holds
  // it. The download's address lasts until the next one: a browser may fetch
  // it after the click has returned.
  let savedOutput = null;
  buttons.saveOutput.addEventListener('click', () => {
    if (savedOutput) URL.revokeObjectURL(savedOutput);
    savedOutput = URL.createObjectURL(new Blob(runs.current.output(), {type: 'text/plain'}));
    const link = document.createElement('a');
    link.href = savedOutput;
    link.download = 'prumer-output.txt';
    link.click();
  });

  run(null);
  // What lies under the terminal is shown once the terminal has its size:
  // shown before, it would move as the terminal opens.
  document.documentElement.classList.add('terminal-open');
})();
