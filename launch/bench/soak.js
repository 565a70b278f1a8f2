'use strict';
// Soak: many calls and many objects on Debian's en_US, printing resident memory as it goes.
// The end must stay within 5% of the middle.
//   node --expose-gc bench/soak.js [scale]     (scale 1 = the full run; 0.1 for a quick look)

const fs = require('node:fs');
const path = require('node:path');

const scale = Number(process.argv[2] || 1);
const modulePath = path.resolve(
  process.env.LAUNCH_MODULE || path.join(__dirname, '..', 'build', 'Release', 'launch.node'));
const dictionaries = process.env.LAUNCH_DICTIONARIES || '/usr/share/hunspell';
const words = fs.readFileSync(path.join(__dirname, 'words.txt'), 'utf8').split('\n').filter(Boolean);

if (typeof global.gc !== 'function') {
  console.error('run with node --expose-gc');
  process.exit(2);
}

globalThis.navigator = {};
const { Spellchecker } = require(modulePath);

const mb = () => process.memoryUsage().rss / (1024 * 1024);
const rows = [];
function sample(label) {
  global.gc();
  rows.push({ label, rss: mb() });
  console.log(`${label.padEnd(44)} rss ${mb().toFixed(1)} MB`);
}

// One round: the calls of the soak in proportion, spread over the whole run.
const checker = new Spellchecker(true);
checker.setDictionary('en_US', dictionaries);
const counts = {
  isMisspelled: Math.round(1e6 * scale),
  getCorrectionsForMisspelling: Math.round(1e5 * scale),
  setDictionary: Math.round(1e5 * scale),
  objects: Math.round(1e5 * scale),
};

// Finalisers of collected objects run on a later turn of the event loop.
const settle = () => new Promise((resolve) => setImmediate(resolve));

async function half(share) {
  const start = process.hrtime.bigint();
  let misspelled = 0;
  for (let i = 0; i < counts.isMisspelled * share; i++) {
    if (checker.isMisspelled(words[i % words.length])) misspelled++;
  }
  for (let i = 0; i < counts.getCorrectionsForMisspelling * share; i++) {
    checker.getCorrectionsForMisspelling(words[i % words.length]);
  }
  // Switches: every hundredth loads en_US again (a tenth of a second each), the others
  // alternate two small dictionaries and a missing one.
  const small = path.join(__dirname, '..', 'test', 'fixtures', 'hunspell');
  const others = ['xx_TEST', 'yy_OTHER', 'zz_MISSING'];
  for (let i = 0; i < counts.setDictionary * share; i++) {
    if (i % 100 === 99) checker.setDictionary('en_US', dictionaries);
    else checker.setDictionary(others[i % others.length], small);
  }
  checker.setDictionary('en_US', dictionaries);
  for (let i = 0; i < counts.objects * share; i++) {
    const other = new Spellchecker(true);
    other.isMisspelled('hello');
    if (i % 1000 === 999) {
      global.gc();
      await settle();
    }
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  return { misspelled, seconds };
}

async function main() {
  sample('start (en_US loaded)');
  const first = await half(0.5);
  await settle();
  sample(`middle (after ${first.seconds.toFixed(1)} s)`);
  const second = await half(0.5);
  await settle();
  sample(`end (after another ${second.seconds.toFixed(1)} s)`);

  const middle = rows[1].rss;
  const end = rows[2].rss;
  const growth = (end - middle) / middle;
  console.log(`calls: ${JSON.stringify(counts)}`);
  console.log(`end vs middle: ${(growth * 100).toFixed(2)}% (limit 5%)`);
  process.exitCode = growth <= 0.05 ? 0 : 1;
}

main();
