'use strict';
// The module in more than one environment at once: the main thread and worker_threads Workers,
// each registering the module on its own, some Workers terminated while they work.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { modulePath, runNode } = require('./helpers');

const fixtures = path.join(__dirname, '..', 'fixtures', 'hunspell');

// Runs in every environment: makes and drops checkers and checks a fixed list of words.
const WORK = `
  function work(Spellchecker, fixtures, rounds) {
    const words = ['hello', 'helo', 'worlds', 'wrld', 'Z\\u00fcrich', 'Zurich', 'na\\u00efve'];
    let answers;
    for (let round = 0; round < rounds; round++) {
      const checker = new Spellchecker(true);
      checker.setDictionary('xx_TEST', fixtures);
      checker.add('velquist');
      answers = words.concat('velquist').map((w) => [w, checker.isMisspelled(w),
        checker.getCorrectionsForMisspelling(w).slice(0, 3)]);
    }
    return answers;
  }`;

const WORKER = `
  const { parentPort, workerData } = require('node:worker_threads');
  globalThis.navigator = {};
  const exports = require(workerData.modulePath);
  ${WORK}
  parentPort.postMessage({ keys: Object.keys(exports), answers: work(exports.Spellchecker, workerData.fixtures, 1) });
  if (workerData.forever) {
    for (;;) work(exports.Spellchecker, workerData.fixtures, 1);
  }
  parentPort.postMessage({ answers: work(exports.Spellchecker, workerData.fixtures, workerData.rounds) });`;

test('Workers and the main thread use the module at once and answer alike', async () => {
  globalThis.navigator = {};
  const { Spellchecker } = require(modulePath);
  const work = new Function(`${WORK}; return work;`)();
  const expected = work(Spellchecker, fixtures, 1);

  const started = [];
  for (let i = 0; i < 6; i++) {
    const forever = i >= 4; // terminated while they work
    const worker = new Worker(WORKER, {
      eval: true, workerData: { modulePath, fixtures, rounds: 50, forever },
    });
    started.push(new Promise((resolve, reject) => {
      const messages = [];
      worker.on('message', (message) => {
        messages.push(message);
        if (forever) worker.terminate();
      });
      worker.once('error', reject);
      worker.once('exit', () => resolve({ forever, messages }));
    }));
  }
  assert.deepEqual(work(Spellchecker, fixtures, 50), expected, 'the main thread, meanwhile');
  for (const { forever, messages } of await Promise.all(started)) {
    assert.deepEqual(messages[0].keys, ['Spellchecker', 'openAs', 'openProperties']);
    for (const message of messages) assert.deepEqual(message.answers, expected);
    assert.equal(messages.length, forever ? 1 : 2);
  }
});

test('each environment frees its instance data, terminated Workers too',
  { skip: !process.env.LAUNCH_INSTANCE_DATA_PROBE && 'needs the Linux probe build of the module' },
  () => {
    const log = path.join(os.tmpdir(), `launch-instance-data-${process.pid}.log`);
    fs.rmSync(log, { force: true });
    const script = `
      const { Worker } = require('node:worker_threads');
      const { modulePath, fixtures } = ${JSON.stringify({ modulePath: process.env.LAUNCH_INSTANCE_DATA_PROBE, fixtures })};
      globalThis.navigator = {};
      require(modulePath);
      const source = ${JSON.stringify(WORKER)};
      let left = 5;
      for (let i = 0; i < 5; i++) {
        const forever = i >= 3;
        const worker = new Worker(source, { eval: true, workerData: { modulePath, fixtures, rounds: 5, forever } });
        worker.on('message', () => forever && worker.terminate());
        worker.on('exit', () => { if (--left === 0) console.log('done'); });
      }`;
    const run = runNode(['-e', script], { env: { LAUNCH_INSTANCE_DATA_LOG: log } });
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stdout.trim(), 'done');
    const events = fs.readFileSync(log, 'utf8').trim().split('\n');
    fs.rmSync(log);
    const count = (event) => events.filter((e) => e === event).length;
    assert.equal(count('set'), 6, 'the main thread and five Workers registered');
    assert.equal(count('freed'), 6, 'every environment freed its instance data');
  });
