'use strict';
// Hunspell dictionaries in 8-bit sets: words go in and suggestions come out as JS strings,
// whatever set the affix file names with SET.
//
// The fixtures in test/fixtures/hunspell/, each stored as bytes in its own set:
//   fr_ISO1     SET ISO8859-1: hello, café/S (with the rule SFX S: cafés), naïve, élève, Größe,
//               crème, façade
//   pl_ISO2     SET ISO8859-2: hello, źródło, łódź, żółw, gęś, mąka, pięć; MAP z/ż/ź, o/ó, l/ł
//   el_ISO7     SET ISO8859-7: hello, καλημέρα, νερό, ήλιος, ευχαριστώ
//   ru_KOI8R    SET KOI8-R: hello, молоко, книга, привет, ёж, хлеб
//   uk_KOI8U    SET KOI8-U: hello, їжак, ґанок, є
//   pl_VARIANT  SET iso-8859-2 (the name written another way), ISO8859-2 bytes: źródło, łódź
//   de_NOSET    no SET line (Hunspell's default, ISO8859-1), ISO8859-1 bytes: Größe, Straße, müde
//   zz_BOGUS    SET BOGUS, an unknown name: hello, world
//   se_ISO10    SET ISO8859-10, a set with no conversion: hello, ŋuolla, sápmi
// Those with words for suggestions (all but pl_VARIANT, zz_BOGUS and se_ISO10) have a TRY line
// of their letters.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { loadRenderer } = require('./helpers');

const { Spellchecker } = loadRenderer();
const fixtures = path.join(__dirname, '..', 'fixtures', 'hunspell');

// Dictionaries written by the tests themselves, in one folder for the whole file.
const written = fs.mkdtempSync(path.join(os.tmpdir(), 'launch-charsets-'));
test.after(() => fs.rmSync(written, { recursive: true, force: true }));

// Writes <language>.aff and .dic (strings of ASCII or Buffers of bytes) into `written`.
function writeDictionary(language, affix, dictionary) {
  fs.writeFileSync(path.join(written, `${language}.aff`), affix);
  fs.writeFileSync(path.join(written, `${language}.dic`), dictionary);
  return written;
}

function checker(language, directory = fixtures) {
  const spellchecker = new Spellchecker(true);
  assert.equal(spellchecker.setDictionary(language, directory), true, `${language} loads`);
  return spellchecker;
}

test('words beyond ASCII are judged in the dictionary\'s set', async (t) => {
  const cases = [
    {
      language: 'fr_ISO1',
      correct: ['hello', 'café', 'cafés', 'Café', 'CAFÉ', 'naïve', 'élève', 'Größe', 'crème',
        'façade'],
      misspelled: ['helo', 'cafe', 'cafè', 'naive', 'eleve', 'Gröse', 'facade'],
    },
    {
      language: 'pl_ISO2',
      correct: ['źródło', 'Źródło', 'ŹRÓDŁO', 'łódź', 'żółw', 'gęś', 'mąka', 'pięć'],
      misspelled: ['zrodlo', 'źródlo', 'lodz', 'gęs', 'maka'],
    },
    {
      language: 'el_ISO7',
      correct: ['καλημέρα', 'Καλημέρα', 'νερό', 'ήλιος', 'ευχαριστώ'],
      misspelled: ['καλημερα', 'νερο', 'ηλιος'],
    },
    {
      language: 'ru_KOI8R',
      correct: ['молоко', 'Молоко', 'МОЛОКО', 'книга', 'привет', 'ёж', 'Ёж', 'хлеб'],
      misspelled: ['малоко', 'кника', 'еж'],
    },
    {
      language: 'uk_KOI8U',
      correct: ['їжак', 'ґанок', 'є'],
      misspelled: ['іжак', 'ганок'],
    },
    { language: 'pl_VARIANT', correct: ['źródło', 'Źródło', 'łódź'], misspelled: ['zrodlo'] },
    { language: 'de_NOSET', correct: ['Größe', 'Straße', 'müde'], misspelled: ['Grösse', 'mude'] },
  ];
  for (const c of cases) {
    await t.test(c.language, () => {
      const spellchecker = checker(c.language);
      for (const word of c.correct) assert.equal(spellchecker.isMisspelled(word), false, word);
      for (const word of c.misspelled) assert.equal(spellchecker.isMisspelled(word), true, word);
    });
  }
});

