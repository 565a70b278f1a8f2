'use strict';
// The Spellchecker from JavaScript against Hunspell called directly, on Debian's en_US and one
// word list, and nspell (a JavaScript checker that reads the same files) beside them.
//
// Ratios come from one process: launch.node and a benchmark add-on of Hunspell called directly
// (bench/raw_hunspell_addon.cc) are loaded together, and each sample of a module call is timed
// between two samples of the raw library doing the same work, the variants' order rotating from
// sample to sample (see compare()). A repetition's ratio is the median of its samples' ratios; the
// median and the range of the repetitions are printed. The floor is a plain Node-API function of
// the add-on (the word read into a stack buffer, Hunspell::spell, a boolean, over a dictionary
// object of its own as the module has): what any binding costs over the library. Last, the same
// comparison of isMisspelled with an 8-bit dictionary (pl_PL, when installed), where the module
// converts each word into the dictionary's set and the library gets it converted already.
//
// Load time, memory and per-word figures of each engine come from a fresh process of its own; they
// are printed side by side and never divided.
//   node bench/spellchecker_bench.js      (launch/run bench builds and runs it)

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const build = path.resolve(process.env.LAUNCH_BUILD || path.join(__dirname, '..', 'build'));
const modulePath = path.join(build, 'Release', 'launch.node');
const rawPath = path.join(build, 'bench', 'raw_hunspell.node');
const dictionaries = process.env.LAUNCH_DICTIONARIES || '/usr/share/hunspell';
const affixFile = path.join(dictionaries, 'en_US.aff');
const dictionaryFile = path.join(dictionaries, 'en_US.dic');
const wordsFile = path.join(__dirname, 'words.txt');
const words = fs.readFileSync(wordsFile, 'utf8').split('\n').filter(Boolean);
// An 8-bit dictionary beside en_US: Debian's pl_PL, in ISO 8859-2.
const eightBit = { language: 'pl_PL', set: 'ISO8859-2', decoder: new TextDecoder('iso-8859-2') };

const REPETITIONS = 9;
const SPELL = { samples: 6, rounds: 4 };       // a sample: `rounds` passes over the list
const SUGGEST = { samples: 6 };               // a sample: one word's suggestions
const CONSTRUCT = { samples: 4 };             // a sample: one en_US dictionary made
const ENGINE_RUNS = 3;                        // fresh processes per engine (medians printed)
const ENGINE_ROUNDS = 50;                     // check passes over the list in those processes
const ENGINE_SUGGEST_WORDS = 30;              // the first words of the list get suggestions

const now = () => process.hrtime.bigint();
const elapsed = (start) => Number(process.hrtime.bigint() - start);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Times the raw work and each variant for sample k in two rounds of turns (raw, A, B, raw, A, B):
// each runs twice, with as many runs of the others in between. From sample to sample the first
// place moves on and the order turns round (raw, B, A, ...), so that no variant always follows the
// same one: neither a drift in speed nor the cache left by the run before favours one of them. A
// sample's ratio is a variant's time over the raw time; `units(k)` is the number of calls in
// sample k. Answers, per variant, the ratio of each repetition (the median of its samples) and the
// time per call of every sample; the raw time per call of every sample besides.
function compare({ raw, variants, samples, units, before = () => {} }) {
  const runs = [raw, ...variants.map((v) => v.run)];
  const results = variants.map(() => ({ ratios: [], perCall: [] }));
  const rawPerCall = [];
  for (let rep = 0; rep < REPETITIONS; rep++) {
    const sampleRatios = variants.map(() => []);
    for (let s = 0; s < samples; s++) {
      const k = rep * samples + s;
      const totals = runs.map(() => 0);
      const n = runs.length;
      const backwards = Math.floor(k / n) % 2 === 1;
      for (let turn = 0; turn < 2 * n; turn++) {
        const r = (k + (backwards ? n - turn % n : turn)) % n;
        before(k);
        const start = now();
        runs[r](k);
        totals[r] += elapsed(start);
      }
      rawPerCall.push(totals[0] / 2 / units(k));
      variants.forEach((_, v) => {
        sampleRatios[v].push(totals[v + 1] / totals[0]);
        results[v].perCall.push(totals[v + 1] / 2 / units(k));
      });
    }
    sampleRatios.forEach((list, v) => results[v].ratios.push(median(list)));
  }
  return { rawPerCall, results };
}

