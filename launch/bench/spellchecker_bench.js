'use strict';
// The Spellchecker from JavaScript against Hunspell called directly and against nspell (a
// JavaScript checker that reads the same dictionary files), on Debian's en_US and one word list.
// Each engine runs in a fresh process of its own, so that load time and memory are its alone.
//   node bench/spellchecker_bench.js      (launch/run bench builds and runs it)

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const build = path.resolve(process.env.LAUNCH_BUILD || path.join(__dirname, '..', 'build'));
const modulePath = path.join(build, 'Release', 'launch.node');
const rawHunspell = path.join(build, 'launch_raw_hunspell');
const dictionaries = process.env.LAUNCH_DICTIONARIES || '/usr/share/hunspell';
const wordsFile = path.join(__dirname, 'words.txt');
const ROUNDS = 200;        // check loops over the whole list
const SUGGEST_WORDS = 100; // the first words of the list get suggestions
const RUNS = 5;            // runs of each engine, taken in turns; the medians are printed

// The JavaScript engines, run in a child: `node spellchecker_bench.js --engine launch|nspell`.
function runEngine(engine) {
  const words = fs.readFileSync(wordsFile, 'utf8').split('\n').filter(Boolean);
  const rss = () => process.memoryUsage().rss / (1024 * 1024);
  let check, suggest;
  const rssBefore = rss();
  let start = process.hrtime.bigint();
  if (engine === 'launch') {
    globalThis.navigator = {};
    const { Spellchecker } = require(modulePath);
    const checker = new Spellchecker(true);
    if (!checker.setDictionary('en_US', dictionaries)) throw new Error('en_US not found');
    check = (word) => checker.isMisspelled(word);
    suggest = (word) => checker.getCorrectionsForMisspelling(word);
  } else {
    const nspell = require('nspell');
    const checker = nspell(fs.readFileSync(path.join(dictionaries, 'en_US.aff')),
      fs.readFileSync(path.join(dictionaries, 'en_US.dic')));
    check = (word) => !checker.correct(word);
    suggest = (word) => checker.suggest(word);
  }
  const loadSeconds = Number(process.hrtime.bigint() - start) / 1e9;
  const rssMB = rss() - rssBefore;

  let misspelled = 0;
  for (const word of words.slice(0, 100)) check(word); // warm up the JIT
  start = process.hrtime.bigint();
  for (let round = 0; round < ROUNDS; round++) {
    for (let i = 0; i < words.length; i++) if (check(words[i])) misspelled++;
  }
  const checkNsPerWord = Number(process.hrtime.bigint() - start) / (ROUNDS * words.length);

  // The binding alone: the same calls on a checker without a dictionary, which answers at once.
  let bindingNsPerWord = null;
  if (engine === 'launch') {
    const { Spellchecker } = require(modulePath);
    const empty = new Spellchecker(true);
    start = process.hrtime.bigint();
    for (let round = 0; round < ROUNDS; round++) {
      for (let i = 0; i < words.length; i++) if (empty.isMisspelled(words[i])) misspelled++;
    }
    bindingNsPerWord = Number(process.hrtime.bigint() - start) / (ROUNDS * words.length);
  }

  let suggestions = 0;
  start = process.hrtime.bigint();
  for (const word of words.slice(0, SUGGEST_WORDS)) suggestions += suggest(word).length;
  const suggestUsPerWord = Number(process.hrtime.bigint() - start) / 1e3 / SUGGEST_WORDS;

  console.log(JSON.stringify({
    loadSeconds, rssMB, checkNsPerWord, bindingNsPerWord, suggestUsPerWord,
    misspelled: misspelled / ROUNDS, suggestions,
  }));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function main() {
  const words = fs.readFileSync(wordsFile, 'utf8').split('\n').filter(Boolean).length;
  const runs = { raw: [], launch: [], nspell: [] };
  for (let run = 0; run < RUNS; run++) {
    runs.raw.push(JSON.parse(execFileSync(rawHunspell,
      [dictionaries, wordsFile, String(ROUNDS), String(SUGGEST_WORDS)], { encoding: 'utf8' })));
    for (const engine of ['launch', 'nspell']) {
      runs[engine].push(JSON.parse(execFileSync(process.execPath,
        [__filename, '--engine', engine], { encoding: 'utf8' })));
    }
  }
  const results = {};
  for (const [engine, list] of Object.entries(runs)) {
    results[engine] = {};
    for (const key of Object.keys(list[0])) {
      results[engine][key] = list[0][key] === null ? null : median(list.map((r) => r[key]));
    }
  }
  const { raw, launch, nspell } = results;
  const row = (name, r) => console.log(`  ${name.padEnd(34)}${r.checkNsPerWord.toFixed(0).padStart(9)} ns` +
    `${r.suggestUsPerWord.toFixed(0).padStart(12)} us${(r.loadSeconds * 1000).toFixed(0).padStart(10)} ms` +
    `${r.rssMB.toFixed(1).padStart(10)} MB${String(r.misspelled).padStart(8)}`);
  console.log(`en_US from ${dictionaries}; ${words} words (${ROUNDS} check rounds, ` +
    `suggestions for the first ${SUGGEST_WORDS}); medians of ${RUNS} runs each\n`);
  console.log(`  ${''.padEnd(34)}${'check/word'.padStart(12)}${'suggest/word'.padStart(15)}` +
    `${'load'.padStart(13)}${'memory'.padStart(13)}${'flagged'.padStart(8)}`);
  row('Hunspell, called directly', raw);
  row('launch.node (Spellchecker, JS)', launch);
  row('nspell (JavaScript)', nspell);
  console.log(`  ${'launch.node binding alone'.padEnd(34)}${launch.bindingNsPerWord.toFixed(0).padStart(9)} ns` +
    '   (isMisspelled without a dictionary: the call from JavaScript, the argument, the answer)');
  const ratio = (a, b) => (a / b).toFixed(3);
  console.log(`\n  isMisspelled / Hunspell::spell                  ${ratio(launch.checkNsPerWord, raw.checkNsPerWord)} (goal <= 1.15)`);
  console.log(`  getCorrectionsForMisspelling / Hunspell::suggest ${ratio(launch.suggestUsPerWord, raw.suggestUsPerWord)} (goal <= 1.02)`);
  console.log(`  setDictionary / Hunspell construction            ${ratio(launch.loadSeconds, raw.loadSeconds)} (goal <= 1.05)`);
  if (launch.misspelled !== raw.misspelled) {
    console.error(`the module and Hunspell disagree: ${launch.misspelled} and ${raw.misspelled} flagged`);
    process.exitCode = 1;
  }
}

if (process.argv[2] === '--engine') runEngine(process.argv[3]);
else main();