test('suggestions come back as the words of the dictionary', async (t) => {
  const cases = [
    ['fr_ISO1', 'cafe', 'café'],
    ['fr_ISO1', 'naive', 'naïve'],
    ['fr_ISO1', 'facade', 'façade'],
    ['fr_ISO1', 'éleve', 'élève'],
    ['fr_ISO1', 'Gröse', 'Größe'],
    ['pl_ISO2', 'maka', 'mąka'],
    ['pl_ISO2', 'zrodlo', 'źródło'],
    ['pl_ISO2', 'Zrodlo', 'Źródło'],
    ['pl_ISO2', 'ZRODLO', 'ŹRÓDŁO'],
    ['pl_ISO2', 'źródlo', 'źródło'],
    ['pl_ISO2', 'łodź', 'łódź'],
    ['pl_ISO2', 'gęs', 'gęś'],
    ['pl_ISO2', 'pięc', 'pięć'],
    ['el_ISO7', 'καλημερα', 'καλημέρα'],
    ['el_ISO7', 'νερο', 'νερό'],
    ['el_ISO7', 'ηλιος', 'ήλιος'],
    ['ru_KOI8R', 'малоко', 'молоко'],
    ['ru_KOI8R', 'кника', 'книга'],
    ['ru_KOI8R', 'еж', 'ёж'],
    ['uk_KOI8U', 'іжак', 'їжак'],
    ['uk_KOI8U', 'ганок', 'ґанок'],
    ['de_NOSET', 'Grösse', 'Größe'],
    ['de_NOSET', 'Strase', 'Straße'],
    ['de_NOSET', 'mude', 'müde'],
  ];
  const checkers = new Map();
  for (const [language, word, expected] of cases) {
    await t.test(`${language}: ${word}`, () => {
      if (!checkers.has(language)) checkers.set(language, checker(language));
      const spellchecker = checkers.get(language);
      const corrections = spellchecker.getCorrectionsForMisspelling(word);
      assert.ok(corrections.includes(expected), JSON.stringify(corrections));
      // Each suggestion, back in, is a word of the dictionary: none was garbled on its way out.
      for (const correction of corrections) {
        assert.equal(spellchecker.isMisspelled(correction), false, correction);
      }
    });
  }
});

test('a word the set cannot hold is misspelled, has no corrections, and is never added or removed',
  async (t) => {
    // `near`: what a substitute for the foreign character would make of the word (a "?", or a
    // letter of the set that looks like it), whose answers must not change.
    const cases = [
      { language: 'fr_ISO1', word: 'ąb', near: ['ab', '?b'] },
      { language: 'fr_ISO1', word: 'hellō', near: ['hello', 'hell?'] },
      { language: 'fr_ISO1', word: 'cafė', near: ['cafe', 'café', 'caf?'] },
      { language: 'fr_ISO1', word: 'café😀', near: ['café', 'café?', 'café??'] },
      { language: 'pl_ISO2', word: 'màka', near: ['maka', 'mąka', 'm?ka'] },
      { language: 'pl_ISO2', word: 'hellò', near: ['hello', 'hell?'] },
      // Latin letters in Greek and Cyrillic words.
      { language: 'el_ISO7', word: 'νερó', near: ['νερο', 'νερό', 'νερo', 'νερ?'] },
      { language: 'ru_KOI8R', word: 'хлéб', near: ['хлеб', 'хлeб', 'хл?б'] },
      { language: 'ru_KOI8R', word: 'їжак', near: ['іжак', 'iжак', '?жак'] },
      { language: 'uk_KOI8U', word: 'ґанóк', near: ['ґанок', 'ґанoк', 'ґан?к'] },
      { language: 'de_NOSET', word: 'Größe€', near: ['Größe', 'Größe?'] },
    ];
    for (const c of cases) {
      await t.test(`${c.language}: ${c.word}`, () => {
        const spellchecker = checker(c.language);
        const answers = () => c.near.map((word) => [word, spellchecker.isMisspelled(word)]);
        const before = answers();
        assert.equal(spellchecker.isMisspelled(c.word), true);
        assert.deepEqual(spellchecker.getCorrectionsForMisspelling(c.word), []);
        spellchecker.add(c.word);
        assert.equal(spellchecker.isMisspelled(c.word), true, 'after add');
        assert.deepEqual(answers(), before, 'after add');
        spellchecker.remove(c.word);
        assert.deepEqual(answers(), before, 'after remove');
      });
    }
  });

