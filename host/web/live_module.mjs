// live.wasm opened in a page or under Node: the few WASI calls it makes answered here
// (its messages to the console, the clock, random bytes; it opens no file), and its
// exports wrapped so that text goes in and JSON comes out.
//
//   const live = await openLive(wasmBytes);
//   live.create({scenario, panel, window, play, limits});   // the layout's notes
//   live.update(); live.drawing(); live.numbers(); live.click(gauge, x, y); ...
//   live.windows(name, panelText);                    // a panel file's windows, for the preview
//   live.beginRecording(name); live.readRecording(slice, last); ...  // a recorded flight
//   const h = live.hit(px, py); if (h) live.click(h.gauge, h.x, h.y);   // the mouse
//   const layers = new LayeredDrawing(live, executor, gauges); layers.draw(canvas);  // a frame

const kErrnoSuccess = 0;
const kErrnoBadf = 8;
const kErrnoNosys = 52;

class LiveExit extends Error {
  constructor(code) {
    super(`live.wasm ended with status ${code}`);
    this.code = code;
  }
}

function wasiImports(memory, log) {
  const view = () => new DataView(memory().buffer);
  const bytes = () => new Uint8Array(memory().buffer);
  const pending = { 1: "", 2: "" };
  const decoder = new TextDecoder();
  const sizes = (countPtr, sizePtr) => {
    view().setUint32(countPtr, 0, true);
    view().setUint32(sizePtr, 0, true);
    return kErrnoSuccess;
  };
  return {
    fd_write(fd, iovs, count, written) {
      if (fd !== 1 && fd !== 2) return kErrnoBadf;
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const ptr = view().getUint32(iovs + 8 * i, true);
        const len = view().getUint32(iovs + 8 * i + 4, true);
        pending[fd] += decoder.decode(bytes().subarray(ptr, ptr + len));
        total += len;
      }
      const lines = pending[fd].split("\n");
      pending[fd] = lines.pop();
      for (const line of lines) log(fd, line);
      view().setUint32(written, total, true);
      return kErrnoSuccess;
    },
    clock_time_get(_id, _precision, out) {
      view().setBigUint64(out, BigInt(Math.round(performance.now() * 1e6)), true);
      return kErrnoSuccess;
    },
    random_get(ptr, len) {
      crypto.getRandomValues(bytes().subarray(ptr, ptr + len));
      return kErrnoSuccess;
    },
    proc_exit(code) { throw new LiveExit(code); },
    environ_sizes_get: sizes,
    environ_get: () => kErrnoSuccess,
    args_sizes_get: sizes,
    args_get: () => kErrnoSuccess,
    fd_close: () => kErrnoBadf,
    fd_seek: () => kErrnoBadf,
    fd_read: () => kErrnoBadf,
    fd_fdstat_get: () => kErrnoBadf,
    fd_fdstat_set_flags: () => kErrnoBadf,
    fd_filestat_get: () => kErrnoBadf,
    fd_prestat_get: () => kErrnoBadf,
    fd_prestat_dir_name: () => kErrnoBadf,
    path_open: () => kErrnoNosys,
    path_filestat_get: () => kErrnoNosys,
  };
}

