// The live panel's page (`panelhost live`, flown by hand from the demo's start) in a
// headless browser (tests/support/browser.mjs): how soon after navigation it is ready,
// what a frame of its canvas costs, and whether it keeps up with its 18 updates a
// second at ×1 and at ×60. Prints one figure line for each.
// Usage: node live_page_bench.mjs PANELHOST [--seconds S] [--loads N]
//
// Ready: from the navigation's start (performance.now() is counted from it) to the page
// setting livePanel.ready, its first frame drawn; and to the end of the first rendering
// step after it, when that frame is on the canvas shown. Each load in a page of its
// own, so that nothing of the one before is kept. The least and the median of the loads.
//
// A frame: what the page does to show its state, the module's drawing of what changes
// read as JSON (live.drawingMoving()) and carried out by the page's Canvas executor on
// the page's canvas between the layers drawn once (livePanel.layers), one pixel read
// back so that the engine rasterises what was drawn. The page's timer is coarse
// (without cross-origin isolation 100 µs in Chromium, 1 ms in Firefox and WebKit), so
// frames are timed in batches of at least 40 of its steps, the state one update
// further before each frame; the least and the median batch, per frame.
//
// Keeping up: the page counts the updates it does and those due by the real time gone;
// at each rate both are read S seconds apart (30 by default), the aircraft in a turn.
//
// The main thread at ×1: the share of one core's time the page's main thread spends in
// tasks (the engine's own count: Chromium's TaskDuration) over S seconds of the page
// flying on its own, the aircraft in the turn; the page left open in a tab costs that.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { openEngine, Report } from "../tests/support/browser.mjs";
import { median } from "./report_seeks.mjs";

const kBatches = 40;
const kTimerStepsPerBatch = 40;
const kWarmFrames = 40;
const kTimedUpdates = 2000;
const kBankKeyPresses = 5;  // 25° of bank to the right

const args = process.argv.slice(2);
const panelhost = args.shift();
const options = { seconds: 30, loads: 5 };
while (args.length > 0) {
  const a = args.shift();
  if (a === "--seconds") options.seconds = Number(args.shift());
  else if (a === "--loads") options.loads = Number(args.shift());
  else throw new Error(`unknown argument ${a}`);
}
if (!panelhost || !(options.seconds > 0 && options.seconds <= 600) ||
    !(Number.isInteger(options.loads) && options.loads >= 1 && options.loads <= 100)) {
  console.error("usage: node live_page_bench.mjs PANELHOST [--seconds S (0 to 600)] [--loads N (1 to 100)]");
  process.exit(2);
}
const report = new Report();

const least = (v) => Math.min(...v);

