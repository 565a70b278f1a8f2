'use strict';
// The Spellchecker class on the renderer road, with Hunspell dictionaries.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadRenderer, runNode, modulePath } = require('./helpers');

const { Spellchecker } = loadRenderer();
const fixtures = path.join(__dirname, '..', 'fixtures', 'hunspell');
const systemDictionaries = '/usr/share/hunspell';
const haveEnUs = fs.existsSync(path.join(systemDictionaries, 'en_US.dic'));

function hunspellChecker(language = 'xx_TEST', directory = fixtures) {
  const checker = new Spellchecker(true);
  assert.equal(checker.setDictionary(language, directory), true);
  return checker;
}

test('a Hunspell checker checks, corrects, adds and removes words', () => {
  const checker = hunspellChecker();
  assert.equal(checker.isHunspell(), true);
  assert.equal(checker.isMisspelled('hello'), false);
  assert.equal(checker.isMisspelled('worlds'), false, 'the affix rule applies');
  assert.equal(checker.isMisspelled('helo'), true);
  assert.ok(checker.getCorrectionsForMisspelling('helo').includes('hello'));
  assert.deepEqual(checker.getCorrectionsForMisspelling('qqqqqqqqqqqq'), []);

  assert.equal(checker.add('velquist'), undefined);
  assert.equal(checker.isMisspelled('velquist'), false);
  assert.equal(checker.remove('hello'), undefined);
  assert.equal(checker.isMisspelled('hello'), true);

  assert.deepEqual(checker.getAvailableDictionaries(), []);
  assert.deepEqual(checker.getAvailableDictionaries(fixtures), []);
});

test('setDictionary: the default directory, both separators, a missing language', () => {
  const checker = new Spellchecker(1);
  assert.equal(checker.isMisspelled('helo'), false, 'no dictionary: nothing is misspelled');
  assert.equal(checker.setDictionary('xx-TEST', fixtures, 'ignored'), true);
  assert.equal(checker.isMisspelled('helo'), true);
  assert.equal(checker.setDictionary('zz_NONE', fixtures), false);
  assert.equal(checker.isMisspelled('helo'), false, 'a failed call leaves no dictionary');

  // With no directory the backend looks in ".", the process's working directory.
  const run = runNode(['-e', `
    globalThis.navigator = {};
    const { Spellchecker } = require(${JSON.stringify(modulePath)});
    const checker = new Spellchecker(true);
    console.log(JSON.stringify([checker.setDictionary('xx_TEST'), checker.isMisspelled('helo')]));
  `], { cwd: fixtures });
  assert.equal(run.stdout.trim(), '[true,true]', run.stderr);
});

test('non-ASCII words reach the dictionary as UTF-8, unchanged', () => {
  const checker = hunspellChecker();
  assert.equal(checker.isMisspelled('Zürich'), false);
  assert.equal(checker.isMisspelled('naïve'), false);
  assert.equal(checker.isMisspelled('Zurich'), true);
  assert.ok(checker.getCorrectionsForMisspelling('Zurich').includes('Zürich'));
  checker.add('Größe');
  assert.equal(checker.isMisspelled('Größe'), false);
});

test('long and non-ASCII arguments are read whole', () => {
  // Words of about 256 bytes of four-byte characters, in every alignment: a read cut short would
  // add, and then find, a shorter word.
  for (let pad = 0; pad < 4; pad++) {
    for (let count = 60; count <= 66; count++) {
      const checker = hunspellChecker();
      const shorter = 'a'.repeat(pad) + '\u{1F600}'.repeat(count - 1);
      const word = shorter + '\u{1F600}';
      checker.add(word);
      assert.equal(checker.isMisspelled(word), false, `${Buffer.byteLength(word)} bytes`);
      assert.equal(checker.isMisspelled(shorter), true, `${Buffer.byteLength(word)} bytes`);
    }
  }
});

test('empty strings are valid arguments', () => {
  const checker = hunspellChecker();
  assert.equal(checker.isMisspelled(''), false);
  assert.deepEqual(checker.getCorrectionsForMisspelling(''), []);
  assert.equal(checker.add(''), undefined);
  assert.equal(checker.remove(''), undefined);
  assert.deepEqual(checker.getAvailableDictionaries(''), []);
  assert.equal(checker.setDictionary('', fixtures), false);
});