export async function openLive(wasmBytes, log = (fd, line) => (fd === 2 ? console.error : console.log)(line)) {
  let instance;
  const memory = () => instance.exports.memory;
  const wasi = wasiImports(memory, log);
  // Its bytes, or the module compiled once for several instances.
  const module = wasmBytes instanceof WebAssembly.Module ? wasmBytes : await WebAssembly.compile(wasmBytes);
  // What the module imports beyond these is answered "not supported".
  const imports = { wasi_snapshot_preview1: {} };
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== "function") continue;
    imports[from] ??= {};
    imports[from][name] = wasi[name] ?? (() => kErrnoNosys);
  }
  instance = await WebAssembly.instantiate(module, imports);
  const x = instance.exports;
  x._initialize();

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const result = () => decoder.decode(new Uint8Array(memory().buffer, x.live_result(), x.live_result_bytes()));
  const check = (status) => {
    if (status !== 0) throw new Error(result());
  };
  const bounded = (set) => {
    if (Number.isNaN(set)) throw new Error(result());
    return set;
  };
  const json = (length) => {
    if (length < 0) throw new Error(result());
    return JSON.parse(result());
  };

  // Texts (encoded) and bytes one after the other into the input; their lengths.
  const put = (parts) => {
    const encoded = parts.map((p) => (typeof p === "string" ? encoder.encode(p) : p));
    let at = x.live_input(encoded.reduce((n, p) => n + p.length, 0));
    for (const p of encoded) {
      new Uint8Array(memory().buffer, at, p.length).set(p);
      at += p.length;
    }
    return encoded.map((p) => p.length);
  };

  return {
    // background: {name, bytes} of the window's background bitmap file, when carried.
    // limits: {updates, presses} a scenario is flown within, as the command that wrote
    // the page flew it; without them, the host's defaults.
    create({ scenario, panel = "", window = "", background = null, play = false, limits = null }) {
      if (limits) check(x.live_limits(limits.updates, limits.presses));
      const lengths = put([scenario, panel, window, background?.name ?? "", background?.bytes ?? new Uint8Array()]);
      check(x.live_create(...lengths, play ? 1 : 0));
      return result().split("\n").filter((line) => line !== "");
    },
    // A file given to the page. kind "panel file", "background bitmap" or "scenario":
    // throws the host's message when a file of that size is beyond its limit.
    checkFileSize(kind, name, bytes) {
      put([name]);
      check(x.live_file_fits(["panel file", "background bitmap", "scenario"].indexOf(kind), bytes));
    },
    // The panel file's windows and what it passed over: {notes, drawn, windows}.
    windows: (name, text) => json(x.live_windows(...put([name, text]))),
    flyLevelFlight: () => check(x.live_fly_level_flight()),
    update: () => check(x.live_update()),
    playing: () => x.live_playing() === 1,
    takeOver: () => check(x.live_take_over()),
    // True when an area of the gauge's mouse table took the press.
    click(gauge, gx, gy) {
      const taken = x.live_click(gauge, gx, gy);
      if (taken < 0) throw new Error(result());
      return taken === 1;
    },
    // The element callbacks called with no update, as a frame between updates calls them.
    callElements: () => check(x.live_call_elements()),
    // Where a press at (px, py) of the window's picture goes: {gauge, x, y (in the
    // gauge's own pixels), cursor, repeats}, or null where no area takes it.
    hit: (px, py) => json(x.live_hit(px, py)),
    // The bank and acceleration as set, within the engine's bounds.
    setBank: (deg) => bounded(x.live_set_bank(deg)),
    setAcceleration: (kmhPerSec) => bounded(x.live_set_acceleration(kmhPerSec)),
    setHeading: (deg) => check(x.live_set_heading(deg)),
    setLatitude: (deg) => check(x.live_set_latitude(deg)),
    setVariation: (deg) => check(x.live_set_variation(deg)),
    setNight: (night) => check(x.live_set_night(night ? 1 : 0)),
    drawing: () => json(x.live_drawing()),
    // The drawing in layers: what each frame draws, and what does not change, drawn once
    // under it (layer 0) and over it (1), in parts of `count` of the window's gauges
    // from `first`.
    drawingMoving: () => json(x.live_drawing_moving()),
    drawingStill: (layer, first, count) => json(x.live_drawing_still(layer, first, count)),
    bitmaps: () => json(x.live_bitmaps()),
    layout: () => json(x.live_layout()),
    numbers: () => json(x.live_numbers()),
    // Seeking through the scenario played (a flight report's player): its updates, the
    // panel after update n (1 to all), the update at a time of the flight, and the
    // module's states kept a stretch further (true once all are).
    rows: () => x.live_rows(),
    seek: (update) => check(x.live_seek(update)),
    updateAt: (timeSec) => x.live_update_at(timeSec),
    prepare(rows) {
      const done = x.live_prepare(rows);
      if (done < 0) throw new Error(result());
      return done === 1;
    },
    // The name the next scenario goes by in its messages (FILE:LINE): its file's.
    sourceName: (name) => { put([name]); check(x.live_source_name()); },
    // A recorded flight played on the panel made (create, not played): refused up front
    // when its file's size is beyond what the page holds (the host's message), then read
    // in slices of whole lines (the last may end without one), each giving the rows
    // read so far; once the last is read, what replay warns of it.
    recordingFits(name, bytes) {
      put([name]);
      check(x.live_recording_fits(bytes));
    },
    beginRecording(name) {
      put([name]);
      check(x.live_recording_begin());
    },
    readRecording(bytes, last) {
      put([bytes]);
      const rows = x.live_recording_read(last ? 1 : 0);
      if (rows < 0) throw new Error(result());
      return { rows, warnings: result().split("\n").filter((line) => line !== "") };
    },
    // The module's linear memory, in bytes.
    memoryBytes: () => memory().buffer.byteLength,
    // The report of the flight played (the flight report's data), asked for before the
    // first update and given once every row is prepared.
    startReport: (rows) => check(x.live_report_start(rows)),
    reportSoFar: () => json(x.live_report_so_far()),
    report: () => json(x.live_report()),
  };
}

// A window drawn in layers, its drawing a frame the smaller: what does not change
// while it is shown in one light (its background, other makers' outlines) drawn once
// into two canvases of its own, under and over the rest, in parts of so many gauges;
// each frame only the rest, between them. `gauges`: how many the window places.
export class LayeredDrawing {
  static kGaugesPerPart = 500;
  // Parts are drawn for this long at once, at least one: a window of few gauges is
  // whole at its first frame.
  static kMsAtOnce = 40;

  constructor(live, executor, gauges) {
    Object.assign(this, { live, executor, gauges });
    this.restart();
  }

  // Drawn again from its first part, after the light changed.
  restart() {
    this.still = [null, null];
    this.partsDrawn = 0;
    this.drawParts();
  }

  // As many parts as kMsAtOnce allows; true when one was drawn.
  drawParts() {
    const start = performance.now();
    if (this.complete) return false;
    do this.drawPart(); while (!this.complete && performance.now() - start < LayeredDrawing.kMsAtOnce);
    return true;
  }

  get partsPerLayer() { return Math.max(1, Math.ceil(this.gauges / LayeredDrawing.kGaugesPerPart)); }
  get parts() { return 2 * this.partsPerLayer; }
  get complete() { return this.partsDrawn >= this.parts; }

  // The layers drawn once a part further: under, then over.
  drawPart() {
    if (this.complete) return;
    const per = this.partsPerLayer;
    const layer = this.partsDrawn < per ? 0 : 1;
    const first = (this.partsDrawn - layer * per) * LayeredDrawing.kGaugesPerPart;
    const part = this.live.drawingStill(layer, first, LayeredDrawing.kGaugesPerPart);
    if (!this.still[layer]) {
      const canvas = typeof document === "undefined" ? new OffscreenCanvas(1, 1) : document.createElement("canvas");
      this.still[layer] = this.executor.draw(part, canvas);  // which takes the drawing's size
    } else {
      this.executor.drawMore(part, this.still[layer]);
    }
    this.partsDrawn += 1;
  }

  // A frame: what changes, between the layers drawn once as far as they are drawn.
  draw(canvas) {
    return this.executor.draw(this.live.drawingMoving(), canvas, this.still[0], this.still[1], { keep: true });
  }
}