// 1000 words of the 8-bit dictionary's own file, those with a letter beyond ASCII, one in ten
// with a letter dropped: as the file's bytes for the library, as text for the module. Null when
// the dictionary is not installed.
function eightBitWords() {
  const file = path.join(dictionaries, `${eightBit.language}.dic`);
  if (!fs.existsSync(file)) return null;
  // latin1 keeps each byte as one character of the same number.
  const entries = fs.readFileSync(file).toString('latin1').split('\n').slice(1)
    .map((line) => line.replace(/\r$/, '').split('/')[0])
    .filter((entry) => /^[a-zA-Z\x80-\xff]+$/.test(entry) && /[\x80-\xff]/.test(entry));
  const step = Math.floor(entries.length / 1000);
  const bytes = [];
  for (let i = 0; i < 1000; i++) {
    let entry = entries[i * step];
    if (i % 10 === 0) entry = entry.slice(0, entry.length >> 1) + entry.slice((entry.length >> 1) + 1);
    bytes.push(Buffer.from(entry, 'latin1'));
  }
  return { bytes, text: bytes.map((b) => eightBit.decoder.decode(b)) };
}

function inProcess() {
  globalThis.navigator = {};
  const { Spellchecker } = require(modulePath);
  const raw = require(rawPath);
  raw.open(affixFile, dictionaryFile);
  raw.openFloor(affixFile, dictionaryFile);
  raw.setWords(words);
  const checker = new Spellchecker(true);
  if (!checker.setDictionary('en_US', dictionaries)) throw new Error(`no en_US in ${dictionaries}`);

  // The module loaded a second time is an environment of its own, here with two Spellcheckers.
  delete require.cache[modulePath];
  const pair = [0, 1].map(() => new (require(modulePath).Spellchecker)(true));
  for (const c of pair) c.setDictionary('en_US', dictionaries);

  // All give the same answers before any of them is timed.
  const flagged = {
    raw: raw.spell(1),
    module: words.filter((w) => checker.isMisspelled(w)).length,
    floor: words.filter((w) => raw.floor(w)).length,
    pair: words.filter((w) => pair[0].isMisspelled(w)).length,
  };
  if (Object.values(flagged).some((count) => count !== flagged.raw)) {
    throw new Error(`flagged words disagree: ${JSON.stringify(flagged)}`);
  }

  // Each loop has a call site of its own, as an application's would.
  const moduleSpell = () => {
    let n = 0;
    for (let r = 0; r < SPELL.rounds; r++) {
      for (let i = 0; i < words.length; i++) if (checker.isMisspelled(words[i])) n++;
    }
    return n;
  };
  const pairSpell = () => {
    let n = 0;
    for (let r = 0; r < SPELL.rounds; r++) {
      for (let i = 0; i < words.length; i++) if (pair[0].isMisspelled(words[i])) n++;
    }
    return n;
  };
  const floorSpell = () => {
    let n = 0;
    for (let r = 0; r < SPELL.rounds; r++) {
      for (let i = 0; i < words.length; i++) if (raw.floor(words[i])) n++;
    }
    return n;
  };
  for (let i = 0; i < 30; i++) { moduleSpell(); floorSpell(); pairSpell(); raw.spell(SPELL.rounds); }
  const spell = compare({
    raw: () => raw.spell(SPELL.rounds),
    variants: [{ run: moduleSpell }, { run: floorSpell }, { run: pairSpell }],
    samples: SPELL.samples,
    units: () => SPELL.rounds * words.length,
  });

  // One word per sample, the same word for the module and the library.
  const suggestWord = (k) => k % words.length;
  for (let i = 0; i < 3; i++) {
    if (checker.getCorrectionsForMisspelling(words[i]).length !== raw.suggest(i, 1)) {
      throw new Error(`suggestions for ${words[i]} disagree`);
    }
  }
  const suggest = compare({
    raw: (k) => raw.suggest(suggestWord(k), 1),
    variants: [{ run: (k) => checker.getCorrectionsForMisspelling(words[suggestWord(k)]) }],
    samples: SUGGEST.samples,
    units: () => 1,
  });

  // A dictionary made from nothing: the current one is dropped beforehand, untimed (a failing
  // setDictionary drops the module's).
  const builder = new Spellchecker(true);
  const construct = compare({
    raw: () => raw.construct(affixFile, dictionaryFile),
    variants: [{ run: () => builder.setDictionary('en_US', dictionaries) }],
    samples: CONSTRUCT.samples,
    units: () => 1,
    before: () => { raw.drop(); builder.setDictionary('none', path.join(__dirname, 'none')); },
  });
  raw.drop();

  // The 8-bit dictionary, last: the library's loops take it over. The module converts each word
  // into the dictionary's set; the library gets the bytes already converted.
  let spell8 = null;
  const sample = eightBitWords();
  if (sample) {
    const stem = path.join(dictionaries, eightBit.language);
    raw.open(`${stem}.aff`, `${stem}.dic`);
    raw.setWords(sample.bytes);
    const checker8 = new Spellchecker(true);
    if (!checker8.setDictionary(eightBit.language, dictionaries)) throw new Error('no pl_PL');
    const flagged8 = sample.text.filter((w) => checker8.isMisspelled(w)).length;
    if (flagged8 !== raw.spell(1)) throw new Error(`${eightBit.language}: flagged words disagree`);
    const moduleSpell8 = () => {
      let n = 0;
      for (let r = 0; r < SPELL.rounds; r++) {
        for (let i = 0; i < sample.text.length; i++) if (checker8.isMisspelled(sample.text[i])) n++;
      }
      return n;
    };
    for (let i = 0; i < 10; i++) { moduleSpell8(); raw.spell(SPELL.rounds); }
    spell8 = compare({
      raw: () => raw.spell(SPELL.rounds),
      variants: [{ run: moduleSpell8 }],
      samples: SPELL.samples,
      units: () => SPELL.rounds * sample.text.length,
    });
    spell8.flagged = flagged8;
  }

  return { spell, suggest, construct, spell8, flagged: flagged.raw };
}