test('argument errors: "Bad argument." for no argument, TypeError for a non-string', async (t) => {
  const counted = ['isMisspelled', 'setDictionary', 'add', 'remove', 'getCorrectionsForMisspelling'];
  const cases = [
    { name: 'no argument', args: [], error: Error, message: 'Bad argument.' },
    { name: 'one undefined', args: [undefined], error: TypeError },
    { name: 'null', args: [null], error: TypeError },
    { name: 'the number 42', args: [42], error: TypeError },
    { name: 'a String object', args: [new String('hello')], error: TypeError },
  ];
  const checker = hunspellChecker();
  for (const method of counted) {
    for (const c of cases) {
      await t.test(`${method}: ${c.name}`, () => {
        assert.throws(() => checker[method](...c.args), (error) => {
          assert.equal(Object.getPrototypeOf(error), c.error.prototype, String(error));
          if (c.message) assert.equal(error.message, c.message);
          return true;
        });
      });
    }
  }
  // Nothing changed: the dictionary is still loaded and the words are as before.
  assert.equal(checker.isMisspelled('helo'), true);
  assert.equal(checker.isMisspelled('hello'), false);
});

test('isHunspell ignores its arguments; getAvailableDictionaries has no count test', () => {
  const checker = new Spellchecker(true);
  assert.equal(checker.isHunspell(42, undefined, {}), checker.isHunspell());
  assert.deepEqual(checker.getAvailableDictionaries(), []);
  assert.deepEqual(checker.getAvailableDictionaries('somewhere', 42), []);
  assert.throws(() => checker.getAvailableDictionaries(42), TypeError);
  assert.throws(() => checker.getAvailableDictionaries(undefined), TypeError);
});

test('setDictionary with a numeric directory throws and keeps the dictionary loaded before', () => {
  const checker = hunspellChecker();
  assert.throws(() => checker.setDictionary('yy_OTHER', 42), TypeError);
  assert.equal(checker.isMisspelled('helo'), true, 'xx_TEST is still loaded');
  assert.equal(checker.isMisspelled('hello'), false);
});

test('each object keeps its own backend and dictionary', () => {
  const first = hunspellChecker('xx_TEST');
  const second = hunspellChecker('yy_OTHER');
  assert.equal(first.isMisspelled('bonjour'), true);
  assert.equal(second.isMisspelled('bonjour'), false);
  first.add('bonjour');
  assert.equal(first.isMisspelled('bonjour'), false);
  assert.equal(second.isMisspelled('hello'), true);
});

test('the class: construction needs new, methods live on the prototype', () => {
  assert.equal(typeof Spellchecker, 'function');
  assert.equal(Spellchecker.name, 'Spellchecker');
  const before = process.env.SPELLCHECKER_PREFER_HUNSPELL;
  assert.throws(() => Spellchecker(true), {
    name: 'TypeError',
    message: "Class constructors cannot be invoked without 'new'",
  });
  assert.equal(process.env.SPELLCHECKER_PREFER_HUNSPELL, before, 'the variable is untouched');

  const methods = ['isHunspell', 'isMisspelled', 'setDictionary', 'add', 'remove',
    'getAvailableDictionaries', 'getCorrectionsForMisspelling'];
  assert.deepEqual(Object.getOwnPropertyNames(Spellchecker.prototype), [...methods, 'constructor']);
  for (const name of methods) {
    const descriptor = Object.getOwnPropertyDescriptor(Spellchecker.prototype, name);
    assert.equal(typeof descriptor.value, 'function', name);
    assert.deepEqual([descriptor.writable, descriptor.enumerable, descriptor.configurable],
      [true, false, true], name);
  }
  assert.deepEqual(Object.keys(new Spellchecker(true)), []);
  // No statics: only what every (non-strict) function has.
  assert.deepEqual(Object.getOwnPropertyNames(Spellchecker).sort(),
    Object.getOwnPropertyNames(new Function()).sort());
});

test('a method called on an object that is not a Spellchecker throws', () => {
  const { isMisspelled, isHunspell } = Spellchecker.prototype;
  assert.throws(() => isMisspelled.call({}, 'hello'), Error);
  assert.throws(() => isHunspell.call(undefined), Error);
  assert.throws(() => isHunspell.call(Object.create(Spellchecker.prototype)), Error);
});

