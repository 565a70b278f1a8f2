'use strict';
// Every method and shell function against hostile arguments and receivers: each gives its
// answer or its error, never a crash, and the module keeps working afterwards.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { loadRenderer, modulePath, runNode } = require('./helpers');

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

// A construct call's receiver is a new object, which the engine does not check against the
// class: every method refuses it as not a Spellchecker, whatever Spellcheckers are alive (also
// right after the only one was collected, with its native object not yet finalised).
test('methods called as constructors throw, however many Spellcheckers live', () => {
  const script = `
    globalThis.navigator = {};
    // isMisspelled first: a call that throws may run the finalisers that a collection left.
    const names = ['isMisspelled', ...${JSON.stringify(Object.keys(methods))}.filter((name) => name !== 'isMisspelled')];
    const [modulePath, fixtures] = ${JSON.stringify([modulePath, fixtures])};
    const { Spellchecker } = require(modulePath);
    const ways = {
      'new': (method) => new method('hello'),
      'Reflect.construct': (method) => Reflect.construct(method, ['hello']),
      'a derived class': (method) => new (class extends method {})('hello'),
      'a proxy': (method) => new (new Proxy(method, {}))('hello'),
    };
    const phases = new Set();
    const wrong = [];
    const round = (phase) => {
      phases.add(phase);
      for (const name of names) {
        for (const [way, call] of Object.entries(ways)) {
          let outcome;
          try {
            outcome = 'answered ' + typeof call(Spellchecker.prototype[name]);
          } catch (error) {
            outcome = error.constructor.name + ': ' + error.message;
          }
          if (outcome !== 'Error: Invalid argument') wrong.push([phase, name, way, outcome]);
        }
      }
    };
    // The checkers live only in this array and in sync helpers, so that no suspended frame of
    // the async part keeps one.
    const alive = [];
    const collected = new Set();
    const registry = new FinalizationRegistry((name) => collected.add(name));
    const make = (name) => {
      const checker = new Spellchecker(true);
      checker.setDictionary('xx_TEST', fixtures);
      checker.isMisspelled('hello');
      registry.register(checker, name);
      alive.push(checker);
    };
    const drop = () => { alive.pop(); };
    const use = () => { alive[0].isMisspelled('hello'); }; // the one found last again
    const collect = async (name) => {
      for (let i = 0; i < 50 && !collected.has(name); i++) {
        globalThis.gc();
        if (alive.length === 0) round('the only one dropped and collected');
        await new Promise(setImmediate);
      }
      for (let i = 0; i < 3; i++) await new Promise(setImmediate); // its native object goes
    };
    (async () => {
      make('first');
      round('one alive');
      make('second');
      round('two alive');
      drop();
      await collect('second');
      use();
      round('one alive again');
      drop();
      await collect('first');
      round('none alive');
      console.log(JSON.stringify({ collected: [...collected].sort(), phases: [...phases], wrong }));
    })();
  `;
  const run = runNode(['--expose-gc', '-e', script]);
  assert.equal(run.status, 0, run.stderr);
  const { collected, phases, wrong } = JSON.parse(run.stdout);
  assert.deepEqual(collected, ['first', 'second']);
  assert.deepEqual(phases, ['one alive', 'two alive', 'one alive again',
    'the only one dropped and collected', 'none alive']);
  assert.deepEqual(wrong, []);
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
