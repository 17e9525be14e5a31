// Runs a WASI program of the web build under Node: node run_wasi.mjs PROGRAM.wasm [ARGS...]
// (Node 20; its exit status is the program's).
import { WASI } from 'node:wasi';
import { readFile } from 'node:fs/promises';

process.removeAllListeners('warning');
const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: { PWD: process.cwd() },
                        preopens: { '/': '/' }, returnOnExit: true });
const wasm = await WebAssembly.compile(await readFile(program));
process.exitCode = wasi.start(await WebAssembly.instantiate(wasm, wasi.getImportObject()));
