// The WebAssembly update's cost against the native one, per dial, in one run: the same
// update_cost.cpp built natively (run as a process) and for wasm32-wasi (run here, under
// Node's WASI), taking turns, each turn timing passes through the sample flight for
// --benchmark_min_time seconds; the least of --benchmark_repetitions turns counts.
// Ends with one line per goal: "goal NAME: ratio R (target T)".
//   node web_update_bench.mjs --native EXE --module MODULE.so --wasm update_cost.wasm --flight FLIGHT.csv
//        [--benchmark_min_time=S] [--benchmark_repetitions=N]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, openSync, closeSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadWasi, wasiImports } from '../host/wasm/node_wasi.mjs';

const kGoal = 2.0;  // the wasm update within this many times the native one

const WASI = await loadWasi(fileURLToPath(import.meta.url));

const options = { minTime: 0.5, repetitions: 5 };
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (['--native', '--module', '--wasm', '--flight'].includes(a)) options[a.slice(2)] = process.argv[++i];
  else if (a.startsWith('--benchmark_min_time=')) options.minTime = Number.parseFloat(a.split('=')[1]);
  else if (a.startsWith('--benchmark_repetitions=')) options.repetitions = Number.parseInt(a.split('=')[1], 10);
  else if (!a.startsWith('--benchmark_')) throw new Error(`unknown argument ${a}`);
}
if (!options.native || !options.module || !options.wasm || !options.flight) {
  throw new Error('usage: web_update_bench.mjs --native EXE --module SO --wasm WASM --flight FLIGHT');
}
if (!(options.minTime > 0) || !(options.repetitions >= 1)) throw new Error('bad time or repetitions');
const seconds = String(Math.max(options.minTime, 0.01));

function figures(text, where) {
  const f = {};
  for (const line of text.split('\n')) {
    const m = /^(\w+)_ns ([0-9.]+)$/.exec(line);
    if (m) f[m[1]] = Number(m[2]);
  }
  if (!(f.serve_row > 0 && f.dmk_update > 0 && f.dgmk_update > 0)) {
    throw new Error(`${where}: no figures in ${JSON.stringify(text)}`);
  }
  return f;
}

function runNative() {
  const r = spawnSync(options.native, [options.flight, seconds, options.module], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`native update_cost: ${r.stderr}`);
  return figures(r.stdout, 'native');
}

const module = await WebAssembly.compile(readFileSync(options.wasm));
const scratch = mkdtempSync(join(tmpdir(), 'web_update_bench-'));
async function runWasm() {
  const out = join(scratch, 'out.txt');
  const fd = openSync(out, 'w');
  const wasi = new WASI({
    version: 'preview1', args: ['update_cost', options.flight, seconds],
    env: { PWD: process.cwd() }, preopens: { '/': '/' }, returnOnExit: true, stdout: fd,
  });
  const imports = wasiImports(wasi);
  const status = wasi.start(await WebAssembly.instantiate(module, imports));
  closeSync(fd);
  if (status !== 0) throw new Error(`update_cost.wasm ended with ${status}`);
  return figures(readFileSync(out, 'utf8'), 'wasm');
}

const least = { native: {}, wasm: {} };
const keep = (into, f) => {
  for (const [k, v] of Object.entries(f)) into[k] = Math.min(into[k] ?? Infinity, v);
};
try {
  for (let i = 0; i < options.repetitions; ++i) {
    keep(least.native, runNative());
    keep(least.wasm, await runWasm());
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}

const net = (f, dial) => f[`${dial}_update`] - f.serve_row;
console.log(`figure wasm_serve_row: ${least.wasm.serve_row.toFixed(1)} ns in WebAssembly ` +
            `(Node ${process.version}), ${least.native.serve_row.toFixed(1)} ns natively`);
for (const dial of ['dmk', 'dgmk']) {
  console.log(`figure wasm_${dial}_update: ${net(least.wasm, dial).toFixed(1)} ns in WebAssembly, ` +
              `${net(least.native, dial).toFixed(1)} ns natively (each less serving the row)`);
}
for (const dial of ['dmk', 'dgmk']) {
  const ratio = net(least.wasm, dial) / net(least.native, dial);
  console.log(`goal wasm_${dial}_update: ratio ${ratio.toFixed(2)} (target ${kGoal.toFixed(1)})`);
}
