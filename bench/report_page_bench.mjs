// The flight report's page of an hour's flight (`panelhost fly bench/report_hour.toml`)
// in a headless browser (tests/support/browser.mjs): how soon after navigation its
// player is ready, how soon every stretch of the module's state is kept, and what a
// seek to an update anywhere in the hour costs: the module put back to the nearest
// state kept and replayed to it, the panel drawn and the numbers shown. Prints one
// figure line for each.
// Usage: node report_page_bench.mjs PANELHOST SCENARIO [--seeks N]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { openEngine, Report } from "../tests/support/browser.mjs";
import { median, reportSeeks } from "./report_seeks.mjs";

const args = process.argv.slice(2);
const [panelhost, scenario] = [args.shift(), args.shift()];
let seeks = 200;
while (args.length > 0) {
  const a = args.shift();
  if (a === "--seeks") seeks = Number(args.shift());
  else throw new Error(`unknown argument ${a}`);
}
if (!panelhost || !scenario || !(Number.isInteger(seeks) && seeks >= 1 && seeks <= 100000)) {
  console.error("usage: node report_page_bench.mjs PANELHOST SCENARIO [--seeks N (1 to 100000)]");
  process.exit(2);
}
const report = new Report();

const work = fs.mkdtempSync(path.join(os.tmpdir(), "report-page-bench-"));
let engine;
try {
  execFileSync(panelhost, ["fly", scenario, "--out", work], { stdio: ["ignore", "ignore", "inherit"] });
  engine = await openEngine();
  const page = await engine.newPage({ viewport: { width: 1400, height: 900 } });
  await page.open(path.join(work, "index.html"));
  // performance.now() counts from the navigation's start.
  await page.waitFor(() => window.reportPlayer?.ready || window.reportPlayer?.errors.length > 0,
                     null, { timeout: 60000, polling: 1 });
  const readyMs = await page.evaluate(() => performance.now());
  await page.waitFor(() => window.reportPlayer.prepared, null, { timeout: 60000, polling: 1 });
  const preparedMs = await page.evaluate(() => performance.now());
  if (page.exceptions.length > 0) throw new Error(`the report's page: ${page.exceptions.join("\n")}`);

  // Updates spread over the whole hour in a fixed order that goes back and forth.
  const timings = await reportSeeks(page, seeks);
  report.figure("report_page_ready", `player ready ${readyMs.toFixed(0)} ms from navigation, every stretch ` +
    `of the module's state kept ${preparedMs.toFixed(0)} ms (${timings.rows} updates; ${engine.described})`);
  report.figure("report_seek", `${median(timings.ms).toFixed(1)} ms median, ${Math.max(...timings.ms).toFixed(1)} ms ` +
    `the most of ${seeks} seeks to updates anywhere in the hour (the module put back and replayed, the ` +
    `panel drawn, the numbers shown)`);
} finally {
  await engine?.close();
  fs.rmSync(work, { recursive: true, force: true });
}
