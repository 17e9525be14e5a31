// A frame of the default panel drawn by the GDI+ executor under Wine
// (gdiplus_frame_bench.exe of the Windows build), against the Cairo executor's frame
// of the same state (BM_PanelFrame of remote_compass_bench, run here first). Prints
// one figure line. Wine's GDI+ draws in software, as Cairo does; the figure is
// Wine's, not a Windows machine's.
// Usage: node gdiplus_frame_bench.mjs WINE GDIPLUS_FRAME_BENCH_EXE REMOTE_COMPASS_BENCH
// (the Wine prefix from WINEPREFIX, as the tests make it: build/tests/wine/prefix)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { cairoFrameUs } from "./cairo_frame.mjs";
import { Report } from "../tests/support/browser.mjs";

const [wine, exe, nativeBench] = process.argv.slice(2);
if (!wine || !exe || !nativeBench) {
  console.error("usage: node gdiplus_frame_bench.mjs WINE GDIPLUS_FRAME_BENCH_EXE REMOTE_COMPASS_BENCH");
  process.exit(2);
}
const report = new Report();
const work = fs.mkdtempSync(path.join(os.tmpdir(), "gdiplus-frame-bench-"));
try {
  const cairoUs = cairoFrameUs(nativeBench, work);
  const env = { WINEDEBUG: "-all", WINEARCH: "win32", WINEDLLOVERRIDES: "mscoree,mshtml=", ...process.env };
  const said = execFileSync(wine, [exe], { env, encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
  const m = /gdiplus_panel_frame_us ([0-9.]+)/.exec(said);
  if (!m) throw new Error(`gdiplus_frame_bench.exe said no figure: ${said}`);
  const gdiplusUs = Number(m[1]);
  report.figure("gdiplus_panel_frame", `${gdiplusUs.toFixed(0)} us for the default panel drawn by the ` +
    `GDI+ executor under Wine, ${cairoUs.toFixed(0)} us by the Cairo executor (BM_PanelFrame): ` +
    `${(gdiplusUs / cairoUs).toFixed(2)} times`);
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
