'use strict';
// The words of js/system_dictionaries.test.js and the `hunspell` command's answers for them.
//
// The words come from Debian's dictionaries whose affix files declare a set other than UTF-8:
// entries of the .dic file, read in that set, each also with one letter dropped and without its
// diacritics.
//
// The command runs on Linux only; a Windows build's tests run under Wine, where no Linux program
// can be started. Run as a script,
//
//   node system_dictionaries.js ANSWERS.json
//
// writes its answers for the Wine test to read (LAUNCH_HUNSPELL_ANSWERS names the file there).

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

// Under Wine, drive Z: is the root of this machine's file system.
const dictionaryDirectory = `${process.platform === 'win32' ? 'Z:' : ''}/usr/share/hunspell`;

// The dictionaries, each with the set its affix file declares (checked when read), how many of
// its entries to take and their longest length in letters.
//
// Hunspell ends each stage of a suggestion after a fixed processor time (50 ms for one kind of
// edit, 100 ms for all of them, 250 ms before the n-gram search; the Windows C runtime's clock()
// counts wall time), so a suggestion cut short on one run or machine is whole on another. Edits
// cost about letters times the affix file's TRY letters: words of these lengths finish them in
// at most about 30 ms here, which leaves both clients whole answers to compare. The n-gram
// search, which takes most of the time (about 0.1 s for Polish, 0.25 s for Greek), has no limit.
const dictionaries = [
  { language: 'pl_PL', set: 'ISO8859-2', decoder: 'iso-8859-2', count: 24, maxLetters: 8 },
  { language: 'el_GR', set: 'ISO8859-7', decoder: 'iso-8859-7', count: 14, maxLetters: 9 },
];

