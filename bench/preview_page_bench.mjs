// The designer's preview (preview/preview.html) in a headless browser
// (tests/support/browser.mjs), given panel folders as large as the limits allow: how
// long the page takes from the folder chosen to its window shown, and how long its
// event loop is held at most meanwhile and while the window then flies at ×1. Prints
// one figure line for each folder.
// Usage: node preview_page_bench.mjs PREVIEW.html [--seconds S] [--gauges N] [--many M]
//        [--bitmap WIDTHxHEIGHT] [--only FOLDER]
//
// The folders, each with the four compass gauges in its first window:
//   others    a window with N other makers' gauge lines beside them (100 000 by default,
//             some 3.7 MB of a panel file's 4 MB)
//   windows   M windows (5000 by default), each with one other maker's gauge
//   files     M bitmaps beside the panel file, one of them the window's background
//   bitmap    a background of 4000 x 3000 pixels (--bitmap), 36 MB (the limits: 64 MiB,
//             25 million pixels)
// The longest hold is the longest gap between two of the page's animation frames, read
// by a frame callback of the benchmark's own from the folder's choice on; the window
// counts as shown at the first frame after the page says so. A page that
// draws what does not change once, in parts, says too when that is whole.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { openEngine, Report } from "../tests/support/browser.mjs";

const args = process.argv.slice(2);
const previewPage = args.shift();
const options = { seconds: 5, gauges: 100000, many: 5000, bitmap: [4000, 3000], only: null };
while (args.length > 0) {
  const a = args.shift();
  if (a === "--seconds") options.seconds = Number(args.shift());
  else if (a === "--gauges") options.gauges = Number(args.shift());
  else if (a === "--many") options.many = Number(args.shift());
  else if (a === "--only") options.only = args.shift();
  else if (a === "--bitmap") options.bitmap = args.shift().split("x").map(Number);
  else throw new Error(`unknown argument ${a}`);
}
if (!previewPage || !(options.seconds > 0 && options.seconds <= 600) ||
    !(Number.isInteger(options.gauges) && options.gauges >= 0 && options.gauges <= 110000) ||
    !(Number.isInteger(options.many) && options.many >= 1 && options.many <= 100000) ||
    !(options.bitmap.length === 2 && options.bitmap.every((n) => Number.isInteger(n) && n >= 1 && n <= 5000)) ||
    ![null, "others", "windows", "files", "bitmap"].includes(options.only)) {
  console.error("usage: node preview_page_bench.mjs PREVIEW.html [--seconds S (0 to 600)] [--gauges N (0 to 110000)] " +
                "[--many M (1 to 100000)] [--bitmap WIDTHxHEIGHT (each 1 to 5000)] [--only others|windows|files|bitmap]");
  process.exit(2);
}
const report = new Report();

