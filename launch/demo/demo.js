'use strict';
// Shows the launcher module at work, on both of its roads, with the Electron stand-in.
//   node demo/demo.js        (after a build; launch/run demo does both)

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { makeApp, records } = require('../test/fixtures/electron_app');

const modulePath = path.resolve(
  process.env.LAUNCH_MODULE || path.join(__dirname, '..', 'build', 'Release', 'launch.node'));

function node(args, options = {}) {
  const env = { ...process.env };
  delete env.ELECTRON_RUN_AS_NODE;
  Object.assign(env, options.env);
  return spawnSync(process.execPath, args, { encoding: 'utf8', ...options, env });
}

function heading(text) {
  console.log(`\n--- ${text}`);
}

function showRecords(stdout) {
  for (const record of records(stdout)) {
    if (record.tag === 'electron') {
      console.log(`  electron: ${record.call}(${record.args.map((a) => JSON.stringify(a)).join(', ')})`);
    } else if (record.tag === 'entry') {
      console.log(`  diri.js called with ${JSON.stringify(record.args)}, this ${
        record.thisIsUndefined ? 'undefined' : 'set'}`);
      console.log(`  launcher globals: ${JSON.stringify(record.globals)}`);
    } else if (record.tag === 'loaded') {
      console.log(`  module loaded: ${record.ok ? 'yes' : `no (${record.message})`}`);
    }
  }
}

const words = process.argv.slice(2);
const sentence = words.length > 0 ? words.join(' ') : 'Teh quick brown fox jumpd over the lazzy dog';
const dictionaries = process.env.LAUNCH_DICTIONARIES || '/usr/share/hunspell';

heading('Renderer process (the global object has "navigator")');
{
  const shellRecord = path.join(os.tmpdir(), `launch-demo-shell-${process.pid}.jsonl`);
  const script = `
    globalThis.navigator = {};
    const launch = require(${JSON.stringify(modulePath)});
    for (const [name, value] of Object.entries(launch)) console.log('  export ' + name + ': ' + typeof value);
    console.log('  openAs("C:\\\\Users\\\\demo\\\\Zürich.txt") ->', launch.openAs('C:\\\\Users\\\\demo\\\\Zürich.txt'));
    try { launch.openProperties(42); } catch (e) { console.log('  openProperties(42) throws ' + e.name + ': ' + e.message); }

    const checker = new launch.Spellchecker(true);
    const loaded = checker.setDictionary('en_US', ${JSON.stringify(dictionaries)});
    console.log('  new Spellchecker(true): isHunspell() ' + checker.isHunspell() +
      ', setDictionary("en_US", ${JSON.stringify(dictionaries)}) ' + loaded);
    console.log('  checking: ' + ${JSON.stringify(JSON.stringify(sentence))});
    for (const word of ${JSON.stringify(sentence)}.split(/[^\\p{L}']+/u).filter(Boolean)) {
      if (!checker.isMisspelled(word)) continue;
      const corrections = checker.getCorrectionsForMisspelling(word).slice(0, 5);
      console.log('    ' + word + ': misspelled; try ' + (corrections.join(', ') || '(nothing)'));
    }`;
  const run = node(['-e', script], { env: { LAUNCH_SHELL_RECORD: shellRecord } });
  process.stdout.write(run.stdout + run.stderr);
  if (fs.existsSync(shellRecord)) {
    for (const line of fs.readFileSync(shellRecord, 'utf8').trim().split('\n')) {
      const request = JSON.parse(line);
      const file = String.fromCharCode(...request.file);
      console.log(`  the shell would get ${request.call}("${file}", flags 0x${request.flags.toString(16)})`);
    }
    fs.rmSync(shellRecord);
  }
}

const ENTRY = `'use strict';
module.exports = function (arg) {
  console.log('  [diri.js] called with ' + JSON.stringify(arg) + ', this ' + this);
  console.log('  [diri.js] launcher globals: addonPath ' + JSON.stringify(globalThis.addonPath) +
    ', entry ' + JSON.stringify(globalThis.entry) + ', scheme ' + JSON.stringify(globalThis.scheme));
};
`;

heading('Main process: a good start');
{
  const dir = makeApp(modulePath, { entry: ENTRY });
  console.log(`  example app in ${dir}`);
  const run = node(['main.js'], { cwd: dir });
  process.stdout.write(run.stdout.split('\n').filter((l) => !l.startsWith('@')).join('\n'));
  showRecords(run.stdout);
  fs.rmSync(dir, { recursive: true, force: true });
}

heading('Main process: the entry script "./diri.js" is missing');
{
  const dir = makeApp(modulePath, { entry: null });
  const run = node(['main.js'], { cwd: dir });
  showRecords(run.stdout);
  console.log(`  exit status ${run.status}`);

  heading('Same, with ELECTRON_RUN_AS_NODE=1 (Electron running as plain Node.js)');
  const asNode = node(['main.js'], { cwd: dir, env: { ELECTRON_RUN_AS_NODE: '1' } });
  showRecords(asNode.stdout);
  console.log(`  console.error got ${JSON.stringify(asNode.stderr)}; exit status ${asNode.status}`);
  fs.rmSync(dir, { recursive: true, force: true });
}
