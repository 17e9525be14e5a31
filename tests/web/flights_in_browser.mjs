// The package's page (the preview as built) opening a recording and flying a
// scenario, in a browser engine (tests/support/browser.mjs): a recording made by the
// recorder in a fly, with its note, gives the report `render --report` gave of it (its
// plots' points, marks and turning-error paragraph), and its player shows the native
// trace's rows where it seeks and moves on when played; opened while a panel folder's
// window is shown, it plays on that window. A scenario, chosen or dropped, gives
// `fly`'s report. A scenario's error reads as fly gives it (FILE:LINE), a recording's
// as replay gives it; a file larger than the page can hold is refused before it is
// read, saying why.
// Usage: node flights_in_browser.mjs PREVIEW_HTML PANELHOST RECORDINGS RENDERED_REPORT
//        SCENARIO FLOWN_REPORT PANEL_FOLDER WORK
// RECORDINGS: the folder of the one recording (its .csv and .txt) that RENDERED_REPORT
// is the render of; FLOWN_REPORT: fly's report of SCENARIO, on the default panel.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { openEngine, Report } from "../support/browser.mjs";

const [previewPage, panelhost, recordings, renderedDir, scenario, flownDir, panelFolder, work] = process.argv.slice(2);
const recording = path.join(recordings, fs.readdirSync(recordings).find((name) => name.endsWith(".csv")));
const report = new Report();
const check = (ok, what) => report.require(ok, what);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

