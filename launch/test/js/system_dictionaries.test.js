'use strict';
// The Hunspell backend against the `hunspell` command, a second client of the same files, on
// Debian's dictionaries whose affix files declare a set other than UTF-8 (pl_PL ISO8859-2, el_GR
// ISO8859-7). Words go in as JS strings; both must judge them alike and, for the misspelled
// ones, give the same corrections in the same order. The words, and how the command is asked,
// are in ../support/system_dictionaries.js.
//
// On Linux the command is asked here. Under Wine no Linux program can be started: the answers
// are read from the file that LAUNCH_HUNSPELL_ANSWERS names, written first by a Linux test of the
// Windows build (cmake/windows_tests.cmake). There the corrections that come from Hunspell's
// n-gram search are not compared: the Windows library orders them by another hash of the words.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadRenderer } = require('./helpers');
const system = require('../support/system_dictionaries');

const { Spellchecker } = loadRenderer();
const answersFile = process.env.LAUNCH_HUNSPELL_ANSWERS;
const written = answersFile ? JSON.parse(fs.readFileSync(answersFile, 'utf8')) : null;

// Why the dictionary cannot be compared here, or false.
function skipReason(dictionary) {
  const missing = system.missing(dictionary);
  if (missing) return missing;
  if (written) return written.skip || written.dictionaries[dictionary.language]?.skip || false;
  if (process.platform === 'win32') {
    return 'no answers of the hunspell command ' +
      '(LAUNCH_HUNSPELL_ANSWERS names the file that a Linux test writes)';
  }
  return system.commandVersion().missing || false;
}

// The command's answers for the words: Map word -> { misspelled, corrections[, ngram] }.
function commandAnswers({ language }, words) {
  if (!written) {
    return system.commandAnswers(path.join(system.dictionaryDirectory, language), words);
  }
  const answers = written.dictionaries[language]?.answers;
  assert.ok(answers, `${answersFile} has no answers for ${language}`);
  const map = new Map(Object.entries(answers));
  assert.deepEqual(words.filter((word) => !map.has(word)), [],
    `${answersFile} does not answer for these words of the sample`);
  return map;
}

// Fails with the first differences, each as "word: module ..., command ...".
function assertNoDifferences(what, differences) {
  const shown = differences.slice(0, 10).map(({ word, module, command }) =>
    `  ${word}: module ${JSON.stringify(module)}, command ${JSON.stringify(command)}`);
  assert.ok(differences.length === 0,
    `${differences.length} ${what} differ from the command's; the first:\n${shown.join('\n')}`);
}

for (const dictionary of system.dictionaries) {
  const { language, set } = dictionary;
  test(`${language} (${set}): the module answers as the hunspell command does`,
    { skip: skipReason(dictionary) }, async (t) => {
      const sampled = system.sample(dictionary);
      const words = system.wordsOf(sampled);
      const command = commandAnswers(dictionary, words);
      if (written) t.diagnostic(`answers of ${written.version}, from ${answersFile}`);
      const checker = new Spellchecker(true);
      assert.equal(checker.setDictionary(language, system.dictionaryDirectory), true);

      await t.test('the command accepts the entries and corrects beyond ASCII', () => {
        // A command asked in the wrong set would reject words with letters beyond ASCII, as
        // the module does today, and the comparison would prove nothing.
        assert.deepEqual(sampled.filter(({ entry }) => command.get(entry).misspelled), []);
        assert.ok([...command.values()].some(({ corrections }) =>
          corrections.some((correction) => /[^\x00-\x7f]/.test(correction))));
      });

      await t.test('isMisspelled judges each word as the command does', () => {
        const differences = [];
        for (const word of words) {
          const misspelled = checker.isMisspelled(word);
          if (misspelled !== command.get(word).misspelled) {
            differences.push({ word, module: misspelled, command: command.get(word).misspelled });
          }
        }
        assertNoDifferences('judgements', differences);
      });

      await t.test('getCorrectionsForMisspelling corrects as the command does', (st) => {
        const misspelled = words.filter((word) => command.get(word).misspelled);
        const compared = process.platform === 'win32'
          ? misspelled.filter((word) => !command.get(word).ngram) : misspelled;
        if (compared.length < misspelled.length) {
          const skipped = misspelled.length - compared.length;
          st.diagnostic(`${skipped} of ${misspelled.length} correction lists come from the ` +
            'n-gram search, whose order differs on Windows: not compared');
        }
        assert.ok(compared.length > 0, 'some corrections are compared');
        const differences = [];
        for (const word of compared) {
          const corrections = checker.getCorrectionsForMisspelling(word);
          if (JSON.stringify(corrections) !== JSON.stringify(command.get(word).corrections)) {
            differences.push({ word, module: corrections, command: command.get(word).corrections });
          }
        }
        assertNoDifferences('correction lists', differences);
      });
    });
}
