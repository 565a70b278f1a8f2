'use strict';
// Every method and shell function against hostile arguments and receivers: each gives its
// answer or its error, never a crash, and the module keeps working afterwards.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { loadRenderer } = require('./helpers');

const launch = loadRenderer();
const { Spellchecker } = launch;
const fixtures = path.join(__dirname, '..', 'fixtures', 'hunspell');

const big = 'a'.repeat(10 * 1024 * 1024);
const inputs = [
  { name: 'no argument', args: [], kind: 'missing' },
  { name: 'undefined', args: [undefined], kind: 'non-string' },
  { name: 'null', args: [null], kind: 'non-string' },
  { name: 'a number', args: [42], kind: 'non-string' },
  { name: 'NaN', args: [NaN], kind: 'non-string' },
  { name: 'a bigint', args: [10n], kind: 'non-string' },
  { name: 'an object with toString', args: [{ toString: () => 'hello' }], kind: 'non-string' },
  { name: 'an array', args: [['hello']], kind: 'non-string' },
  { name: 'a symbol', args: [Symbol('hello')], kind: 'non-string' },
  { name: 'a function', args: [() => 'hello'], kind: 'non-string' },
  { name: 'a 10 MB string', args: [big], kind: 'string' },
  { name: 'a string with NUL', args: ['hel\0lo'], kind: 'string', nul: true },
  { name: 'a lone high surrogate', args: ['hel\uD800lo'], kind: 'string' },
  { name: 'a lone low surrogate', args: ['\uDC00'], kind: 'string' },
  { name: 'non-BMP characters', args: ['\u{1F600}\u{10348}'], kind: 'string' },
  { name: 'two strings', args: ['en_US', fixtures], kind: 'string' },
];

// What each function answers for a string argument; which ones count their arguments.
const methods = {
  isHunspell: { answer: 'boolean', readsArgument: false },
  isMisspelled: { answer: 'boolean', counted: true },
  setDictionary: { answer: 'boolean', counted: true },
  add: { answer: 'undefined', counted: true },
  remove: { answer: 'undefined', counted: true },
  getAvailableDictionaries: { answer: 'array' },
  getCorrectionsForMisspelling: { answer: 'array', counted: true },
};
const shellFunctions = ['openAs', 'openProperties'];

function typeOf(value) {
  return Array.isArray(value) ? 'array' : typeof value;
}

function expectOutcome(call, expected) {
  if (expected === 'Bad argument.') {
    assert.throws(call, (error) => error.constructor === Error && error.message === 'Bad argument.');
  } else if (expected === 'TypeError') {
    assert.throws(call, TypeError);
  } else {
    assert.equal(typeOf(call()), expected);
  }
}

function stillWorks() {
  const checker = new Spellchecker(true);
  assert.equal(checker.setDictionary('xx_TEST', fixtures), true);
  assert.equal(checker.isMisspelled('helo'), true);
  assert.equal(checker.isMisspelled('hello'), false);
  assert.deepEqual(checker.getCorrectionsForMisspelling('helo').includes('hello'), true);
  assert.equal(launch.openAs('C:\\file.txt'), undefined);
}

test('Spellchecker methods against every kind of argument', async (t) => {
  for (const [method, spec] of Object.entries(methods)) {
    for (const input of inputs) {
      await t.test(`${method}(${input.name})`, () => {
        const checker = new Spellchecker(true);
        checker.setDictionary('xx_TEST', fixtures);
        let expected;
        if (spec.readsArgument === false) expected = spec.answer;
        else if (input.kind === 'missing') expected = spec.counted ? 'Bad argument.' : spec.answer;
        else if (input.kind === 'non-string') expected = 'TypeError';
        else expected = spec.answer;
        expectOutcome(() => checker[method](...input.args), expected);
      });
    }
  }
  stillWorks();
});

test('shell functions against every kind of argument', async (t) => {
  for (const fn of shellFunctions) {
    for (const input of inputs) {
      await t.test(`${fn}(${input.name})`, () => {
        const expected = input.kind === 'string' && !input.nul ? 'undefined' : 'TypeError';
        expectOutcome(() => launch[fn](...input.args), expected);
      });
    }
  }
  stillWorks();
});

test('methods called on something that is not a Spellchecker throw and change nothing', async (t) => {
  const receivers = [
    ['undefined', undefined], ['null', null], ['a number', 42], ['a plain object', {}],
    ['an object made from the prototype', Object.create(Spellchecker.prototype)],
    ['the prototype', Spellchecker.prototype], ['a function', Spellchecker], ['the exports', launch],
  ];
  for (const method of Object.keys(methods)) {
    for (const [name, receiver] of receivers) {
      await t.test(`${method} on ${name}`, () => {
        // The engine's own check of the receiver, before the method runs.
        assert.throws(() => Spellchecker.prototype[method].call(receiver, 'hello'),
          { name: 'TypeError', message: 'Illegal invocation' });
      });
    }
  }
  stillWorks();
});

test('a 10 MB word goes through every method', () => {
  const checker = new Spellchecker(true);
  checker.setDictionary('xx_TEST', fixtures);
  assert.equal(typeof checker.isMisspelled(big), 'boolean');
  assert.ok(Array.isArray(checker.getCorrectionsForMisspelling(big)));
  checker.add(big);
  checker.remove(big);
  assert.equal(checker.setDictionary(big, fixtures), false);
  assert.equal(checker.setDictionary('xx_TEST', big), false);
  stillWorks();
});
