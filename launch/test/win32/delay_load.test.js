'use strict';
// Run by the Windows Node.js. The module imports Node-API from "node.exe" by delayed loading; its
// delay-load hook answers that name with the executable that hosts it. Without the hook, a host
// whose file name is not node.exe cannot serve the module.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const withHook = process.env.LAUNCH_MODULE;
const withoutHook = process.env.LAUNCH_MODULE_WITHOUT_HOOK;
assert.ok(withHook && withoutHook, 'LAUNCH_MODULE and LAUNCH_MODULE_WITHOUT_HOOK name the modules');
assert.notEqual(path.basename(process.execPath).toLowerCase(), 'node.exe',
  'this test runs in a renamed host');

// The exception code of a delayed import whose library cannot be loaded.
const DELAY_LOAD_MODULE_NOT_FOUND = 0xC06D007E;

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'launch-delay-'));
const nodeExe = path.join(dir, 'node.exe');
fs.copyFileSync(process.execPath, nodeExe);
test.after(() => fs.rmSync(dir, { recursive: true, force: true }));

// Loads the module on the renderer road in a child of the given host, from a folder without a
// node.exe of its own.
function load(host, modulePath) {
  const script = `globalThis.navigator = undefined;
    const exports = require(${JSON.stringify(modulePath)});
    process.stdout.write(JSON.stringify(Object.keys(exports)));`;
  const result = spawnSync(host, ['-e', script], { cwd: os.tmpdir(), encoding: 'utf8', timeout: 60000 });
  if (result.error) throw result.error;
  return result;
}

test('the module binds to its host through the delay-load hook', async (t) => {
  const cases = [
    { name: 'with the hook, host renamed', host: process.execPath, module: withHook, loads: true },
    { name: 'without the hook, host renamed', host: process.execPath, module: withoutHook, loads: false },
    { name: 'without the hook, host named node.exe', host: nodeExe, module: withoutHook, loads: true },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const run = load(c.host, c.module);
      if (c.loads) {
        assert.equal(run.status, 0, run.stderr);
        const keys = JSON.parse(run.stdout);
        assert.ok(keys.includes('openAs') && keys.includes('openProperties'), run.stdout);
      } else {
        assert.equal(run.status >>> 0, DELAY_LOAD_MODULE_NOT_FOUND,
          `status 0x${(run.status >>> 0).toString(16)}: ${run.stderr}`);
        assert.equal(run.stdout, '');
      }
    });
  }
});
