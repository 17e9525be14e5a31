// A frame of the default panel drawn by the Canvas executor (host/web) in a headless
// browser (tests/support/browser.mjs), against the Cairo executor's frame of the same
// state (BM_PanelFrame of remote_compass_bench, run here first): the panel after the
// sample flight with both readouts shown. Prints one figure line.
// Usage: node canvas_frame_bench.mjs WRITE_CANVAS_CASES REMOTE_COMPASS_BENCH
//
// Each frame is the executor's draw of the parsed drawing onto a page's canvas,
// then one pixel read back, which makes Chromium carry out what was drawn (it
// rasterises a canvas lazily). The bitmaps are decoded and prepared before the
// first timed frame, as the Cairo executor keeps its prepared bitmaps between
// frames. Ten batches of frames; the least time a frame of a batch: what the code
// costs when nothing else on the machine gets in its way, as the native figures.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { cairoFrameUs } from "./cairo_frame.mjs";
import { openEngine, Report } from "../tests/support/browser.mjs";

const kBatches = 10;
const kFramesPerBatch = 40;

const [writeCases, nativeBench] = process.argv.slice(2);
if (!writeCases || !nativeBench) {
  console.error("usage: node canvas_frame_bench.mjs WRITE_CANVAS_CASES REMOTE_COMPASS_BENCH");
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const page = path.join(here, "..", "tests", "web", "canvas", "canvas_page.html");
const report = new Report();

const work = fs.mkdtempSync(path.join(os.tmpdir(), "canvas-frame-bench-"));
try {
  execFileSync(writeCases, [work], { stdio: ["ignore", "ignore", "inherit"] });
  const drawingText = fs.readFileSync(path.join(work, "readouts.drawing.json"), "utf8");
  const bitmaps = JSON.parse(fs.readFileSync(path.join(work, "default.bitmaps.json"), "utf8"));

  const cairoUs = cairoFrameUs(nativeBench, work);

  const engine = await openEngine({ fileAccess: true, exactPictures: true });
  try {
    const tab = await engine.newPage();
    await tab.open(page);
    await tab.waitFor(() => window.drawOpsCanvas !== undefined, null, { timeout: 10000 });
    const canvas = await tab.evaluate(async ({ drawingText, bitmaps, batches, frames }) => {
      const { decodeBitmaps, CanvasExecutor } = window.drawOpsCanvas;
      const executor = new CanvasExecutor(await decodeBitmaps(bitmaps));
      const drawing = JSON.parse(drawingText);
      const target = document.createElement("canvas");
      document.body.appendChild(target);
      const frame = () => {
        executor.draw(drawing, target);
        target.getContext("2d").getImageData(0, 0, 1, 1);
      };
      for (let i = 0; i < frames; i++) frame();  // prepares the bitmaps, warms the code
      let leastFrame = Infinity, leastParse = Infinity;
      for (let b = 0; b < batches; b++) {
        let start = performance.now();
        for (let i = 0; i < frames; i++) frame();
        leastFrame = Math.min(leastFrame, (performance.now() - start) / frames);
        start = performance.now();
        for (let i = 0; i < frames; i++) JSON.parse(drawingText);
        leastParse = Math.min(leastParse, (performance.now() - start) / frames);
      }
      return { frameUs: leastFrame * 1000, parseUs: leastParse * 1000 };
    }, { drawingText, bitmaps, batches: kBatches, frames: kFramesPerBatch });
    report.figure("canvas_panel_frame", `${canvas.frameUs.toFixed(0)} us for the default panel ` +
      `drawn by the Canvas executor in ${engine.described} (software canvas), ` +
      `${cairoUs.toFixed(0)} us by the Cairo executor (BM_PanelFrame): ` +
      `${(canvas.frameUs / cairoUs).toFixed(2)} times; reading the frame's drawing from JSON ` +
      `${canvas.parseUs.toFixed(1)} us more`);
  } finally {
    await engine.close();
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