const ours = [
  "gauge00=remote_compass!DMK, 10, 10, 150",
  "gauge01=remote_compass!DGMK, 170, 10, 150",
  "gauge02=remote_compass!VykKorrLamp, 330, 10",
  "gauge03=remote_compass!DGMK_SoglKey, 330, 60",
];
// A bitmap file of 24 bits, grey.
const bitmapFile = (width, height) => {
  const rowBytes = Math.ceil(width * 3 / 4) * 4;
  const b = Buffer.alloc(54 + rowBytes * height);
  b.write("BM", 0);
  b.writeUInt32LE(b.length, 2);
  b.writeUInt32LE(54, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(width, 18);
  b.writeInt32LE(height, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(24, 28);
  b.writeUInt32LE(rowBytes * height, 34);
  b.fill(0x60, 54);
  return b;
};

function makeFolders(work) {
  const folders = {};
  const write = (name, lines, files = {}) => {
    if (options.only !== null && options.only !== name) return;
    const dir = path.join(work, name);
    fs.mkdirSync(dir);
    fs.writeFileSync(path.join(dir, "panel.cfg"), lines.join("\n") + "\n");
    for (const [file, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), bytes);
    folders[name] = dir;
  };
  const others = ["[Window00]", "size_mm=1000,800", ...ours];
  for (let i = 0; i < options.gauges; ++i) {
    others.push(`gauge${i + 4}=other!G${i % 100},${(i * 7) % 960},${(i * 13) % 760},40,40`);
  }
  write("others", others);
  const windows = [];
  for (let i = 0; i < options.many; ++i) {
    windows.push(`[Window${i}]`, "size_mm=400,200", ...(i === 0 ? ours : []), "gauge09=other!Clock, 10, 100, 40, 40");
  }
  write("windows", windows);
  const bitmaps = {};
  const small = bitmapFile(2, 2);
  for (let i = 0; i < options.many; ++i) bitmaps[`b${i}.bmp`] = small;
  write("files", ["[Window00]", "size_mm=400,200", `file=b${options.many - 1}.bmp`, ...ours], bitmaps);
  write("bitmap", ["[Window00]", "file=large.bmp", ...ours], { "large.bmp": bitmapFile(...options.bitmap) });
  return folders;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "preview-page-bench-"));
let engine;
try {
  const folders = makeFolders(work);
  engine = await openEngine({ exactPictures: true });
  for (const [name, folder] of Object.entries(folders)) {
    const page = await engine.newPage({ viewport: { width: 1400, height: 900 } });
    const errors = page.errors;
    await page.open(previewPage);
    await page.waitFor(() => window.livePanel?.ready || window.livePanel?.errors.length > 0);
    await page.evaluate(() => {
      window.benchHolds = { last: performance.now(), longest: 0 };
      // performance.now(), not the frame's time stamp, which may be older than a long task.
      const watch = () => {
        const now = performance.now();
        const h = window.benchHolds;
        h.longest = Math.max(h.longest, now - h.last);
        h.last = now;
        if (h.shownMs === undefined && window.livePanel.shown) h.shownMs = now - window.benchChosenMs;
        if (h.wholeMs === undefined && window.livePanel.shown && window.livePanel.layers?.complete) {
          h.wholeMs = now - window.benchChosenMs;
        }
        requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
      window.benchChosenMs = performance.now();
    });
    await page.chooseFolder("#folder", "#files", folder);
    await page.waitFor(() => window.benchHolds.shownMs !== undefined || window.livePanel.refusal ||
                             window.livePanel.errors.length > 0, null, { timeout: 300000, polling: 100 });
    const shown = await page.evaluate(() => ({
      ms: window.benchHolds.shownMs, longest: window.benchHolds.longest,
      refusal: window.livePanel.refusal, errors: window.livePanel.errors,
      leftOut: document.getElementById("notes").textContent.split("\n").filter((l) => /not drawn|not listed|left out/.test(l)),
    }));
    if (shown.refusal || shown.errors.length > 0 || errors.length > 0) {
      throw new Error(`the preview of ${name}: ${shown.refusal ?? [...shown.errors, ...errors].join("\n")}`);
    }
    await page.evaluate(() => { window.benchHolds.longest = 0; window.livePanel.updatesDone0 = window.livePanel.updatesDone; });
    await page.wait(options.seconds * 1000);
    const flown = await page.evaluate(() => ({
      longest: window.benchHolds.longest, done: window.livePanel.updatesDone - window.livePanel.updatesDone0,
    }));
    // The page's layers drawn once, whole (a page that draws every frame whole has none).
    await page.waitFor(() => window.benchHolds.wholeMs !== undefined || !window.livePanel.layers,
                       null, { timeout: 300000, polling: 100 });
    const wholeMs = await page.evaluate(() => window.benchHolds.wholeMs);
    report.figure(`preview_${name}`, `shown ${shown.ms.toFixed(0)} ms after the folder was chosen, the event loop ` +
      `held ${shown.longest.toFixed(0)} ms at most meanwhile; then flying at ×1 held ${flown.longest.toFixed(0)} ms ` +
      `at most, ${flown.done} updates in ${options.seconds} s (${18 * options.seconds} due)` +
      (wholeMs === undefined ? "" : `; what does not change drawn whole ${wholeMs.toFixed(0)} ms after the choice`) +
      (shown.leftOut.length > 0 ? `; the page says: ${shown.leftOut.join(" ")}` : ""));
    await page.close();
  }
} finally {
  await engine?.close();
  fs.rmSync(work, { recursive: true, force: true });
}
