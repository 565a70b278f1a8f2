'use strict';
// The main road: each case starts a child node on a small application with the Electron stand-in.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { modulePath, runNode } = require('./helpers');
const { makeApp, records } = require('../fixtures/electron_app');

function start(options = {}, { env = {} } = {}) {
  const dir = makeApp(modulePath, options);
  const result = runNode(['main.js'], {
    cwd: dir,
    env: { ELECTRON_RUN_AS_NODE: undefined, LAUNCH_ELECTRON_FAULT: undefined, ...env },
  });
  fs.rmSync(dir, { recursive: true, force: true });
  const found = records(result.stdout);
  return {
    ...result,
    electron: found.filter((r) => r.tag === 'electron').map((r) => [r.call, ...r.args]),
    entries: found.filter((r) => r.tag === 'entry'),
    loaded: found.find((r) => r.tag === 'loaded'),
  };
}

const BOX_THEN_QUIT = [['dialog.showErrorBox', 'Error', '5'], ['app.quit']];

test('a good start sets the globals and calls the entry once with ("") and undefined this', () => {
  const run = start();
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.entries.length, 1);
  const [entry] = run.entries;
  assert.deepEqual(entry.args, ['']);
  assert.equal(entry.thisIsUndefined, true);
  assert.deepEqual(entry.globals, {
    addonPath: 'app.asar',
    entry: 'noctra://app/velquist/window.html',
    scheme: 'noctra',
  });
  assert.deepEqual(entry.types, ['string', 'string', 'string']);
  assert.deepEqual(run.electron, []);
  assert.deepEqual(run.loaded.keys, [], 'the main road adds nothing to the exports');
});

test('a failed entry shows the box, then quits, and the module still loads', async (t) => {
  const cases = [
    { name: 'entry script missing', entry: null },
    { name: 'entry exports an object', entry: 'module.exports = { start() {} };' },
    { name: 'entry exports a string', entry: 'module.exports = "start";' },
    { name: 'entry script throws while loading', entry: 'throw new Error("secret load failure");' },
    {
      name: 'entry function throws',
      entry: 'module.exports = () => { throw new Error("secret call failure"); };',
    },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const run = start({ entry: c.entry });
      assert.equal(run.status, 0, run.stderr);
      assert.deepEqual(run.electron, BOX_THEN_QUIT);
      assert.equal(run.loaded.ok, true, 'no exception is left pending');
      assert.deepEqual(run.loaded.globals, ['string', 'string', 'string']);
      assert.doesNotMatch(run.stdout + run.stderr, /secret/, 'the error is shown nowhere');
    });
  }
});

test('an entry that returns a promise which later rejects makes no report', () => {
  const run = start({
    entry: 'module.exports = () => Promise.reject(new Error("later"));',
    prelude: 'process.on("unhandledRejection", () => process.stdout.write("@rejected {}\\n"));',
  });
  assert.deepEqual(run.electron, []);
  assert.equal(run.loaded.ok, true);
  assert.match(run.stdout, /@rejected/);
});

test('failures before the entry make the load fail with no report', async (t) => {
  await t.test('"electron" cannot be loaded: no globals, no entry', () => {
    const run = start({ electron: false });
    assert.equal(run.loaded.ok, false);
    assert.match(run.loaded.message, /Cannot find module 'electron'/);
    assert.deepEqual(run.loaded.globals, ['undefined', 'undefined', 'undefined']);
    assert.deepEqual(run.entries, []);
    assert.deepEqual(run.electron, []);
  });

  await t.test('setting a launcher global throws: the earlier one stays, entry not loaded', () => {
    const run = start({
      prelude: `Object.defineProperty(globalThis, 'entry', {
        configurable: true, set() { throw new Error('entry is read-only'); } });`,
    });
    assert.equal(run.loaded.ok, false);
    assert.equal(run.loaded.message, 'entry is read-only');
    assert.deepEqual(run.loaded.globals, ['string', 'undefined', 'undefined']);
    assert.deepEqual(run.entries, []);
    assert.deepEqual(run.electron, []);
  });

  await t.test('no CommonJS main module to require from', () => {
    const run = runNode(['-e', `delete globalThis.navigator; require(${JSON.stringify(modulePath)})`]);
    assert.notEqual(run.status, 0);
    assert.match(run.stderr, /no CommonJS main module/);
  });
});

