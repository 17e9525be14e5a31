// Opens a flight report in a headless browser (tests/support/browser.mjs) (a flown
// scenario's or a replayed recording's): its header names what it is of, every plot
// drew its data, heading and error lines break where they wrap, nothing is cut off at
// 1400 pixels, the dials are named on the panel, and a screenshot is saved. A flown
// scenario's player replays the flight through live.wasm: seeks to updates show the
// native trace's rows beside the report, play moves on, a click on a plot goes to its
// time, zooming one plot zooms all, and the marks and the time cursor are drawn. A
// recording's frame player changes the frame.
// Usage: node report_in_browser.mjs REPORT_DIR SCREENSHOT.png [--values-beyond-range]
// The last for a flight with values no simulator serves (no time, an infinite
// heading): the wrap checks, which take every break in a line for a wrap, are left
// out; all else holds.
import fs from "node:fs";
import path from "node:path";
import { openEngine, Report } from "../support/browser.mjs";

const [reportDir, screenshot, mode] = process.argv.slice(2);
const beyondRange = mode === "--values-beyond-range";

const report = new Report();
// Each check the next ones stand on: the first that fails ends the run.
const check = (ok, what) => report.require(ok, what);

const engine = await openEngine();
await report.step(`the report in ${reportDir} holds in ${engine.title}`, async () => {
  const page = await engine.newPage({ viewport: { width: 1400, height: 1300 } });
  // A report of frames tries live.js and goes on without it: a failed load is no error.
  const errors = page.exceptions;
  await page.open(path.resolve(reportDir, "index.html"));
  await page.waitFor(() => window.reportPlots && window.reportPlots.length === 5);
  check(errors.length === 0, "the page runs without errors " + errors.join("; "));

  // The header: a scenario's pace and variation, a recorded flight's file alone.
  const header = await page.evaluate(() => ({
    title: document.getElementById("title").textContent,
    facts: document.getElementById("scenario").textContent,
    report: window.REPORT,
  }));
  const r = header.report;
  check(header.title === r.title && r.title.length > 0, `the page is titled "${header.title}"`);
  check(header.facts.startsWith(r.file + " · " + r.updates + " updates") && r.updates > 0,
        `the header names the file and its updates (${header.facts})`);
  const scenarioFacts = /updates a second|variation/.test(header.facts);
  if (r.variation !== null) {
    const told = r.variation === 0 ? "variation 0°"
      : `variation ${Math.abs(r.variation)}° ${r.variation < 0 ? "W" : "E"}`;
    check(header.facts.includes(told), `the variation is named as a chart names it (${told})`);
  }
  check(scenarioFacts === (r.updatesPerSecond !== null),
        r.updatesPerSecond !== null ? "a scenario's pace and variation are told"
                                    : "a recorded flight is told no pace or variation");

  // Each plot has its points, and its canvas has more than the background on it.
  const plots = await page.evaluate(() => window.reportPlots.map((u) => {
    const points = u.data.slice(1).map((s) => s.filter((v) => v !== null && Number.isFinite(v)).length);
    const c = u.ctx.canvas;
    const pixels = u.ctx.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 97) colours.add(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    return { id: u.root.parentElement.id, points, colours: colours.size };
  }));
  for (const p of plots) {
    check(p.points.every((n) => n > 10), `plot ${p.id} has data in every series (${p.points})`);
    check(p.colours > 3, `plot ${p.id} drew lines (${p.colours} colours sampled)`);
  }

  // Heading and error lines: no step of more than half a turn between points the line
  // joins, a break at every wrap, and nothing drawn in the wrap's pixel column far
  // from both ends of the scale.
  const wraps = await page.evaluate(() => window.reportPlots
    .filter((u) => ["headings", "errors"].includes(u.root.parentElement.id))
    .map((u) => {
      const id = u.root.parentElement.id;
      const [lo, hi] = id === "headings" ? [90, 270] : [40, 150];  // away from both ends
      const ctx = u.ctx;
      let joinedJumps = 0, breaks = 0, crossings = 0;
      u.data.slice(1).forEach((ys, k) => {
        const series = u.series[k + 1];
        for (let i = 1; i < ys.length; i++) {
          if (ys[i] !== null && ys[i - 1] !== null && Math.abs(ys[i] - ys[i - 1]) > 180) joinedJumps++;
          if (ys[i] !== null || ys[i - 1] === null || !series.show) continue;
          breaks++;
          const x = Math.round(u.valToPos(u.data[0][i], "x", true));
          const top = Math.round(u.valToPos(hi, "y", true)), bottom = Math.round(u.valToPos(lo, "y", true));
          const column = ctx.getImageData(x, top, 1, bottom - top).data;
          // The canvas is transparent but for what is drawn; grid lines are faint.
          for (let p = 0; p < column.length; p += 4) {
            if (column[p + 3] > 128) { crossings++; break; }
          }
        }
      });
      return { id, joinedJumps, breaks, crossings };
    }));
  for (const w of beyondRange ? [] : wraps) {
    check(w.joinedJumps === 0, `plot ${w.id} joins no points across a wrap`);
    check(w.breaks > 0, `plot ${w.id} breaks its lines at ${w.breaks} wraps`);
    check(w.crossings === 0, `plot ${w.id} draws no line across the plot at a wrap (${w.crossings})`);
  }

  // Nothing reaches beyond the window's right edge: the right-hand axes' labels show.
  const overflow = await page.evaluate(() => {
    const right = document.documentElement.clientWidth;
    return window.reportPlots.map((u) => u.root.getBoundingClientRect().right - right)
      .concat([document.documentElement.scrollWidth - right]);
  });
  check(overflow.every((d) => d <= 0), `the plots fit in 1400 pixels (${overflow})`);

  const names = await page.$$eval(".gauge-name", (tags) => tags.map((t) => t.textContent));
  const twice = await page.evaluate(() => window.REPORT.panel.gauges.filter((g) => g.name === "DMK").length);
  if (twice === 2) {
    // A dial placed twice: each instance named, and the one state they show said.
    check(names.includes("DMK 1 of 2") && names.includes("DMK 2 of 2") && names.includes("DGMK"),
          `the panel names each instance of its dial (${names})`);
    const dials = await page.text("#dials");
    check(dials.includes("placed 2 times (one state for every instance: the plots and marks follow the first)"),
          `the dials' line says what the plots follow (${dials})`);
  } else {
    check(names.includes("DMK") && names.includes("DGMK"), `the panel names its dials (${names})`);
  }

  await page.waitFor(() => window.reportPlayer && window.reportPlayer.ready, null, { timeout: 60000 });
  check(errors.length === 0, "the player starts without errors " + errors.join("; "));
  const live = await page.evaluate(() => window.REPORT.live !== null);
  if (live) {
    // The page's module against the native host's trace of the same flight, row n
    // being the panel after update n.
    const [header, ...rows] = fs.readFileSync(path.resolve(reportDir, "trace.csv"), "utf8").trim().split("\n");
    const column = Object.fromEntries(header.split(",").map((name, i) => [name, i]));
    const total = await page.evaluate(() => window.reportPlayer.rows);
    check(total === rows.length, `the player has the trace's ${rows.length} updates (${total})`);
    const targets = [1, 2, 65, Math.floor(total / 3), total, Math.floor(total / 2), 64, total - 1, 700];
    for (const n of targets) {
      const shown = await page.evaluate((n) => window.reportPlayer.seek(n), n);
      const f = rows[n - 1].split(",");
      const unquoted = (text) => text.replace(/^"|"$/g, "");
      const bad = [];
      for (const dial of ["dmk", "dgmk"]) {
        const d = shown[dial];
        if (!(Math.abs(d.needle - Number(f[column[dial + "_needle"]])) <= 1e-9)) bad.push(dial + " needle " + d.needle);
        if (!(Math.abs(d.card - Number(f[column[dial + "_card"]])) <= 1e-9)) bad.push(dial + " card " + d.card);
        if (d.readout !== unquoted(f[column[dial + "_readout"]])) bad.push(dial + " readout " + d.readout);
        if (d.readoutVisible !== (f[column[dial + "_readout_visible"]] === "1")) bad.push(dial + " readout shown");
      }
      if (shown.lamp !== Number(f[column.lamp_image])) bad.push("lamp " + shown.lamp);
      check(shown.update === n && bad.length === 0, `update ${n} shows the trace's row ${n} ${bad.join(", ")}`);
    }
    const drawn = await page.evaluate(() => {
      const c = document.getElementById("panel");
      const pixels = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let lit = 0;
      for (let i = 0; i < pixels.length; i += 4 * 13) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 200) lit++;
      return { width: c.width, height: c.height, lit, panel: window.REPORT.panel };
    });
    check(drawn.width === drawn.panel.width && drawn.height === drawn.panel.height && drawn.lit > 1000,
          `the panel is drawn on the canvas at its size (${drawn.width}x${drawn.height}, ${drawn.lit} lit)`);

    await page.evaluate(() => window.reportPlayer.seek(1));
    await page.select("#rate", "16");
    await page.click("#play");
    // Until it has played on (a loaded machine's engine may start late), bounded: the
    // check below says how far it got.
    await page.waitFor(() => window.reportPlayer.numbers.update > 40, undefined, { timeout: 10000, polling: 100 })
      .catch(() => {});
    await page.click("#play");
    const played = await page.evaluate(() => window.reportPlayer.numbers.update);
    check(played > 40, `playing at ×16 moved on to update ${played}`);

    // A click in the middle of a plot goes to that time; the cursor follows.
    const clicked = await page.evaluate(() => {
      const u = window.reportPlots[0];
      const box = u.over.getBoundingClientRect();
      // At a whole pixel: not every engine's driver clicks between pixels.
      const x = Math.round(box.left + box.width / 2);
      return { x, y: Math.round(box.top + box.height / 2), t: u.posToVal(x - box.left, "x") };
    });
    await page.mouse.click(clicked.x, clicked.y);
    const after = await page.evaluate(() => window.reportPlayer.numbers);
    check(Math.abs(after.time - clicked.t) < 0.2, `a click on a plot at ${clicked.t.toFixed(2)} s goes there (${after.time.toFixed(2)} s)`);

    // Zooming the first plot zooms every plot, and the page says so.
    const box = await page.evaluate(() => {
      const b = window.reportPlots[0].over.getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    await page.mouse.move(box.left + box.width * 0.2, box.top + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.left + box.width * 0.4, box.top + box.height / 2, { steps: 5 });
    await page.mouse.up();
    const zoom = await page.evaluate(() => ({
      scales: window.reportPlots.map((u) => [u.scales.x.min, u.scales.x.max]),
      said: document.getElementById("zoom").textContent,
      whole: [window.REPORT.series.time[0], window.REPORT.series.time.at(-1)],
    }));
    const [lo, hi] = zoom.scales[0];
    check(hi - lo < (zoom.whole[1] - zoom.whole[0]) / 2 &&
          zoom.scales.every(([a, b]) => a === lo && b === hi) && /zoomed/.test(zoom.said),
          `a drag zooms every plot to ${lo.toFixed(1)}–${hi.toFixed(1)} s and the page says so`);
    await page.mouse.dblclick(box.left + box.width / 2, box.top + box.height / 2);

    // The time cursor in a colour of its own; the marks listed.
    const colours = await page.evaluate(() => ({
      cursor: window.reportCursorColour,
      series: window.reportSeriesColours,
      marks: document.querySelectorAll("#marks li").length,
      given: window.REPORT.marks.length,
    }));
    check(!colours.series.map((c) => c.toLowerCase()).includes(colours.cursor.toLowerCase()),
          `the time cursor's colour ${colours.cursor} is none of the series' (${colours.series.join(" ")})`);
    check(colours.marks === colours.given, `the ${colours.given} marks are listed`);
    const turning = await page.evaluate(() => ({
      given: window.REPORT.turningErrorNote,
      shown: document.getElementById("turning-note").hidden ? "" : document.getElementById("turning-note").textContent,
    }));
    check(turning.shown === turning.given, `the turning error is told when the flight shows it ("${turning.given.slice(0, 60)}")`);
  } else {
    const frames = await page.evaluate(() => window.REPORT.frames.length);
    check(frames > 1, `the report has ${frames} frames`);
    const first = await page.$eval("#frame", (img) => img.src);
    await page.fill("#scrub", String(Math.floor(frames / 2)));
    await page.dispatch("#scrub", "input");
    const scrubbed = await page.$eval("#frame", (img) => img.src);
    check(scrubbed !== first, "scrubbing shows another frame");
    // In the flight's own time, at its fastest: the next frame within a few seconds.
    await page.select("#rate", "60");
    await page.click("#play");
    await page.waitFor((shown) => document.getElementById("frame").src !== shown, scrubbed,
                       { timeout: 5000, polling: 50 }).catch(() => {});
    const played = await page.$eval("#frame", (img) => img.src);
    check(played !== scrubbed, "playing moves on to later frames");
    await page.click("#play");
    await page.waitFor(() => document.getElementById("frame").complete &&
                             document.getElementById("frame").naturalWidth > 0);
    check(true, "the frame shown is a picture");
  }
  check(errors.length === 0, "the page ran without errors " + errors.join("; "));
  await page.screenshot(screenshot, { fullPage: true });
  report.note("screenshot: " + screenshot);
});
await engine.close();
report.finish();