// Before the page's scripts run: the moment livePanel.ready is set, and the end of the
// rendering step after it.
function watchReady() {
  Object.defineProperty(window, "livePanel", {
    configurable: true,
    get: () => undefined,
    set(state) {
      let ready = state.ready;
      Object.defineProperty(state, "ready", {
        enumerable: true,
        get: () => ready,
        set(value) {
          ready = value;
          if (value && window.benchReadyMs === undefined) {
            window.benchReadyMs = performance.now();
            requestAnimationFrame(() => setTimeout(() => { window.benchShownMs = performance.now(); }));
          }
        },
      });
      Object.defineProperty(window, "livePanel", { configurable: true, writable: true, value: state });
    },
  });
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "live-page-bench-"));
let engine;
try {
  execFileSync(panelhost, ["live", "--out", work], { stdio: ["ignore", "ignore", "inherit"] });
  const pageFile = path.join(work, "index.html");
  const pageMB = fs.statSync(pageFile).size / 1e6;
  engine = await openEngine({ exactPictures: true });

  const open = async () => {
    const page = await engine.newPage({ viewport: { width: 1400, height: 760 }, beforeScripts: watchReady });
    await page.open(pageFile);
    await page.waitFor(() => window.benchShownMs !== undefined || window.livePanel?.errors.length > 0,
                       null, { timeout: 20000 });
    if (page.errors.length > 0) throw new Error(`the live page: ${page.errors.join("\n")}`);
    return page;
  };

  const readyMs = [], shownMs = [];
  for (let i = 0; i < options.loads; ++i) {
    const page = await open();
    const t = await page.evaluate(() => ({ ready: window.benchReadyMs, shown: window.benchShownMs }));
    readyMs.push(t.ready);
    shownMs.push(t.shown);
    await page.close();
  }
  report.figure("live_ready", `${least(readyMs).toFixed(0)} ms least, ${median(readyMs).toFixed(0)} ms ` +
    `median of ${options.loads} loads from navigation to livePanel.ready (its first frame drawn); ` +
    `on the canvas shown ${least(shownMs).toFixed(0)} ms, ${median(shownMs).toFixed(0)} ms ` +
    `(${engine.described}, software canvas; the page ${pageMB.toFixed(1)} MB)`);

  const page = await open();
  await page.keyboard.press("0");  // paused: the page's own frames draw nothing meanwhile
  for (let i = 0; i < kBankKeyPresses; ++i) await page.keyboard.press("ArrowRight");
  const frames = await page.evaluate(async ({ batches, timerStepsPerBatch, warm, updates }) => {
    const { live, layers } = window.livePanel;
    const canvas = document.getElementById("panel");
    const frame = () => {
      layers.draw(canvas);
      canvas.getContext("2d").getImageData(0, 0, 1, 1);
    };
    for (let i = 0; i < warm; ++i) {  // prepares the bitmaps, warms the code
      live.update();
      frame();
    }
    // The timer's step: the least change seen of it.
    let timerMs = Infinity;
    for (let seen = 0, last = performance.now(); seen < 20;) {
      const now = performance.now();
      if (now > last) {
        timerMs = Math.min(timerMs, now - last);
        last = now;
        ++seen;
      }
    }
    const batchMs = timerStepsPerBatch * timerMs;
    // Per run of fn, over a batch of runs lasting batchMs at least.
    const timed = (fn) => {
      const start = performance.now();
      let runs = 0, elapsed = 0;
      for (; elapsed < batchMs; elapsed = performance.now() - start, ++runs) fn();
      return elapsed / runs;
    };
    // Each frame one update further: the page keeps from one frame to the next what did
    // not change, so frames of one state would cost less than the page's own.
    const perFrameMs = [];
    for (let b = 0; b < batches; ++b) {
      perFrameMs.push(timed(() => {
        live.update();
        frame();
      }));
    }
    const drawingMs = [];
    for (let b = 0; b < batches; ++b) drawingMs.push(timed(() => live.drawingMoving()));
    const start = performance.now();
    for (let i = 0; i < updates; ++i) live.update();
    const updateMs = (performance.now() - start) / updates;
    return { perFrameMs, drawingMs, updateMs, timerMs };
  }, { batches: kBatches, timerStepsPerBatch: kTimerStepsPerBatch, warm: kWarmFrames, updates: kTimedUpdates });
  report.figure("live_canvas_frame", `${(least(frames.perFrameMs) * 1000).toFixed(0)} us least, ` +
    `${(median(frames.perFrameMs) * 1000).toFixed(0)} us median of ${kBatches} batches of frames of ` +
    `${(kTimerStepsPerBatch * frames.timerMs).toFixed(0)} ms or more (the page's timer in steps of ` +
    `${(frames.timerMs * 1000).toFixed(0)} us) (live.drawingMoving() and the Canvas executor's draw between the layers ` +
    `drawn once, a pixel read back), of it live.drawingMoving() ${(least(frames.drawingMs) * 1000).toFixed(0)} us least; an update of the module in the page ${(frames.updateMs * 1000).toFixed(1)} us`);

  for (const [key, rate] of [["1", 1], ["4", 60]]) {
    await page.keyboard.press(key);
    await page.wait(500);  // the rate's first frames
    const counts = () => page.evaluate(() => ({
      rate: livePanel.rate, done: livePanel.updatesDone, due: livePanel.updatesDue,
      dropped: livePanel.updatesDropped, ms: performance.now(),
    }));
    const before = await counts();
    await page.wait(options.seconds * 1000);
    const after = await counts();
    if (before.rate !== rate || after.rate !== rate) throw new Error(`the page's rate is not ×${rate}`);
    const done = after.done - before.done;
    const due = after.due - before.due;
    const seconds = (after.ms - before.ms) / 1000;
    report.figure(`live_updates_x${rate}`, `${done} done of ${due.toFixed(0)} due over ` +
      `${seconds.toFixed(1)} s at ×${rate} (${(18 * rate * seconds).toFixed(0)} at 18 a second; ` +
      `${after.dropped - before.dropped} let go behind)`);
    if (rate !== 1) continue;
    const busyBefore = await page.mainThreadTime();
    if (busyBefore === null) {
      report.note(`${engine.title} keeps no count of its main thread's time: no live_main_thread_x1`);
      continue;
    }
    await page.wait(options.seconds * 1000);
    const busyAfter = await page.mainThreadTime();
    const share = (busyAfter.taskSec - busyBefore.taskSec) / (busyAfter.atSec - busyBefore.atSec);
    report.figure("live_main_thread_x1", `${(share * 100).toFixed(1)} % of one core's time in the main ` +
      `thread's tasks over ${(busyAfter.atSec - busyBefore.atSec).toFixed(1)} s at ×1 (goal at most 5 %; ` +
      `${engine.described}, its TaskDuration)`);
  }
  if (page.errors.length > 0) throw new Error(`the live page: ${page.errors.join("\n")}`);
  await page.close();
} finally {
  await engine?.close();
  fs.rmSync(work, { recursive: true, force: true });
}