// Digits, apostrophes, hyphens and dots make the command split a word or skip it.
const splitting = /[\p{N}'\u2019\-.]/u;
const beyondAscii = /[^\x00-\x7f]/;

// Why the dictionary cannot be used here, or null.
function missing({ language }) {
  for (const extension of ['.aff', '.dic']) {
    const file = path.join(dictionaryDirectory, language + extension);
    if (!fs.existsSync(file)) return `no ${file} (Debian hunspell-${language.slice(0, 2)})`;
  }
  return null;
}

// The set named by the affix file's SET line (ISO8859-1 when there is none).
function declaredSet(language) {
  const affix = fs.readFileSync(path.join(dictionaryDirectory, `${language}.aff`), 'latin1');
  const match = /^SET\s+(\S+)/m.exec(affix);
  return match ? match[1] : 'ISO8859-1';
}

// The word without its diacritics (ł, which has no decomposition, as l): "źródło" -> "zrodlo".
function withoutDiacritics(word) {
  return word.normalize('NFD').replace(/\p{M}/gu, '').replace(/ł/g, 'l').replace(/Ł/g, 'L');
}

// The sampled entries, spread evenly over the .dic file: [{ entry, dropped, bare }], the entry
// with one letter dropped and without its diacritics. An entry qualifies when it has a letter
// beyond ASCII, nothing that the command would split at, and from 2 to maxLetters letters.
function sample(dictionary) {
  const { language, set, decoder, count, maxLetters } = dictionary;
  const declared = declaredSet(language);
  if (declared !== set) throw new Error(`${language}.aff declares ${declared}, not ${set}`);
  const text = new TextDecoder(decoder, { fatal: true })
    .decode(fs.readFileSync(path.join(dictionaryDirectory, `${language}.dic`)));
  const entries = text.split(/\r?\n/).slice(1) // the first line is the count
    .map((line) => line.split('/')[0].trim())
    .filter((word) => {
      const letters = [...word].length;
      return letters >= 2 && letters <= maxLetters && beyondAscii.test(word) &&
        !splitting.test(word);
    });
  if (entries.length < count) {
    throw new Error(`${language}.dic has only ${entries.length} words to take`);
  }
  return Array.from({ length: count }, (_, i) => {
    const entry = entries[Math.floor((i * entries.length) / count)];
    // The dropped letter moves from entry to entry, so that first, inner and last letters (and
    // capitals) are each dropped somewhere.
    const letters = [...entry];
    const dropped = letters.filter((_, at) => at !== i % letters.length).join('');
    return { entry, dropped, bare: withoutDiacritics(entry) };
  });
}

// Every word of a sample, once.
function wordsOf(sampled) {
  return [...new Set(sampled.flatMap(({ entry, dropped, bare }) => [entry, dropped, bare]))];
}

// The command writes its answers in UTF-8 whatever the caller's locale. It is not ours: it runs
// without the sanitizer runtime that a sanitized node passes to its children, which would report
// its leaks and slow its suggestions toward Hunspell's limits.
function commandEnvironment() {
  const env = { ...process.env, LC_ALL: 'C.UTF-8' };
  for (const name of ['LD_PRELOAD', 'ASAN_OPTIONS', 'LSAN_OPTIONS', 'UBSAN_OPTIONS']) {
    delete env[name];
  }
  return env;
}

// The command's first line for -v, or why it cannot be run here.
function commandVersion() {
  if (process.platform === 'win32') return { missing: 'the hunspell command runs on Linux only' };
  const run = spawnSync('hunspell', ['-v'], { encoding: 'utf8', env: commandEnvironment() });
  if (run.error) return { missing: `no hunspell command (Debian hunspell): ${run.error.message}` };
  return { version: run.stdout.split('\n')[0] };
}

// The command's answers for the words with the dictionary <stem>.aff, <stem>.dic:
// Map word -> { misspelled, corrections }.
//
// Pipe mode (-a), the dictionary by its path (-d), words in UTF-8 whatever the locale (-i) and an
// empty personal dictionary instead of the user's (-p). Each word is a line of its own, after
// "^" so that no word is read as a pipe-mode command. After its banner line, the command answers
// each line with a line per word it found there, then an empty line:
//   *   (or + ROOT, or - for a compound)  correct
//   & WORD COUNT OFFSET: S1, S2, ...      misspelled, with its corrections
//   # WORD OFFSET                         misspelled, with none
// OFFSET counts the "^". The command hands each word to the library as it is, capitals included
// (the library itself accepts "Dom" and "DOM" for "dom"), converted to the dictionary's set.
function commandAnswers(stem, words) {
  const run = spawnSync('hunspell', ['-a', '-d', stem, '-i', 'UTF-8', '-p', '/dev/null'], {
    input: words.map((word) => `^${word}\n`).join(''),
    encoding: 'utf8',
    env: commandEnvironment(),
    maxBuffer: 64 * 1024 * 1024,
  });
  if (run.error) throw run.error;
  if (run.status !== 0) throw new Error(`hunspell exited with ${run.status}: ${run.stderr}`);
  const lines = run.stdout.split('\n');
  if (!lines[0].startsWith('@(#) ')) throw new Error(`no pipe-mode banner: ${lines[0]}`);
  const answers = new Map();
  words.forEach((word, i) => {
    const [line, end] = lines.slice(1 + 2 * i, 3 + 2 * i);
    if (end !== '') throw new Error(`hunspell answered "${word}" with more than one line`);
    if (line === '*' || line === '-' || line.startsWith('+ ')) {
      answers.set(word, { misspelled: false, corrections: [] });
      return;
    }
    if (line === `# ${word} 1`) {
      answers.set(word, { misspelled: true, corrections: [] });
      return;
    }
    const match = /^& (.*) (\d+) 1: (.*)$/.exec(line);
    const corrections = match ? match[3].split(', ') : [];
    if (!match || match[1] !== word || corrections.length !== Number(match[2])) {
      throw new Error(`unexpected answer for "${word}": ${line}`);
    }
    answers.set(word, { misspelled: true, corrections });
  });
  return answers;
}

// The words whose corrections come from Hunspell's n-gram search: those that the command corrects
// otherwise when the search is switched off (MAXNGRAMSUGS 0 in a copy of the affix file). The
// search keeps the best-scoring words in the order of the dictionary's hash table, and the hash
// of a word depends on the size of unsigned long (64 bits on Linux, 32 on Windows), so on Windows
// the same library gives equal-scoring words in another order, or others at the cut.
function fromNgramSearch(language, answers) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'launch-ngram-'));
  try {
    const affix = fs.readFileSync(path.join(dictionaryDirectory, `${language}.aff`), 'latin1');
    fs.writeFileSync(path.join(directory, `${language}.aff`),
      `${affix.replace(/^MAXNGRAMSUGS.*$/gm, '')}\nMAXNGRAMSUGS 0\n`, 'latin1');
    fs.symlinkSync(path.join(dictionaryDirectory, `${language}.dic`),
      path.join(directory, `${language}.dic`));
    const misspelled = [...answers.keys()].filter((word) => answers.get(word).misspelled);
    const without = commandAnswers(path.join(directory, language), misspelled);
    const listed = (map, word) => JSON.stringify(map.get(word).corrections);
    return new Set(misspelled.filter((word) => listed(without, word) !== listed(answers, word)));
  } finally {
    fs.rmSync(directory, { recursive: true, force: true });
  }
}

// What the Wine test reads: { skip } when the command is missing, else
// { version, dictionaries: { language: { skip } or { answers: { word: answer } } } }, each
// answer { misspelled, corrections, ngram } (ngram: the corrections come from the n-gram search).
function answersForWindows() {
  const { version, missing: commandMissing } = commandVersion();
  if (commandMissing) return { skip: commandMissing };
  const result = { version, dictionaries: {} };
  for (const dictionary of dictionaries) {
    const { language } = dictionary;
    const reason = missing(dictionary);
    if (reason) {
      result.dictionaries[language] = { skip: reason };
      continue;
    }
    const stem = path.join(dictionaryDirectory, language);
    const answers = commandAnswers(stem, wordsOf(sample(dictionary)));
    const ngram = fromNgramSearch(language, answers);
    result.dictionaries[language] = {
      answers: Object.fromEntries([...answers].map(([word, answer]) =>
        [word, { ...answer, ngram: ngram.has(word) }])),
    };
  }
  return result;
}

module.exports = {
  dictionaryDirectory, dictionaries, missing, sample, wordsOf, commandVersion, commandAnswers,
};

if (require.main === module) {
  const [output] = process.argv.slice(2);
  if (!output) throw new Error('usage: node system_dictionaries.js ANSWERS.json');
  fs.writeFileSync(output, `${JSON.stringify(answersForWindows(), null, 1)}\n`);
}