test('ELECTRON_RUN_AS_NODE chooses the console road for anything but undefined, 0 and ""', async (t) => {
  const consoleRoad = { status: 1, stderr: '5\n', electron: [] };
  const boxRoad = { status: 0, stderr: '', electron: BOX_THEN_QUIT };
  const cases = [
    { name: 'absent', env: {}, expect: boxRoad },
    { name: 'empty string', env: { ELECTRON_RUN_AS_NODE: '' }, expect: boxRoad },
    { name: 'string "0"', env: { ELECTRON_RUN_AS_NODE: '0' }, expect: consoleRoad },
    { name: 'string "1"', env: { ELECTRON_RUN_AS_NODE: '1' }, expect: consoleRoad },
    { name: 'number 0', value: '0', expect: boxRoad },
    { name: 'null', value: 'null', expect: consoleRoad },
    { name: 'false', value: 'false', expect: consoleRoad },
    { name: 'undefined', value: 'undefined', expect: boxRoad },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      // Values that are not strings can only come from a replaced process.env.
      const prelude = c.value === undefined ? ''
        : `process.env = { ...process.env, ELECTRON_RUN_AS_NODE: ${c.value} };`;
      const run = start({ entry: null, prelude }, { env: c.env });
      assert.equal(run.signal, null);
      assert.equal(run.status, c.expect.status);
      assert.equal(run.stderr, c.expect.stderr);
      assert.deepEqual(run.electron, c.expect.electron);
      if (c.expect === consoleRoad) assert.equal(run.loaded, undefined, 'the process ends inside the load');
    });
  }
});

test('the console road writes "5" to a file as well as to a pipe before it exits', () => {
  const dir = makeApp(modulePath, { entry: null });
  const errFile = path.join(os.tmpdir(), `launch-stderr-${process.pid}.txt`);
  const fd = fs.openSync(errFile, 'w');
  try {
    const { spawnSync } = require('node:child_process');
    const result = spawnSync(process.execPath, ['main.js'], {
      cwd: dir,
      env: { ...process.env, ELECTRON_RUN_AS_NODE: '1' },
      stdio: ['ignore', 'pipe', fd],
    });
    assert.equal(result.status, 1);
  } finally {
    fs.closeSync(fd);
  }
  assert.equal(fs.readFileSync(errFile, 'utf8'), '5\n');
  fs.rmSync(errFile);
  fs.rmSync(dir, { recursive: true, force: true });
});

test('a failing report leaves the load failed, with no fallback between roads', async (t) => {
  const cases = [
    { fault: 'showErrorBox-throws', electron: [['dialog.showErrorBox', 'Error', '5']],
      message: 'the box could not be shown' },
    { fault: 'no-dialog', electron: [] },
    { fault: 'no-app', electron: [['dialog.showErrorBox', 'Error', '5']] },
  ];
  for (const c of cases) {
    await t.test(c.fault, () => {
      const run = start({ entry: null }, { env: { LAUNCH_ELECTRON_FAULT: c.fault } });
      assert.equal(run.status, 0, run.stderr);
      assert.deepEqual(run.electron, c.electron, 'no quit');
      assert.equal(run.loaded.ok, false);
      if (c.message) assert.equal(run.loaded.message, c.message);
    });
  }
});

test('an inherited "navigator" selects the renderer road: no globals, no entry', () => {
  const run = start({ prelude: 'Object.prototype.navigator = undefined;' });
  assert.equal(run.loaded.ok, true);
  assert.ok(run.loaded.keys.includes('openAs'));
  assert.deepEqual(run.loaded.globals, ['undefined', 'undefined', 'undefined']);
  assert.deepEqual(run.entries, []);
  assert.deepEqual(run.electron, []);
});