// window.REPORT of a report the host wrote.
const written = (dir) => {
  const text = fs.readFileSync(path.join(dir, "data.js"), "utf8");
  return JSON.parse(text.slice(text.indexOf("=") + 1).trim().replace(/;$/, ""));
};
// What a report's page in the package's page was given, and what it shows.
const inFrame = (page, fn, arg) => page.evaluate(`(${fn})(document.getElementById("report").contentWindow, ${JSON.stringify(arg)})`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const engine = await openEngine();
const open = async () => {
  const page = await engine.newPage({ viewport: { width: 1400, height: 1000 } });
  await page.open(previewPage);
  await page.waitFor(() => window.livePanel?.ready && window.pageFlight);
  return page;
};
const settled = (page) => page.waitFor(() => window.pageFlight.ready || window.pageFlight.refusal, null,
                                       { timeout: 60000, polling: 50 });

await report.step(`a recording opens, plays and seeks as render --report replays it (${engine.title})`, async () => {
  const page = await open();
  const note = path.join(work, path.basename(recording, ".csv") + ".txt");
  fs.copyFileSync(recording.replace(/\.csv$/, ".txt"), note);
  await page.chooseFiles("#recording", recording, note);
  await settled(page);
  check(!(await page.evaluate(() => window.pageFlight.refusal)), "the recording is read");
  check(page.exceptions.length === 0, "without errors " + page.exceptions.join("; "));
  const shownNote = await page.text("#recording-note");
  check(shownNote.includes("latitude: 10001750 units to 90 degrees north"), "its note is shown, with the columns' units");

  const native = written(renderedDir);
  await page.waitFor(() => document.getElementById("report").contentWindow.reportPlayer?.ready, null, { timeout: 30000 });
  const given = await inFrame(page, (w) => w.REPORT);
  for (const key of ["title", "file", "description", "updates", "series", "marks", "turningErrorNote", "panel"]) {
    check(same(given[key], native[key]), `its ${key} is render --report's`);
  }
  check(native.marks.length > 0 && native.series.time.length > 100, "the flight has marks and plots to compare");

  // The player against the native trace: update n is its row n.
  const [header, ...rows] = fs.readFileSync(path.join(renderedDir, "trace.csv"), "utf8").trim().split("\n");
  const column = Object.fromEntries(header.split(",").map((name, i) => [name, i]));
  const total = await inFrame(page, (w) => w.reportPlayer.rows);
  check(total === rows.length, `the player has the trace's ${rows.length} updates (${total})`);
  for (const n of [total, 1, Math.floor(total / 2), 65, total - 1]) {
    const shown = await inFrame(page, (w, n) => w.reportPlayer.seek(n), n);
    const f = rows[n - 1].split(",");
    const bad = ["dmk", "dgmk"].filter((d) => !(Math.abs(shown[d].needle - Number(f[column[d + "_needle"]])) <= 1e-9 &&
                                                 Math.abs(shown[d].card - Number(f[column[d + "_card"]])) <= 1e-9));
    if (shown.lamp !== Number(f[column.lamp_image])) bad.push("lamp");
    check(shown.update === n && bad.length === 0, `seeking to update ${n} shows the trace's row ${n} ${bad.join(" ")}`);
  }
  // Shown in degrees and km/h, not the raw units.
  const numbers = await inFrame(page, (w) => w.reportPlayer.numbers);
  check(Math.abs(numbers.latitude) <= 90 && numbers.speed > 50 && numbers.speed < 2000,
        `latitude ${numbers.latitude}° and speed ${numbers.speed} km/h`);
  await inFrame(page, (w) => { w.reportPlayer.seek(1); w.document.getElementById("play").click(); });
  await page.waitFor(() => document.getElementById("report").contentWindow.reportPlayer.numbers.update > 5, null,
                     { timeout: 20000 });
  report.ok("play moves the player on");
  await page.screenshot(path.join(work, "recording.png"), { fullPage: true });
  await page.close();
});

await report.step("a recording plays on the panel window shown", async () => {
  const page = await open();
  await page.chooseFolder("#folder", "#files", panelFolder);
  await page.waitFor(() => window.livePanel.shown?.key, null, { timeout: 30000 });
  const layout = await page.evaluate(() => window.livePanel.layout);
  await page.chooseFiles("#recording", recording);
  await settled(page);
  check(!(await page.evaluate(() => window.pageFlight.refusal)), "the recording is read");
  await page.waitFor(() => document.getElementById("report").contentWindow.reportPlayer?.ready, null, { timeout: 30000 });
  const shown = await inFrame(page, (w) => ({ panel: w.REPORT.panel, canvas: [w.document.getElementById("panel").width,
                                                                              w.document.getElementById("panel").height] }));
  check(shown.panel.width === layout.width && shown.panel.height === layout.height &&
        same(shown.canvas, [layout.width, layout.height]),
        `the report's panel is the window's ${layout.width} x ${layout.height} (${shown.canvas})`);
  const ours = layout.gauges.filter((g) => g.ours && ["DMK", "DGMK", "DGMK_SoglKey", "VykKorrLamp"].includes(g.name));
  check(same(shown.panel.gauges.map((g) => [g.name, g.x, g.y]), ours.map((g) => [g.name, g.x, g.y])),
        "its dials are named where the window places them");
  await page.close();
});

await report.step("a scenario is flown and reported as fly reports it", async () => {
  const page = await open();
  await page.chooseFiles("#scenario-file", scenario);
  await settled(page);
  check(!(await page.evaluate(() => window.pageFlight.refusal)), "the scenario is flown");
  await page.waitFor(() => document.getElementById("report").contentWindow.reportPlayer?.ready, null, { timeout: 30000 });
  const given = await inFrame(page, (w) => w.REPORT);
  const native = written(flownDir);
  for (const key of ["title", "file", "description", "updates", "updatesPerSecond", "variation", "series", "marks",
                     "turningErrorNote", "panel"]) {
    check(same(given[key], native[key]), `its ${key} is fly's`);
  }
  await page.close();
});

await report.step("a scenario dropped on its box is flown as one chosen", async () => {
  const page = await open();
  await page.evaluate(({ name, text }) => {
    const dropped = new DataTransfer();
    dropped.items.add(new File([text], name));
    document.getElementById("fly-scenario").dispatchEvent(new DragEvent("drop", { dataTransfer: dropped, bubbles: true,
                                                                                  cancelable: true }));
  }, { name: path.basename(scenario), text: fs.readFileSync(scenario, "utf8") });
  await settled(page);
  check(!(await page.evaluate(() => window.pageFlight.refusal)), "the scenario is flown");
  const given = await inFrame(page, (w) => w.REPORT);
  check(same(given.series, written(flownDir).series), "its plots are fly's");
  await page.close();
});

// What the host says of a file in WORK, and what the page says of it chosen there.
async function saidOf(command, name, input) {
  const run = spawnSync(path.resolve(panelhost), [command, name, ...(command === "fly" ? ["--out", "flown"] : [])],
                        { cwd: work, encoding: "utf8" });
  const page = await open();
  await page.chooseFiles(input, path.join(work, name));
  await settled(page);
  const shown = { refusal: await page.evaluate(() => window.pageFlight.refusal), error: await page.text("#error") };
  await page.close();
  return { status: run.status, host: run.stderr.trim().replace(/^panelhost: error: /, ""), ...shown };
}

// Its rows three times over, past the page's first slices of it, and a time on line
// 10001 that is no number.
const [header, ...data] = fs.readFileSync(recording, "utf8").trim().split("\n");
const faultyRows = [header, ...data, ...data, ...data];
faultyRows[10000] = faultyRows[10000].replace(/^([^,]*),[^,]*/, "$1,1.5e");
for (const [what, command, name, text, input, expected] of [
  ["a scenario's error reads as fly gives it (FILE:LINE)", "fly", "misspelt.toml",
   fs.readFileSync(scenario, "utf8").replace(/^\[start\]$/m, "[start]\nheadnig = 3"), "#scenario-file",
   /^misspelt\.toml:\d+: unknown key 'headnig'/],
  ["a recording's fault past its first slices reads as replay gives it (FILE:LINE:COLUMN)", "replay",
   "flight_faulty.csv", faultyRows.join("\n"), "#recording", /^flight_faulty\.csv:10001:2: /],
  // Handed to the reader once past the longest line it takes, not gathered whole.
  ["a file of no line ends is refused as replay refuses it", "replay", "endless.csv",
   "tick,time" + "0".repeat(3 << 20), "#recording", /^endless\.csv:1:1: a line longer than/],
]) {
  await report.step(what, async () => {
    fs.writeFileSync(path.join(work, name), text);
    const said = await saidOf(command, name, input);
    check(said.status !== 0 && expected.test(said.host), `${command} refuses it: ${said.host}`);
    check(said.refusal === said.host && said.error === said.host, `the page says the same (${said.refusal})`);
  });
}

await report.step("a recording larger than the page can hold is refused before it is read", async () => {
  const huge = path.join(work, "flight_huge.csv");
  fs.writeFileSync(huge, "");
  fs.truncateSync(huge, 600 * 1024 * 1024);  // a sparse file: nothing written
  const page = await open();
  const start = Date.now();
  await page.chooseFiles("#recording", huge);
  await settled(page);
  const refusal = await page.evaluate(() => window.pageFlight.refusal);
  check(/^flight_huge\.csv: the recording is larger than 512 MiB: more than the page can hold/.test(refusal ?? ""),
        `refused, saying why: ${refusal}`);
  check(Date.now() - start < 10000, "at once, without reading it");
  await page.close();
});

await engine.close();
report.finish();
