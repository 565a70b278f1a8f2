'use strict';
// The Windows module file's tables, read with MinGW-w64's objdump: what the file offers a host and
// what it needs from Windows.

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');

const modulePath = process.env.LAUNCH_MODULE;
const objdump = process.env.LAUNCH_OBJDUMP || 'x86_64-w64-mingw32-objdump';
assert.ok(modulePath, 'LAUNCH_MODULE names the Windows launch.node');

const dump = execFileSync(objdump, ['-p', modulePath], { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });

// Names of the export table's name pointer table.
function exportedNames(text) {
  const start = text.indexOf('[Ordinal/Name Pointer] Table');
  assert.notEqual(start, -1, 'the file has an export table');
  const names = [];
  for (const line of text.slice(start).split('\n').slice(1)) {
    const match = /^\s*\[\s*\d+\]\s+(\S+)$/.exec(line);
    if (!match) break;
    names.push(match[1]);
  }
  return names;
}

// { dll: [entries] } of the import tables, each entry a name or { ordinal }.
function imports(text) {
  const tables = {};
  let current = null;
  for (const line of text.split('\n')) {
    const dll = /^\s*DLL Name: (\S+)/.exec(line);
    if (dll) {
      current = dll[1];
      tables[current] = [];
      continue;
    }
    if (current === null) continue;
    const byName = /^\s*[0-9a-f]+\s+\d+\s+(\S+)$/.exec(line);
    const byOrdinal = /^\s*[0-9a-f]+\s+([0-9a-f]+)\s+<none>$/.exec(line);
    if (byOrdinal) tables[current].push({ ordinal: parseInt(byOrdinal[1], 16) });
    else if (byName) tables[current].push(byName[1]);
    else if (line.trim() === '' && tables[current].length > 0) current = null;
  }
  return tables;
}

test('the module exports exactly the two Node-API entry points', () => {
  assert.deepEqual(exportedNames(dump).sort(),
    ['napi_register_module_v1', 'node_api_module_get_api_version_v1']);
});

test('the module needs only Windows system libraries, and its host only by delayed loading', () => {
  const tables = imports(dump);
  const dlls = Object.keys(tables).map((name) => name.toLowerCase());
  // No C or C++ runtime of the compiler's own (libstdc++, libgcc, winpthread), and no host; COM
  // (the spell-checking service) comes from ole32.
  assert.deepEqual([...new Set(dlls)].sort(),
    ['kernel32.dll', 'msvcrt.dll', 'ole32.dll', 'shell32.dll']);
  const all = Object.values(tables).flat();
  assert.deepEqual(all.filter((entry) => /^(napi_|node_api_|uv_)/.test(entry)), [],
    'Node-API and libuv are not bound when Windows loads the file');
});

test('SHObjectProperties is bound by shell32 ordinal 178, SHOpenWithDialog by name', () => {
  const shell32 = Object.entries(imports(dump))
    .filter(([dll]) => dll.toLowerCase() === 'shell32.dll')
    .flatMap(([, entries]) => entries);
  assert.deepEqual(shell32.filter((entry) => typeof entry === 'object'), [{ ordinal: 178 }]);
  assert.ok(shell32.includes('SHOpenWithDialog'));
  assert.ok(!shell32.includes('SHObjectProperties'));
});
