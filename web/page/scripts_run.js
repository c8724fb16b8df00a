'use strict';
// Runs before the page is drawn, and marks it: its scripts run, so the words
// that say they do not are never shown. The page's others load after it.
document.documentElement.classList.add('scripts-run');