test('add and remove words beyond ASCII', async (t) => {
  // `forms`: other spellings of the added word that the set's case rules accept; `near`: a
  // misspelling whose suggestions must then hold the added word.
  const cases = [
    { language: 'fr_ISO1', added: 'crêpe', forms: ['Crêpe', 'CRÊPE'], near: 'crepe',
      removed: 'naïve' },
    { language: 'pl_ISO2', added: 'jeż', forms: ['Jeż', 'JEŻ'], near: 'jez', removed: 'żółw' },
    { language: 'el_ISO7', added: 'θάλασσα', forms: ['Θάλασσα'], near: 'θαλασσα', removed: 'νερό' },
    { language: 'ru_KOI8R', added: 'щётка', forms: ['Щётка', 'ЩЁТКА'], near: 'щетка',
      removed: 'молоко' },
    { language: 'uk_KOI8U', added: 'пісня', forms: ['Пісня'], near: 'писня', removed: 'їжак' },
    { language: 'de_NOSET', added: 'Bär', forms: ['BÄR'], near: 'Bar', removed: 'müde' },
  ];
  for (const c of cases) {
    await t.test(c.language, () => {
      const spellchecker = checker(c.language);
      assert.equal(spellchecker.isMisspelled(c.added), true, 'before add');
      spellchecker.add(c.added);
      for (const word of [c.added, ...c.forms]) {
        assert.equal(spellchecker.isMisspelled(word), false, word);
      }
      const corrections = spellchecker.getCorrectionsForMisspelling(c.near);
      assert.ok(corrections.includes(c.added), JSON.stringify(corrections));

      assert.equal(spellchecker.isMisspelled(c.removed), false, 'before remove');
      spellchecker.remove(c.removed);
      assert.equal(spellchecker.isMisspelled(c.removed), true, 'after remove');
      spellchecker.remove(c.added);
      assert.equal(spellchecker.isMisspelled(c.added), true, 'after removing the added word');
    });
  }
});

test('the empty word is correct in every set and has no corrections', () => {
  for (const language of ['fr_ISO1', 'pl_ISO2', 'el_ISO7', 'ru_KOI8R', 'uk_KOI8U', 'pl_VARIANT',
    'de_NOSET']) {
    const spellchecker = checker(language);
    assert.equal(spellchecker.isMisspelled(''), false, language);
    assert.deepEqual(spellchecker.getCorrectionsForMisspelling(''), [], language);
  }
});

// Each 8-bit set with a conversion, by one word of its own letters (`bytes`: the word in that
// set) in a dictionary written here. Its TRY line holds the word's letters, so that the word
// with one letter dropped (`near`) gets it as a suggestion.
test('every 8-bit set with a conversion', async (t) => {
  const cases = [
    { set: 'ISO8859-1', word: 'façade', bytes: '66 61 e7 61 64 65', near: 'façde' },
    { set: 'ISO8859-2', word: 'żółw', bytes: 'bf f3 b3 77', near: 'żłw' },
    { set: 'ISO8859-3', word: 'ħobż', bytes: 'b1 6f 62 bf', near: 'ħbż' },
    { set: 'ISO8859-4', word: 'ķēķis', bytes: 'f3 ba f3 69 73', near: 'ķķis' },
    { set: 'ISO8859-5', word: 'жук', bytes: 'd6 e3 da', near: 'жк' },
    { set: 'ISO8859-6', word: 'كتاب', bytes: 'e3 ca c7 c8', near: 'كاب' },
    { set: 'ISO8859-7', word: 'νερό', bytes: 'ed e5 f1 fc', near: 'νρό' },
    { set: 'ISO8859-8', word: 'שלום', bytes: 'f9 ec e5 ed', near: 'שום' },
    { set: 'ISO8859-9', word: 'şeker', bytes: 'fe 65 6b 65 72', near: 'şker' },
    { set: 'ISO8859-13', word: 'ąžuolas', bytes: 'e0 fe 75 6f 6c 61 73', near: 'ąuolas' },
    { set: 'ISO8859-15', word: 'cœur', bytes: '63 bd 75 72', near: 'cur' },
    { set: 'KOI8-R', word: 'ёжик', bytes: 'a3 d6 c9 cb', near: 'ёик' },
    { set: 'KOI8-U', word: 'їжак', bytes: 'a7 d6 c1 cb', near: 'їак' },
    { set: 'microsoft-cp1251', word: 'ёжик', bytes: 'b8 e6 e8 ea', near: 'ёик' },
    { set: 'TIS620-2533', word: 'ไทย', bytes: 'e4 b7 c2', near: 'ไย' },
  ];
  for (const [i, c] of cases.entries()) {
    await t.test(c.set, () => {
      const word = Buffer.from(c.bytes.replaceAll(' ', ''), 'hex');
      const language = `set${i}`;
      const directory = writeDictionary(language,
        Buffer.concat([Buffer.from(`SET ${c.set}\nTRY `), word, Buffer.from('\n')]),
        Buffer.concat([Buffer.from('1\n'), word, Buffer.from('\n')]));
      const spellchecker = checker(language, directory);
      assert.equal(spellchecker.isMisspelled(c.word), false, c.word);
      assert.equal(spellchecker.isMisspelled(c.near), true, c.near);
      assert.deepEqual(spellchecker.getCorrectionsForMisspelling(c.near), [c.word]);
    });
  }
});

