// A day's recording opened in the package's page (the preview as built) in a browser
// engine (tests/support/browser.mjs): the recording written here in the recorder's
// format, 18 rows a second for 24 hours (1 555 200 rows) of a flight that turns and
// climbs north, then chosen on the page. Figures: how soon after it is chosen the
// first plot shows, how soon every row's state is ready for seeking (and the longest
// the page is held by a slice of it meanwhile), what a seek to
// an update anywhere costs, and the page's memory then (the engine's JS heap, where
// it tells it, and the module's linear memory).
// Usage: node page_recording_bench.mjs PREVIEW_HTML [--hours H] [--seeks N]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { openEngine, Report } from "../tests/support/browser.mjs";
import { median, reportSeeks } from "./report_seeks.mjs";

const args = process.argv.slice(2);
const previewPage = args.shift();
let hours = 24, seeks = 200;
while (args.length > 0) {
  const a = args.shift();
  if (a === "--hours") hours = Number(args.shift());
  else if (a === "--seeks") seeks = Number(args.shift());
  else throw new Error(`unknown argument ${a}`);
}
if (!previewPage || !(hours > 0 && hours <= 24) || !(Number.isInteger(seeks) && seeks >= 1 && seeks <= 100000)) {
  console.error("usage: node page_recording_bench.mjs PREVIEW_HTML [--hours H (up to 24)] [--seeks N (1 to 100000)]");
  process.exit(2);
}
const report = new Report();

// A number as the recorder writes it, as printf's "%.17g" does (no trailing zeros).
const g17 = (v) => (Number.isInteger(v) ? String(v) : v.toPrecision(17).replace(/(\.\d*?)0+$/, "$1").replace(/\.$/, ""));

// The recorder's columns and numbers as it writes them: two minutes straight, two
// minutes turning at 3°/s banked 25°, and so on, a little north every row; the first
// row attaches the window.
function writeRecording(file, rows) {
  const out = fs.openSync(file, "w");
  fs.writeSync(out, "tick,time,turn_rate,bank,speed_lon,speed_lat,heading,latitude,mag_heading,events\n");
  let heading = 30, latitudeDeg = 55, lines = [];
  for (let n = 0; n < rows; ++n) {
    const t = n / 18;
    const turning = Math.floor(t / 120) % 2 === 1;
    heading = (heading + (turning ? 3 / 18 : 0)) % 360;
    latitudeDeg += 0.00002;
    lines.push([5000 + n, t, turning ? 384 : 0, turning ? -25 : 0, 439.07793633369926 + (n % 90) / 9, 0, heading,
                latitudeDeg * 10001750 / 90, (heading + 348) % 360].map(g17).join(",") + (n === 0 ? ",attach" : ","));
    if (lines.length === 10000) {
      fs.writeSync(out, lines.join("\n") + "\n");
      lines = [];
    }
  }
  if (lines.length > 0) fs.writeSync(out, lines.join("\n") + "\n");
  fs.closeSync(out);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "page-recording-bench-"));
let engine;
try {
  const rows = Math.round(hours * 3600 * 18);
  const recording = path.join(work, "flight_2027-01-01_00-00-00.csv");
  writeRecording(recording, rows);
  const bytes = fs.statSync(recording).size;
  engine = await openEngine();
  const page = await engine.newPage({ viewport: { width: 1400, height: 900 } });
  await page.open(previewPage);
  await page.waitFor(() => window.livePanel?.ready && window.pageFlight);
  await page.chooseFiles("#recording", recording);
  await page.waitFor(() => window.pageFlight.firstPlotMs || window.pageFlight.refusal, null,
                     { timeout: 120000, polling: 1 });
  await page.waitFor(() => window.pageFlight.ready || window.pageFlight.refusal, null,
                     { timeout: 300000, polling: 10 });
  const opened = await page.evaluate(() => ({ ...window.pageFlight, page: null }));
  if (opened.refusal) throw new Error(`the page refused the recording: ${opened.refusal}`);
  if (page.exceptions.length > 0) throw new Error(`the page: ${page.exceptions.join("\n")}`);
  await page.waitFor(() => document.getElementById("report").contentWindow.reportPlayer?.ready, null, { timeout: 60000 });

  // Seeks anywhere in the day.
  const timings = await reportSeeks(page, seeks, { inFrame: true });
  const memory = await page.evaluate(() => ({
    heap: performance.memory?.usedJSHeapSize ?? null,
    module: window.pageReport.live.memoryBytes(),
  }));
  if (timings.rows !== rows) throw new Error(`the player has ${timings.rows} updates, not ${rows}`);
  const mb = (b) => (b / 1e6).toFixed(0);
  const on = `${rows} rows, ${mb(bytes)} MB; headless ${engine.title} ${engine.version}`;
  report.figure("page_recording_first_plot", `${opened.firstPlotMs.toFixed(0)} ms from the recording chosen (${on})`);
  report.figure("page_recording_ready", `every row's state ready for seeking ${opened.readyMs.toFixed(0)} ms from ` +
    `the recording chosen; the page held at most ${opened.longestSliceMs.toFixed(0)} ms at a time while reading`);
  report.figure("page_recording_seek", `${median(timings.ms).toFixed(1)} ms median, ` +
    `${Math.max(...timings.ms).toFixed(1)} ms the most of ${seeks} seeks to updates anywhere in the recording`);
  report.figure("page_recording_memory", `${memory.heap === null ? "(JS heap not told)" : mb(memory.heap) + " MB JS heap"} ` +
    `+ ${mb(memory.module)} MB the module's memory` +
    (memory.heap === null ? "" : ` = ${mb(memory.heap + memory.module)} MB`));
} finally {
  await engine?.close();
  fs.rmSync(work, { recursive: true, force: true });
}
