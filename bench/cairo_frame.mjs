// The Cairo executor's frame of the default panel (BM_PanelFrame of
// remote_compass_bench): its least time of ten runs, in microseconds, for a figure
// that sets another executor's frame beside it.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

export function cairoFrameUs(nativeBench, work) {
  const nativeOut = path.join(work, "native.json");
  // Its own report and the machine's description stay out of the way of the figure.
  execFileSync(nativeBench, ["--benchmark_filter=^BM_PanelFrame$", `--benchmark_out=${nativeOut}`,
                             "--benchmark_out_format=json"], { stdio: ["ignore", "ignore", "pipe"] });
  const least = JSON.parse(fs.readFileSync(nativeOut, "utf8")).benchmarks
    .find((b) => b.run_name === "BM_PanelFrame" && b.aggregate_name === "min");
  if (!least || least.time_unit !== "us") throw new Error("BM_PanelFrame reported no least time in us");
  return least.real_time;
}
