// Node's WASI for the web build's programs, the same on Node 18 and 20: quiet about
// being experimental (the programs' messages are their own), and on a Node that
// offers it only behind a flag, the calling script run again with the flag.
import { spawnSync } from 'node:child_process';

const kFlag = '--experimental-wasi-unstable-preview1';

const emitWarning = process.emitWarning;
process.emitWarning = (warning, ...rest) => {
  const type = typeof rest[0] === 'string' ? rest[0] : rest[0]?.type;
  if (type === 'ExperimentalWarning' && String(warning).includes('WASI')) return;
  emitWarning.call(process, warning, ...rest);
};

// The WASI class; `script` is the calling script's path, run again when the flag is
// needed (this process then ends with that run's status).
export async function loadWasi(script) {
  try {
    return (await import('node:wasi')).WASI;
  } catch (error) {
    if (process.execArgv.includes(kFlag)) throw error;
    // The run again names its temporaries by this process's id, the one its caller knows.
    const again = spawnSync(process.execPath, [...process.execArgv, kFlag, script, ...process.argv.slice(2)],
                            { stdio: 'inherit', env: { ...process.env, PANELHOST_CALLER_PID: String(process.pid) } });
    if (again.signal) process.kill(process.pid, again.signal);
    process.exit(again.status ?? 1);
  }
}

// What a WASI instance hands the program: Node 20 has getImportObject, Node 18 only
// the preview 1 functions themselves.
export function wasiImports(wasi) {
  return wasi.getImportObject ? wasi.getImportObject() : { wasi_snapshot_preview1: wasi.wasiImport };
}
