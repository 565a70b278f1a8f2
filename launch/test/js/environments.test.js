'use strict';
// The module in more than one environment: each Worker registers it on its own.

const test = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const { modulePath } = require('./helpers');

function inWorker(source) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(source, { eval: true, workerData: { modulePath } });
    worker.once('message', resolve);
    worker.once('error', reject);
    worker.once('exit', (code) => code !== 0 && reject(new Error(`worker exited with ${code}`)));
  });
}

test('the module loads on the renderer road in several Workers at once', async () => {
  const source = `
    const { parentPort, workerData } = require('node:worker_threads');
    globalThis.navigator = {};
    const exports = require(workerData.modulePath);
    parentPort.postMessage({
      keys: Object.keys(exports),
      result: exports.openAs('C:\\\\file.txt'),
    });`;
  const results = await Promise.all([1, 2, 3, 4].map(() => inWorker(source)));
  for (const result of results) {
    assert.ok(result.keys.includes('openAs') && result.keys.includes('openProperties'));
    assert.equal(result.result, undefined);
  }
});
