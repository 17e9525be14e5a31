// Opens a flight report in headless Chromium (a flown scenario's or a replayed
// recording's): its header names what it is of, every plot drew its data, heading
// and error lines break where they wrap, nothing is cut off at 1400 pixels, the
// dials are named on the panel, the frame player changes the frame, and a
// screenshot is saved.
// Usage: node report_in_browser.mjs REPORT_DIR SCREENSHOT.png [--values-beyond-range]
// The last for a flight with values no simulator serves (no time, an infinite
// heading): the wrap checks, which take every break in a line for a wrap, are left
// out; all else holds.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { pathToFileURL } from "node:url";
import path from "node:path";

const [reportDir, screenshot, mode] = process.argv.slice(2);
const beyondRange = mode === "--values-beyond-range";
const executablePath = process.env.CHROMIUM ||
  execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();

function check(ok, what) {
  if (!ok) throw new Error(what);
  console.log("ok - " + what);
}

const browser = await chromium.launch({
  executablePath,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
let failed = false;
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1300 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(path.resolve(reportDir, "index.html")).href);
  await page.waitForFunction(() => window.reportPlots && window.reportPlots.length === 5);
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
  check(names.includes("DMK") && names.includes("DGMK"), `the panel names its dials (${names})`);

  const frames = await page.evaluate(() => window.REPORT.frames.length);
  check(frames > 1, `the report has ${frames} frames`);
  const first = await page.$eval("#frame", (img) => img.src);
  await page.fill("#scrub", String(Math.floor(frames / 2)));
  await page.dispatchEvent("#scrub", "input");
  const scrubbed = await page.$eval("#frame", (img) => img.src);
  check(scrubbed !== first, "scrubbing shows another frame");
  await page.click("#play");
  await page.waitForTimeout(600);
  const played = await page.$eval("#frame", (img) => img.src);
  check(played !== scrubbed, "playing moves on to later frames");
  await page.click("#play");
  await page.waitForFunction(() => document.getElementById("frame").complete &&
                                   document.getElementById("frame").naturalWidth > 0);
  check(true, "the frame shown is a picture");
  await page.screenshot({ path: screenshot, fullPage: true });
  console.log("screenshot: " + screenshot);
} catch (e) {
  failed = true;
  console.error("not ok - " + e.message);
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