test('each call reaches its own receiver while Spellcheckers come and go', () => {
  // xx_TEST lacks "bonjour", yy_OTHER has only it: an answer tells which checker gave it.
  const script = `
    globalThis.navigator = {};
    const [modulePath, fixtures] = ${JSON.stringify([modulePath, fixtures])};
    const { Spellchecker } = require(modulePath);
    delete require.cache[modulePath];
    const other = require(modulePath); // a second environment, with a class of its own
    const { isMisspelled } = Spellchecker.prototype;
    const log = [];
    const make = (Class, language) => {
      const checker = new Class(true);
      checker.setDictionary(language, fixtures);
      return checker;
    };
    const ask = (label, receiver) => {
      try {
        log.push([label, isMisspelled.call(receiver, 'bonjour')]);
      } catch (error) {
        log.push([label, error.constructor.name + ': ' + error.message]);
      }
    };
    const collected = new Set();
    const registry = new FinalizationRegistry((name) => collected.add(name));
    const stranger = make(other.Spellchecker, 'yy_OTHER');
    const foreign = (phase) => {
      for (const [name, receiver] of [['a plain object', {}], ['the prototype', Spellchecker.prototype],
        ['an object of the prototype', Object.create(Spellchecker.prototype)],
        ['a checker of another environment', stranger], ['undefined', undefined]]) {
        ask(phase + ': ' + name, receiver);
      }
    };

    (async () => {
      let first = make(Spellchecker, 'xx_TEST'); // the only one of this environment
      ask('alone', first);
      ask('alone, through a proxy', new Proxy(first, {}));
      foreign('alone');
      log.push(['alone, asked by the other environment', (() => {
        try { return other.Spellchecker.prototype.isMisspelled.call(first, 'bonjour'); }
        catch (error) { return error.constructor.name + ': ' + error.message; }
      })()]);

      const second = make(Spellchecker, 'yy_OTHER');
      let derived = make(class extends Spellchecker {}, 'yy_OTHER');
      for (let i = 0; i < 3; i++) {
        ask('two, first', first); ask('two, second', second); ask('two, derived', derived);
      }
      foreign('two');

      registry.register(first, 'first');
      registry.register(derived, 'derived');
      first = derived = null;
      for (let i = 0; i < 50 && collected.size < 2; i++) {
        globalThis.gc();
        await new Promise(setImmediate);
      }
      for (let i = 0; i < 3; i++) await new Promise(setImmediate); // their native objects go
      log.push(['collected', [...collected].sort()]);
      ask('one left', second);
      ask('one left, again', second);
      foreign('one left');
      const third = make(Spellchecker, 'xx_TEST');
      ask('a new one', third);
      ask('beside it', second);

      // Many short-lived checkers, collected as they go.
      let wrong = 0;
      for (let i = 0; i < 200; i++) {
        const checker = make(Spellchecker, i % 2 ? 'xx_TEST' : 'yy_OTHER');
        if (checker.isMisspelled('bonjour') !== (i % 2 === 1)) wrong++;
        if (second.isMisspelled('bonjour') !== false) wrong++;
        if (i % 20 === 0) { globalThis.gc(); await new Promise(setImmediate); }
      }
      log.push(['short-lived, wrong answers', wrong]);
      console.log(JSON.stringify(log));
    })();
  `;
  const run = runNode(['--expose-gc', '-e', script]);
  assert.equal(run.status, 0, run.stderr);
  const illegal = 'TypeError: Illegal invocation';
  const foreign = (phase) => ['a plain object', 'the prototype', 'an object of the prototype',
    'a checker of another environment', 'undefined'].map((name) => [`${phase}: ${name}`, illegal]);
  const two = [['two, first', true], ['two, second', false], ['two, derived', false]];
  assert.deepEqual(JSON.parse(run.stdout), [
    ['alone', true], ['alone, through a proxy', illegal], ...foreign('alone'),
    ['alone, asked by the other environment', illegal],
    ...two, ...two, ...two, ...foreign('two'),
    ['collected', ['derived', 'first']],
    ['one left', false], ['one left, again', false], ...foreign('one left'),
    ['a new one', true], ['beside it', false],
    ['short-lived, wrong answers', 0],
  ]);
});

test('a class that escapes a failed registration still works', () => {
  // A setter on Object.prototype sees the constructor as the exports get it, keeps it, and makes
  // the registration fail. The class it kept must stay usable: the module's load fails, but the
  // objects the class makes, and their methods, keep everything they need.
  const script = `
    globalThis.navigator = {};
    const [modulePath, fixtures] = ${JSON.stringify([modulePath, fixtures])};
    let kept;
    Object.defineProperty(Object.prototype, 'Spellchecker', {
      set(value) { kept = value; throw new Error('refused'); },
      configurable: true,
    });
    let loadError;
    try { require(modulePath); } catch (error) { loadError = error.message; }
    delete Object.prototype.Spellchecker;
    const checkers = [new kept(true), new kept(true)];
    checkers[0].setDictionary('xx_TEST', fixtures);
    checkers[1].setDictionary('yy_OTHER', fixtures);
    console.log(JSON.stringify({
      loadError,
      answers: checkers.map((checker) => checker.isMisspelled('bonjour')),
      corrections: checkers[0].getCorrectionsForMisspelling('helo').includes('hello'),
    }));
  `;
  const run = runNode(['-e', script]);
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(JSON.parse(run.stdout),
    { loadError: 'refused', answers: [true, false], corrections: true });
});

test('the real en_US dictionary', { skip: !haveEnUs && 'no en_US dictionary installed' }, () => {
  const checker = hunspellChecker('en-US', systemDictionaries);
  assert.equal(checker.isMisspelled('spelling'), false);
  assert.equal(checker.isMisspelled('speling'), true);
  assert.ok(checker.getCorrectionsForMisspelling('speling').includes('spelling'));
  checker.add('velquist');
  assert.equal(checker.isMisspelled('velquist'), false);
});
