#!/usr/bin/env node
// panelhost under Node: runs panelhost.wasm, beside this file, with WASI preview 1.
//   node panelhost.mjs replay FLIGHT.csv [--trace OUT.csv]
//   node panelhost.mjs fly SCENARIO.toml --trace OUT.csv
// The program sees the machine's files under their own paths, relative ones from the
// working folder, and ends with its own exit status.
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { loadWasi, wasiImports } from './node_wasi.mjs';

const WASI = await loadWasi(fileURLToPath(import.meta.url));
const wasi = new WASI({
  version: 'preview1',
  args: ['panelhost', ...process.argv.slice(2)],
  // PWD taken as the working folder (working_folder.cpp); the process names temporaries
  // (host/files/system_wasi.cpp).
  env: { PWD: process.cwd(), PANELHOST_PID: process.env.PANELHOST_CALLER_PID ?? String(process.pid) },
  preopens: { '/': '/' },
  returnOnExit: true,
});
const wasm = await WebAssembly.compile(await readFile(new URL('panelhost.wasm', import.meta.url)));
const instance = await WebAssembly.instantiate(wasm, wasiImports(wasi));
process.exitCode = wasi.start(instance);
