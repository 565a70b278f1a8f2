'use strict';
// The renderer road and the shell functions, in this process.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { modulePath, onStandIn } = require('./helpers');

// The stand-in shell appends each request to this file (see src/platform/standin/shell.h).
const recordFile = path.join(os.tmpdir(), `launch-shell-${process.pid}.jsonl`);
process.env.LAUNCH_SHELL_RECORD = recordFile;

const exportsObject = {};
globalThis.navigator = undefined; // present with the value undefined: still a renderer
const loaded = (() => {
  const module = { exports: exportsObject };
  process.dlopen(module, modulePath);
  return module.exports;
})();

function requests(call) {
  fs.rmSync(recordFile, { force: true });
  call();
  if (!fs.existsSync(recordFile)) return [];
  return fs.readFileSync(recordFile, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
}

const units = (text) => Array.from({ length: text.length }, (_, i) => text.charCodeAt(i));

test('the renderer road answers the same exports object: Spellchecker, then the shell functions', () => {
  assert.equal(loaded, exportsObject);
  assert.deepEqual(Object.keys(loaded), ['Spellchecker', 'openAs', 'openProperties']);
  for (const name of ['openAs', 'openProperties']) {
    const descriptor = Object.getOwnPropertyDescriptor(loaded, name);
    assert.equal(typeof descriptor.value, 'function');
    assert.deepEqual([descriptor.writable, descriptor.enumerable, descriptor.configurable],
      [true, true, true]);
    assert.equal(descriptor.value.name, '');
  }
  assert.equal(globalThis.addonPath, undefined, 'no launcher globals in a renderer');
});

test('a missing, non-string or NUL-holding path throws a TypeError and calls no shell', async (t) => {
  const cases = [
    { name: 'no argument', args: [] },
    { name: 'undefined', args: [undefined] },
    { name: 'null', args: [null] },
    { name: 'number', args: [42] },
    { name: 'object', args: [{ toString: () => 'C:\\file.txt' }] },
    { name: 'NUL before an extension', args: ['report.txt\0.exe'], message: /null bytes/ },
    { name: 'NUL at the start', args: ['\0tool.exe'], message: /null bytes/ },
  ];
  for (const fn of ['openAs', 'openProperties']) {
    for (const c of cases) {
      await t.test(`${fn}: ${c.name}`, () => {
        const seen = requests(() => {
          assert.throws(() => loaded[fn](...c.args), (error) => {
            assert.ok(error instanceof TypeError, String(error));
            if (c.message) assert.match(error.message, c.message);
            return true;
          });
        });
        assert.deepEqual(seen, []);
      });
    }
  }
});

const paths = [
  'C:\\Users\\me\\report.txt',
  'C:\\Users\\Jürgen\\Größe.txt',
  'D:\\文档\\报告.docx',
  'E:\\music\\\u{1F3B5}.mp3',
  '',
  'C:\\does\\not\\exist.txt',
];

test('paths reach the shell as their UTF-16 code units, and the call answers undefined',
  { skip: !onStandIn && 'the request record exists only in the Linux stand-in' }, async (t) => {
    for (const file of paths) {
      await t.test(JSON.stringify(file), () => {
        const openAs = requests(() => assert.equal(loaded.openAs(file, 'ignored', 7), undefined));
        assert.deepEqual(openAs, [{
          call: 'SHOpenWithDialog', owner: null, file: units(file), class: null, flags: 0x24,
        }]);
        const properties = requests(() => assert.equal(loaded.openProperties(file, {}), undefined));
        assert.deepEqual(properties, [{
          call: 'SHObjectProperties', owner: null, type: 2, name: units(file), page: null,
        }]);
      });
    }
  });

test('whatever the shell answers, the functions return undefined', () => {
  for (const file of paths) {
    assert.equal(loaded.openAs(file, 'ignored', 7), undefined, JSON.stringify(file));
    assert.equal(loaded.openProperties(file, {}), undefined, JSON.stringify(file));
  }
});
