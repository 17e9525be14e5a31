#!/usr/bin/env node
// panelhost under Node: runs panelhost.wasm, beside this file, with WASI preview 1.
//   node panelhost.mjs replay FLIGHT.csv [--trace OUT.csv]
//   node panelhost.mjs fly SCENARIO.toml --trace OUT.csv
// The program sees the machine's files under their own paths, relative ones from the
// working folder, and ends with its own exit status.
import { spawnSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';

const kFlag = '--experimental-wasi-unstable-preview1';

// Node's WASI says once that it is experimental; the host's messages are its own.
const emitWarning = process.emitWarning;
process.emitWarning = (warning, ...rest) => {
  const type = typeof rest[0] === 'string' ? rest[0] : rest[0]?.type;
  if (type === 'ExperimentalWarning' && String(warning).includes('WASI')) return;
  emitWarning.call(process, warning, ...rest);
};

let WASI;
try {
  ({ WASI } = await import('node:wasi'));
} catch (error) {
  // Node 18 offers WASI only behind a flag: run again with it.
  if (process.execArgv.includes(kFlag)) throw error;
  const again = spawnSync(process.execPath,
    [...process.execArgv, kFlag, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  if (again.signal) process.kill(process.pid, again.signal);
  process.exit(again.status ?? 1);
}

const wasi = new WASI({
  version: 'preview1',
  args: ['panelhost', ...process.argv.slice(2)],
  env: { PWD: process.cwd() },  // taken as the working folder (working_folder.cpp)
  preopens: { '/': '/' },
  returnOnExit: true,
});
const wasm = await WebAssembly.compile(await readFile(new URL('panelhost.wasm', import.meta.url)));
const imports = wasi.getImportObject ? wasi.getImportObject()
                                     : { wasi_snapshot_preview1: wasi.wasiImport };
const instance = await WebAssembly.instantiate(wasm, imports);
process.exitCode = wasi.start(instance);