// --- Each engine in a process of its own: `node spellchecker_bench.js --engine NAME` -----------

function runEngine(engine) {
  const rss = () => process.memoryUsage().rss / (1024 * 1024);
  let check, checkAll, suggest;
  const rssBefore = rss();
  let start = now();
  if (engine === 'launch') {
    globalThis.navigator = {};
    const { Spellchecker } = require(modulePath);
    const checker = new Spellchecker(true);
    if (!checker.setDictionary('en_US', dictionaries)) throw new Error('en_US not found');
    check = (word) => checker.isMisspelled(word);
    suggest = (word) => checker.getCorrectionsForMisspelling(word).length;
  } else if (engine === 'hunspell') {
    const raw = require(rawPath);
    raw.open(affixFile, dictionaryFile);
    raw.setWords(words);
    checkAll = (rounds) => raw.spell(rounds) * rounds; // the loop in C++
    suggest = (word) => raw.suggest(words.indexOf(word), 1);
  } else {
    const nspell = require('nspell');
    const checker = nspell(fs.readFileSync(affixFile), fs.readFileSync(dictionaryFile));
    check = (word) => !checker.correct(word);
    suggest = (word) => checker.suggest(word).length;
  }
  const loadMs = elapsed(start) / 1e6;
  const memoryMB = rss() - rssBefore;

  checkAll ||= (rounds) => {
    let n = 0;
    for (let round = 0; round < rounds; round++) {
      for (let i = 0; i < words.length; i++) if (check(words[i])) n++;
    }
    return n;
  };
  checkAll(1); // warm up the JIT
  start = now();
  const misspelled = checkAll(ENGINE_ROUNDS);
  const checkNs = elapsed(start) / (ENGINE_ROUNDS * words.length);

  let suggestions = 0;
  start = now();
  for (const word of words.slice(0, ENGINE_SUGGEST_WORDS)) suggestions += suggest(word);
  const suggestUs = elapsed(start) / 1e3 / ENGINE_SUGGEST_WORDS;

  console.log(JSON.stringify({
    loadMs, memoryMB, checkNs, suggestUs, flagged: misspelled / ENGINE_ROUNDS, suggestions,
  }));
}

function engines() {
  const names = ['launch', 'hunspell', 'nspell'];
  const runs = Object.fromEntries(names.map((name) => [name, []]));
  for (let run = 0; run < ENGINE_RUNS; run++) {
    for (const name of names) {
      runs[name].push(JSON.parse(execFileSync(process.execPath, [__filename, '--engine', name],
        { encoding: 'utf8' })));
    }
  }
  return Object.fromEntries(names.map((name) => [name, Object.fromEntries(
    Object.keys(runs[name][0]).map((key) => [key, median(runs[name].map((r) => r[key]))]))]));
}

