// Opens a flight report in headless Chromium: every plot drew its data, the frame
// player changes the frame, and a screenshot is saved.
// Usage: node report_in_browser.mjs REPORT_DIR SCREENSHOT.png
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { pathToFileURL } from "node:url";
import path from "node:path";

const [reportDir, screenshot] = process.argv.slice(2);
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
  const page = await browser.newPage({ viewport: { width: 1500, height: 1300 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(path.resolve(reportDir, "index.html")).href);
  await page.waitForFunction(() => window.reportPlots && window.reportPlots.length === 4);
  check(errors.length === 0, "the page runs without errors " + errors.join("; "));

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
