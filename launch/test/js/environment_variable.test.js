'use strict';
// The constructor's argument count writes SPELLCHECKER_PREFER_HUNSPELL; each case in a child.

const test = require('node:test');
const assert = require('node:assert/strict');
const { modulePath, runNode } = require('./helpers');

function inChild(body, env = {}) {
  const run = runNode(['-e', `
    globalThis.navigator = {};
    const { Spellchecker } = require(${JSON.stringify(modulePath)});
    const seen = () => process.env.SPELLCHECKER_PREFER_HUNSPELL;
    const out = [];
    ${body}
    console.log(JSON.stringify(out));`], { env });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

test('any argument sets the variable to "true", whatever its value', async (t) => {
  for (const arg of ['false', '0', 'undefined', 'null', '"no"']) {
    await t.test(arg, () => {
      const [value, hunspell] = inChild(
        `const c = new Spellchecker(${arg}); out.push(seen(), c.isHunspell());`);
      assert.equal(value, 'true');
      assert.equal(hunspell, true);
    });
  }
});

test('no argument removes the variable, also when the process started with it', () => {
  const [inherited, after, hasKey] = inChild(
    'out.push(seen()); new Spellchecker(); out.push(seen() ?? null, "SPELLCHECKER_PREFER_HUNSPELL" in process.env);',
    { SPELLCHECKER_PREFER_HUNSPELL: 'yes' });
  assert.equal(inherited, 'yes');
  assert.equal(after, null);
  assert.equal(hasKey, false);
});

test('objects made one after the other keep their own backends', () => {
  const [first, second, firstAgain, value] = inChild(`
    const a = new Spellchecker(true);
    const b = new Spellchecker();
    out.push(a.isHunspell(), b.isHunspell(), a.isHunspell(), seen() ?? null);`);
  assert.equal(first, true);
  assert.equal(firstAgain, true);
  // Without a Windows spell-checking service the second falls back to Hunspell as well.
  assert.equal(typeof second, 'boolean');
  assert.equal(value, null);
});