test('the set\'s name is matched as Hunspell matches it', async (t) => {
  // The affix file of the fixture with its SET line written another way. Hunspell ignores case
  // and punctuation in the name of an 8-bit set.
  const cases = [
    ['pl_ISO2', 'iso-8859-2', 'zrodlo', 'źródło'],
    ['pl_ISO2', 'ISO-8859-2', 'zrodlo', 'źródło'],
    ['pl_ISO2', 'iso8859-2', 'zrodlo', 'źródło'],
    ['pl_ISO2', 'ISO_8859_2', 'zrodlo', 'źródło'],
    ['ru_KOI8R', 'koi8-r', 'малоко', 'молоко'],
    ['ru_KOI8R', 'KOI8R', 'малоко', 'молоко'],
    ['el_ISO7', 'Iso8859-7', 'νερο', 'νερό'],
    ['fr_ISO1', 'iso-8859-1', 'cafe', 'café'],
  ];
  for (const [i, [fixture, name, misspelled, word]] of cases.entries()) {
    await t.test(`${fixture} as ${name}`, () => {
      const affix = fs.readFileSync(path.join(fixtures, `${fixture}.aff`));
      const rest = affix.subarray(affix.indexOf('\n'));
      assert.match(affix.subarray(0, affix.indexOf('\n')).toString('latin1'), /^SET /);
      const language = `name${i}`;
      const directory = writeDictionary(language, Buffer.concat([Buffer.from(`SET ${name}`), rest]),
        fs.readFileSync(path.join(fixtures, `${fixture}.dic`)));
      const spellchecker = checker(language, directory);
      assert.equal(spellchecker.isMisspelled(word), false, word);
      assert.equal(spellchecker.isMisspelled(misspelled), true, misspelled);
      assert.ok(spellchecker.getCorrectionsForMisspelling(misspelled).includes(word));
    });
  }
});

test('a dictionary of a set with no conversion is refused and leaves no dictionary', async (t) => {
  const asciiWords = '2\nhello\nworld\n';
  const cases = [
    { name: 'an unknown name (zz_BOGUS)', language: 'zz_BOGUS', directory: fixtures },
    { name: 'ISO8859-10 (se_ISO10)', language: 'se_ISO10', directory: fixtures },
    { name: 'ISO8859-14', language: 'iso14', affix: 'SET ISO8859-14\n' },
    { name: 'ISCII-DEVANAGARI', language: 'iscii', affix: 'SET ISCII-DEVANAGARI\n' },
    // Hunspell takes only "UTF-8" as written for UTF-8; to it, "utf-8" is an unknown 8-bit name.
    { name: 'utf-8 in lower case', language: 'utf8lower', affix: 'SET utf-8\n' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const directory = c.directory ?? writeDictionary(c.language, c.affix, asciiWords);
      const spellchecker = checker('xx_TEST');
      assert.equal(spellchecker.setDictionary(c.language, directory), false);
      // No dictionary: nothing is misspelled and nothing is suggested, whatever the files hold.
      for (const word of ['hello', 'helo', 'world', 'zzzz']) {
        assert.equal(spellchecker.isMisspelled(word), false, word);
      }
      assert.deepEqual(spellchecker.getCorrectionsForMisspelling('helo'), []);
      // The checker is still usable.
      assert.equal(spellchecker.setDictionary('fr_ISO1', fixtures), true);
      assert.equal(spellchecker.isMisspelled('café'), false);
    });
  }
});