// --- Printing --------------------------------------------------------------------------------

function duration(ns) {
  if (ns >= 1e6) return `${(ns / 1e6).toFixed(1)} ms`;
  if (ns >= 1e4) return `${(ns / 1e3).toFixed(1)} us`;
  return `${ns.toFixed(0)} ns`;
}

function main() {
  const { spell, suggest, construct, spell8, flagged } = inProcess();
  const rows = [];
  const add = (name, perCall, result, goal) => {
    const ratios = result && result.ratios;
    rows.push([name, duration(median(perCall)),
      ratios ? median(ratios).toFixed(3) : '1', ratios ?
        `${Math.min(...ratios).toFixed(3)}-${Math.max(...ratios).toFixed(3)}` : '', goal || '']);
  };
  add('Hunspell::spell, a loop in C++', spell.rawPerCall);
  add('isMisspelled', spell.results[0].perCall, spell.results[0], '<= 1.20');
  add('the floor: a plain Node-API function', spell.results[1].perCall, spell.results[1]);
  add('isMisspelled, two Spellcheckers alive', spell.results[2].perCall, spell.results[2]);
  add('Hunspell::suggest', suggest.rawPerCall);
  add('getCorrectionsForMisspelling', suggest.results[0].perCall, suggest.results[0], '<= 1.02');
  add('new Hunspell (en_US)', construct.rawPerCall);
  add('setDictionary', construct.results[0].perCall, construct.results[0], '<= 1.05');
  if (spell8) {
    add(`Hunspell::spell, ${eightBit.language}, bytes`, spell8.rawPerCall);
    add(`isMisspelled, ${eightBit.language}`, spell8.results[0].perCall, spell8.results[0]);
  }

  console.log(`en_US from ${dictionaries}; ${words.length} words of bench/words.txt, ${flagged} ` +
    'of them misspelled\n');
  console.log(spell8 ? `${eightBit.language} (${eightBit.set}) from ${dictionaries}: 1000 words of ` +
    `its own with letters beyond ASCII, ${spell8.flagged} of them misspelled; the library gets ` +
    'them in its set, the module as text\n' : `no ${eightBit.language} in ${dictionaries}: no ` +
    '8-bit rows (Debian package hunspell-pl)\n');
  console.log('In one process, sample by sample beside Hunspell called directly: ratio to it = ' +
    `median of ${REPETITIONS} repetitions, [range] of the repetitions`);
  const header = ['', 'per call', 'ratio', '[range]', 'goal'];
  const widths = [38, 10, 8, 15, 9];
  const line = (cells) => console.log(`  ${cells.map((c, i) => (i === 0 ? String(c).padEnd(widths[i])
    : String(c).padStart(widths[i]))).join('')}`);
  line(header);
  for (const row of rows) line(row);
  const overRaw = (result) => median(result.perCall) - median(spell.rawPerCall);
  console.log(`  per call over the raw loop: isMisspelled ${overRaw(spell.results[0]).toFixed(0)} ns, ` +
    `the floor ${overRaw(spell.results[1]).toFixed(0)} ns`);

  const figures = engines();
  console.log(`\nEach engine in fresh processes of its own (medians of ${ENGINE_RUNS}; not divided): ` +
    `load = require to ready, memory = resident growth, check over ${ENGINE_ROUNDS} passes, ` +
    `suggestions for the first ${ENGINE_SUGGEST_WORDS} words`);
  const engineLine = (cells) => console.log(`  ${cells.map((c, i) => (i === 0 ? String(c).padEnd(30)
    : String(c).padStart(14))).join('')}`);
  engineLine(['', 'load', 'memory', 'check/word', 'suggest/word', 'flagged']);
  const labels = { launch: 'launch.node (Spellchecker)', hunspell: 'Hunspell (raw add-on)',
    nspell: 'nspell (JavaScript)' };
  for (const [name, r] of Object.entries(figures)) {
    engineLine([labels[name], `${r.loadMs.toFixed(0)} ms`, `${r.memoryMB.toFixed(1)} MB`,
      duration(r.checkNs), duration(r.suggestUs * 1e3), r.flagged]);
  }
  if (figures.launch.flagged !== flagged || figures.hunspell.flagged !== flagged) {
    console.error('the engines flag different words');
    process.exitCode = 1;
  }
}

if (process.argv[2] === '--engine') runEngine(process.argv[3]);
else main();
