// What the WebAssembly command writes, as the native one writes it: a trace
// through a symbolic link replaces the file the link names and leaves the link, its
// temporary named as natively (.NAME.partial-PID) beside that file; outputs onto inputs
// refused for every command; a full device gives the native message.
//   node wasm_outputs.mjs WEB_PANELHOST.mjs FLIGHT.csv SCENARIO.toml WORK
import { spawn, spawnSync } from 'node:child_process';
import * as fs from 'node:fs';
import * as path from 'node:path';

const [web, flight, scenario, work] = process.argv.slice(2);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
let failures = 0;
const fail = (what) => { console.error(`FAIL: ${what}`); failures += 1; };
const runWeb = (args) => spawnSync(process.execPath, [web, ...args], { cwd: work, encoding: 'utf8' });

// The trace into a file of its own, as the links' files should get it.
const plain = runWeb(['replay', flight, '--trace', path.join(work, 'plain.csv')]);
if (plain.status !== 0) throw new Error(`the replay failed: ${plain.stderr}`);
const plainTrace = fs.readFileSync(path.join(work, 'plain.csv'), 'utf8');

// A trace through each kind of link: the link stays as it was, the file it names holds
// the trace, nothing is left beside either.
const links = [
  { name: 'an absolute link', link: 'abs.csv', to: () => path.join(work, 'target', 'abs.csv') },
  { name: 'a relative link', link: 'rel.csv', to: () => '../target/rel.csv' },
  { name: 'a link to a link', link: 'chain.csv', to: () => 'rel.csv', names: 'target/rel.csv' },
];
fs.mkdirSync(path.join(work, 'links'));
fs.mkdirSync(path.join(work, 'target'));
// Node 18's WASI (Debian 12's nodejs) does not reliably write through a link whose
// relative target climbs with `..`, given or reached through another link: the run
// may end with "cannot write the trace (No such file or directory)", nothing written.
// Node 20 and later can.
const node18 = Number(process.versions.node.split('.')[0]) < 20;
for (const c of links) {
  const named = path.join(work, c.names ?? `target/${c.link}`);
  fs.writeFileSync(named, 'old\n');
  const link = path.join(work, 'links', c.link);
  fs.symlinkSync(c.to(), link);
  if (node18 && c.name !== 'an absolute link') {  // the link made for the next case all the same
    console.log(`skipped on Node ${process.versions.node}: ${c.name}`);
    continue;
  }
  const r = runWeb(['replay', flight, '--trace', link]);
  if (r.status !== 0) fail(`${c.name}: exit ${r.status}: ${r.stderr}`);
  if (!fs.lstatSync(link).isSymbolicLink() || fs.readlinkSync(link) !== c.to()) fail(`${c.name}: the link was replaced`);
  if (fs.readFileSync(named, 'utf8') !== plainTrace) fail(`${c.name}: the file it names does not hold the trace`);
}
const left = [...fs.readdirSync(path.join(work, 'links')), ...fs.readdirSync(path.join(work, 'target'))]
  .filter((n) => n.startsWith('.'));
if (left.length > 0) fail(`temporaries left: ${left.join(' ')}`);

// The temporary while the trace is written: the flight comes through a FIFO that is held
// open, so the run waits with its temporary made.
{
  const fifo = path.join(work, 'flight.fifo');
  spawnSync('mkfifo', [fifo]);
  const child = spawn(process.execPath, [web, 'replay', fifo, '--trace', 'links/abs.csv'], { cwd: work });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const rows = fs.readFileSync(flight, 'utf8').split('\n');
  const writer = fs.openSync(fifo, 'w');
  fs.writeSync(writer, rows.slice(0, 40).join('\n') + '\n');
  const partial = `.abs.csv.partial-${child.pid}`;
  let seen = [];
  for (let tries = 0; tries < 100 && !seen.includes(partial); ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    seen = fs.readdirSync(path.join(work, 'target'));
  }
  if (!seen.includes(partial)) fail(`no ${partial} beside the file the link names (${seen.join(' ')})`);
  fs.writeSync(writer, rows.slice(40).join('\n'));
  fs.closeSync(writer);
  if ((await exited) !== 0) fail('the run through a FIFO failed');
  if (fs.readdirSync(path.join(work, 'target')).includes(partial)) fail(`${partial} left behind`);
}

// Outputs onto inputs, the same file by any name: refused, the input as it was.
const copyOf = (file) => {
  const to = path.join(work, 'inputs', path.basename(file));
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(file, to);
  return to;
};
const onto = [
  { name: 'fly onto its scenario', input: () => copyOf(scenario), what: 'scenario',
    args: (i, o) => ['fly', i, '--trace', o] },
  { name: 'fly onto its scenario through a link', input: () => copyOf(scenario), what: 'scenario',
    args: (i, o) => ['fly', i, '--trace', o], output: (i) => { const l = `${i}.link`; fs.symlinkSync(i, l); return l; } },
  { name: 'fly onto its scenario by a hard link', input: () => copyOf(scenario), what: 'scenario',
    args: (i, o) => ['fly', i, '--trace', o], output: (i) => { const l = `${i}.hard`; fs.linkSync(i, l); return l; } },
  { name: 'replay onto its flight', input: () => copyOf(flight), what: 'flight',
    args: (i, o) => ['replay', i, '--trace', o] },
];
for (const c of onto) {
  fs.rmSync(path.join(work, 'inputs'), { recursive: true, force: true });
  const input = c.input();
  const before = fs.readFileSync(input, 'utf8');
  const output = c.output ? c.output(input) : input;
  const r = runWeb(c.args(input, output));
  if (r.status !== 1) fail(`${c.name}: exit ${r.status}`);
  if (!r.stderr.includes(`the output would replace the ${c.what} it is made from`)) fail(`${c.name}: said ${r.stderr}`);
  if (fs.readFileSync(input, 'utf8') !== before) fail(`${c.name}: the input changed`);
}

// A full device: the native message and exit status, no stack of an abort.
for (const args of [['replay', flight, '--trace', '/dev/full'], ['fly', scenario, '--trace', '/dev/full']]) {
  const r = runWeb(args);
  const said = 'panelhost: error: /dev/full: cannot write the trace (No space left on device)\n';
  if (r.status !== 1 || !r.stderr.endsWith(said)) fail(`${args[0]} onto /dev/full: exit ${r.status}: ${r.stderr.slice(0, 300)}`);
}

if (failures > 0) process.exit(1);
console.log('the WebAssembly command wrote as the native one does');
