'use strict';
// A Windows module file's tables, read with llvm-readobj: its machine, what it offers a host and
// what it needs from Windows. Runs with this machine's node against the x64 and the ARM64 file.
//
//   LAUNCH_MODULE         the Windows launch.node
//   LAUNCH_MACHINE        its expected machine type (0x8664 or 0xAA64)
//   LAUNCH_MODULE_INPUTS  a file naming the objects and libraries the module is linked from
//   LAUNCH_READOBJ, LAUNCH_NM  llvm-readobj and llvm-nm

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { execFileSync } = require('node:child_process');

const modulePath = process.env.LAUNCH_MODULE;
const machine = process.env.LAUNCH_MACHINE;
const inputsFile = process.env.LAUNCH_MODULE_INPUTS;
const readobj = process.env.LAUNCH_READOBJ || 'llvm-readobj';
const nm = process.env.LAUNCH_NM || 'llvm-nm';
assert.ok(modulePath && machine && inputsFile,
  'LAUNCH_MODULE, LAUNCH_MACHINE and LAUNCH_MODULE_INPUTS are set');

const run = (program, args) =>
  execFileSync(program, args, { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });

// llvm-readobj's text as a tree: each "Name {" ... "}" block is { kind, fields, blocks }, where
// fields maps each "Key: value" line's key to the list of its values, in order, and each
// "Key [ (flags)" ... "]" list to the names of its flags.
function parseReadobj(text) {
  const root = { kind: 'File', fields: {}, blocks: [] };
  const stack = [root];
  let flags = null;
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    const top = stack[stack.length - 1];
    let match;
    if (flags) {
      if (line === ']') flags = null;
      else flags.push(line.split(' ')[0]);
    } else if ((match = /^(\w+) \{$/.exec(line))) {
      const block = { kind: match[1], fields: {}, blocks: [] };
      top.blocks.push(block);
      stack.push(block);
    } else if (line === '}' && stack.length > 1) {
      stack.pop();
    } else if ((match = /^(\w+) \[/.exec(line))) {
      flags = top.fields[match[1]] = [];
    } else if ((match = /^(\w+): ?(.*)$/.exec(line))) {
      (top.fields[match[1]] ||= []).push(match[2]);
    }
  }
  return root;
}

const file = parseReadobj(run(readobj, ['--file-headers', '--coff-exports', '--coff-imports', modulePath]));
const blocks = (kind) => file.blocks.filter((block) => block.kind === kind);
const field = (block, key) => (block.fields[key] || [])[0];

// "Symbol: name (hint)" lines: a name, or { ordinal } for an import by ordinal.
function importedSymbols(block) {
  const lines = [...(block.fields.Symbol || []),
    ...block.blocks.flatMap((entry) => entry.fields.Symbol || [])];
  return lines.map((line) => {
    const match = /^(\S*) \((\d+)\)$/.exec(line);
    assert.ok(match, `an import line: ${line}`);
    return match[1] === '' ? { ordinal: Number(match[2]) } : match[1];
  });
}

const imports = blocks('Import');
const delayImports = blocks('DelayImport');
const dllName = (block) => field(block, 'Name').toLowerCase();

// What the module's own code calls of its host: its objects' undefined Node-API and libuv names.
function hostFunctionsUsed() {
  const inputs = fs.readFileSync(inputsFile, 'utf8').split('\n').filter(Boolean);
  const names = new Set();
  for (const line of run(nm, ['--undefined-only', '--no-sort', ...inputs]).split('\n')) {
    const match = /^\s*U (?:__imp_)?((?:napi_|node_api_|uv_)\w+)$/.exec(line);
    if (match) names.add(match[1]);
  }
  return [...names].sort();
}

test('the file is a DLL for the expected machine', () => {
  const header = blocks('ImageFileHeader')[0];
  assert.ok(header, 'the file has a COFF header');
  assert.match(field(header, 'Machine'), new RegExp(`\\(${machine}\\)$`, 'i'));
  assert.ok(header.fields.Characteristics.includes('IMAGE_FILE_DLL'), 'the file is a DLL');
});

test('the module exports exactly the two Node-API entry points', () => {
  assert.deepEqual(blocks('Export').map((block) => field(block, 'Name')).sort(),
    ['napi_register_module_v1', 'node_api_module_get_api_version_v1']);
});

test('the host is bound by delayed loading only, with every function the module calls of it', () => {
  assert.deepEqual(delayImports.map(dllName), ['node.exe'], 'node.exe is the one delayed import');
  const delayed = importedSymbols(delayImports[0]);
  const used = hostFunctionsUsed();
  assert.ok(used.includes('napi_define_class') && used.includes('uv_mutex_lock'),
    `the module's objects call Node-API and the libuv mutex: ${used}`);
  for (const name of ['uv_mutex_init', 'uv_mutex_lock', 'uv_mutex_unlock', 'uv_mutex_destroy']) {
    assert.ok(used.includes(name), `${name} is called`);
  }
  assert.deepEqual([...delayed].sort(), used);

  assert.ok(!imports.some((block) => dllName(block) === 'node.exe'),
    'node.exe is not in the ordinary import table');
  const bound = imports.flatMap(importedSymbols)
    .filter((entry) => typeof entry === 'string' && /^(napi_|node_api_|uv_)/.test(entry));
  assert.deepEqual(bound, [], 'Node-API and libuv are not bound when Windows loads the file');
});

test('the module needs only DLLs that Windows ships', () => {
  // kernel32, COM (the spell-checking service) from ole32, the shell, and the universal C
  // runtime (api-ms-win-crt-*, in every Windows 10 and every ARM64 Windows). No C or C++
  // runtime of the compiler's own.
  const others = imports.map(dllName).filter((name) => !/^api-ms-win-crt-[a-z]+-l1-1-0\.dll$/.test(name));
  assert.deepEqual(others.sort(), ['kernel32.dll', 'ole32.dll', 'shell32.dll']);
  assert.ok(imports.some((block) => dllName(block) === 'api-ms-win-crt-runtime-l1-1-0.dll'),
    'the C runtime is the universal CRT');
});

test('SHObjectProperties is bound by shell32 ordinal 178, SHOpenWithDialog by name', () => {
  const shell32 = imports.filter((block) => dllName(block) === 'shell32.dll').flatMap(importedSymbols);
  assert.deepEqual(shell32.filter((entry) => typeof entry === 'object'), [{ ordinal: 178 }]);
  assert.ok(shell32.includes('SHOpenWithDialog'));
  assert.ok(!shell32.includes('SHObjectProperties'));
});
