'use strict';

const path = require('node:path');
const { spawnSync } = require('node:child_process');

// The module under test: LAUNCH_MODULE, or the Linux build.
const modulePath = path.resolve(
  process.env.LAUNCH_MODULE || path.join(__dirname, '..', '..', 'build', 'Release', 'launch.node'));

// True when the module runs against the Linux stand-ins (not a real Windows).
const onStandIn = process.platform !== 'win32';

// Loads the module on the renderer road into this process.
function loadRenderer() {
  globalThis.navigator = undefined;
  return require(modulePath);
}

// Runs a child node with the given script arguments; returns { status, signal, stdout, stderr }.
function runNode(args, { cwd, env = {}, replaceEnv = false } = {}) {
  const childEnv = replaceEnv ? { ...env } : { ...process.env, ...env };
  for (const [key, value] of Object.entries(childEnv)) {
    if (value === undefined) delete childEnv[key];
  }
  const result = spawnSync(process.execPath, args, {
    cwd,
    env: childEnv,
    encoding: 'utf8',
    timeout: 60000,
  });
  if (result.error) throw result.error;
  return result;
}

module.exports = { modulePath, onStandIn, loadRenderer, runNode };
