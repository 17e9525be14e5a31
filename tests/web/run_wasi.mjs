// Runs a WASI program of the web build under Node: node run_wasi.mjs PROGRAM.wasm [ARGS...]
// (Node 18 or 20; its exit status is the program's).
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { loadWasi, wasiImports } from '../../host/wasm/node_wasi.mjs';

const WASI = await loadWasi(fileURLToPath(import.meta.url));
const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: { PWD: process.cwd() },
                        preopens: { '/': '/' }, returnOnExit: true });
const wasm = await WebAssembly.compile(await readFile(program));
process.exitCode = wasi.start(await WebAssembly.instantiate(wasm, wasiImports(wasi)));
