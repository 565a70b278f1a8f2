'use strict';
// The Windows road: new Spellchecker() over the Windows spelling service. A test-only add-on
// (test/addon/scripted_service_addon.cc) registers the scripted service with the process's COM
// from this thread's single-threaded apartment, which the backend then joins (its CoInitializeEx
// answers S_FALSE), so that launch.node finds the service through CoCreateInstance.

const test = require('node:test');
const assert = require('node:assert/strict');
const { modulePath, onStandIn, runNode } = require('./helpers');

const skip = onStandIn &&
  "off Windows the stand-in's COM registry lives inside launch.node's own copy of launch_core, " +
  'so another add-on cannot register a class there';

const addonPath = process.env.LAUNCH_SCRIPTED_SERVICE_ADDON;

const languages = [
  {
    tag: 'en-US',
    misspelled: ['teh', 'wrold', 'Grösse'],
    suggestions: [['teh', ['the', 'ten', 'tea']], ['Grösse', ['Größe']]],
  },
  { tag: 'fr-FR', misspelled: ['bonjuor'], suggestions: [['bonjuor', ['bonjour']]] },
];

function setUp() {
  assert.ok(addonPath, 'LAUNCH_SCRIPTED_SERVICE_ADDON names the scripted service add-on');
  const service = require(addonPath);
  service.register(languages);
  globalThis.navigator = undefined;
  const { Spellchecker } = require(modulePath);
  return { service, Spellchecker };
}

test('new Spellchecker() gets the Windows spelling service', { skip }, async (t) => {
  const { service, Spellchecker } = setUp();
  t.after(() => service.revoke());

  await t.test('the backend is the service, and lists its tags in its order', () => {
    const checker = new Spellchecker();
    assert.equal(checker.isHunspell(), false);
    assert.deepEqual(checker.getAvailableDictionaries(), ['en-US', 'fr-FR']);
    assert.deepEqual(checker.getAvailableDictionaries('C:\\no\\such\\folder'), ['en-US', 'fr-FR']);
    assert.equal(checker.isMisspelled('teh'), false, 'no dictionary yet');
  });

  await t.test('setDictionary asks the service for the tag with "-"', () => {
    const checker = new Spellchecker();
    const before = service.log();
    assert.equal(checker.setDictionary('en_US'), true);
    assert.equal(checker.setDictionary('fr-FR', 'ignored'), true);
    assert.equal(checker.setDictionary('xx_YY'), false);
    const log = service.log();
    assert.deepEqual(log.supportQueries.slice(before.supportQueries.length),
      ['en-US', 'fr-FR', 'xx-YY']);
    assert.deepEqual(log.createdCheckers.slice(before.createdCheckers.length), ['en-US', 'fr-FR']);
    assert.equal(checker.isMisspelled('bonjuor'), false, 'a failed change leaves no dictionary');
  });

  await t.test('words and corrections go through the service, as UTF-8 both ways', () => {
    const checker = new Spellchecker();
    assert.equal(checker.setDictionary('en-US'), true);
    assert.equal(checker.isMisspelled('teh'), true);
    assert.equal(checker.isMisspelled('the'), false);
    assert.equal(checker.isMisspelled('Grösse'), true);
    assert.deepEqual(checker.getCorrectionsForMisspelling('teh'), ['the', 'ten', 'tea']);
    assert.deepEqual(checker.getCorrectionsForMisspelling('Grösse'), ['Größe']);
    assert.deepEqual(checker.getCorrectionsForMisspelling('zzz'), []);
    const log = service.log();
    assert.deepEqual(log.suggestQueries.slice(-3), ['teh', 'Grösse', 'zzz']);
    assert.deepEqual(log.checkedTexts.slice(-3), ['teh', 'the', 'Grösse']);
  });

  await t.test('add reaches the service; remove changes nothing', () => {
    const checker = new Spellchecker();
    assert.equal(checker.setDictionary('en-US'), true);
    assert.equal(checker.isMisspelled('wrold'), true);
    assert.equal(checker.add('wrold'), undefined);
    assert.equal(checker.add('Grösse'), undefined);
    assert.deepEqual(service.log().addedWords.slice(-2), ['wrold', 'Grösse']);
    assert.equal(checker.isMisspelled('wrold'), false);
    assert.equal(checker.remove('wrold'), undefined);
    assert.equal(checker.isMisspelled('wrold'), false);
  });

  await t.test('an argument still chooses Hunspell, after the service was looked at', () => {
    const before = service.log().factoriesCreated;
    const checker = new Spellchecker(true);
    assert.equal(checker.isHunspell(), true);
    assert.deepEqual(checker.getAvailableDictionaries(), []);
    assert.equal(service.log().factoriesCreated, before + 1);
  });
});

// In a child with --expose-gc: collected checkers give back every reference and string, and the
// last backend's CoUninitialize leaves the add-on's apartment, and so its registration, standing.
test('collected checkers give everything back and keep the apartment', { skip }, () => {
  assert.ok(addonPath, 'LAUNCH_SCRIPTED_SERVICE_ADDON names the scripted service add-on');
  const run = runNode(['--expose-gc', '-e', `
    const service = require(${JSON.stringify(addonPath)});
    service.register(${JSON.stringify(languages)});
    globalThis.navigator = undefined;
    const { Spellchecker } = require(${JSON.stringify(modulePath)});
    (() => {
      for (const tag of ['en-US', 'fr-FR']) {
        const checker = new Spellchecker();
        checker.setDictionary(tag);
        checker.isMisspelled('teh');
        checker.getCorrectionsForMisspelling('teh');
        checker.getAvailableDictionaries();
      }
    })();
    const whileAlive = service.log().liveObjects;
    (async () => {
      let log = service.log();
      for (let i = 0; i < 50 && log.liveObjects > 0; ++i) {
        globalThis.gc();
        await new Promise((resolve) => setTimeout(resolve, 20));
        log = service.log();
      }
      const afterCollection = new Spellchecker();
      const stillServed = !afterCollection.isHunspell() && afterCollection.setDictionary('fr_FR');
      service.revoke();
      console.log(JSON.stringify({ whileAlive, live: log.liveObjects,
        strings: log.stringsOutstanding, stillServed }));
    })();
  `]);
  assert.equal(run.status, 0, run.stderr);
  const result = JSON.parse(run.stdout);
  assert.ok(result.whileAlive > 0, 'the checkers held service objects');
  assert.equal(result.live, 0, 'a reference was not given back');
  assert.equal(result.strings, 0, 'a string was not freed with CoTaskMemFree');
  assert.equal(result.stillServed, true, 'the registration did not outlive the last backend');
});
