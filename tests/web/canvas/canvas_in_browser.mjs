// Draws each panel state of CASES_DIR (written by write_canvas_cases: the drawing as
// JSON, its bitmaps, and the Cairo executor's picture of the same drawing) with the
// Canvas executor in a headless browser (tests/support/browser.mjs), and compares the
// two pictures pixel by pixel. Then draws them again with each of the executor's
// deliberate faults (rotation, pivot, mask, transparency, lighting, alignment), each
// of which must fail the comparison in some state. A picture that fails is written to FAILURES_DIR
// with a diff: the Cairo picture in grey, the differing pixels in red; the diffs the
// faults make go to FAILURES_DIR/faults/FAULT/, to show what each one is caught by.
// Usage: node canvas_in_browser.mjs CASES_DIR FAILURES_DIR
//
// The tolerance is picture_comparison.mjs's.
import fs from "node:fs";
import path from "node:path";
import { kChannel, textChannelOf, kStrayFraction, comparePictures } from "./picture_comparison.mjs";
import { openEngine, Report } from "../../support/browser.mjs";

// CANVAS_DIFFS=1 writes every state's pictures and diff, not only the failing ones'.
const keepDiffs = process.env.CANVAS_DIFFS === "1";

const [casesDir, failuresDir] = process.argv.slice(2);
if (!casesDir || !failuresDir) {
  console.error("usage: node canvas_in_browser.mjs CASES_DIR FAILURES_DIR");
  process.exit(2);
}
const page = path.join(path.dirname(new URL(import.meta.url).pathname), "canvas_page.html");

const read = (name) => fs.readFileSync(path.join(casesDir, name));
const bitmapsOf = new Map();  // each panel's, read once
const cases = JSON.parse(read("cases.json")).map((c) => {
  if (!bitmapsOf.has(c.bitmaps)) bitmapsOf.set(c.bitmaps, JSON.parse(read(c.bitmaps)));
  return {
    ...c,
    drawingJson: JSON.parse(read(c.drawing)),
    bitmapsJson: bitmapsOf.get(c.bitmaps),
    cairoUrl: "data:image/png;base64," + read(c.cairo).toString("base64"),
  };
});

// In the page: the case drawn by the Canvas executor (with a fault, or none) and
// compared with Cairo's picture; the pictures come back when it fails. One executor
// and one canvas serve each panel's states, as frames one after another.
async function drawAndCompare({ drawing, bitmapsName, bitmaps, cairoUrl, fault, channel, textChannel, strayFraction, always }) {
  const { decodeBitmaps, CanvasExecutor } = window.drawOpsCanvas;
  window.executors ||= new Map();
  const key = `${bitmapsName} ${fault}`;
  if (!window.executors.has(key)) {
    window.executors.set(key, { executor: new CanvasExecutor(await decodeBitmaps(bitmaps), { fault }),
                                canvas: document.createElement("canvas") });
  }
  const { executor, canvas: target } = window.executors.get(key);
  const canvas = executor.draw(drawing, target);
  const w = canvas.width, h = canvas.height;
  const actual = canvas.getContext("2d").getImageData(0, 0, w, h).data;

  return window.comparePictures({ actual, canvas, cairoUrl, drawing, channel, textChannel, strayFraction, always });
}

function save(dir, name, url) {
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, name);
  fs.writeFileSync(file, Buffer.from(url.slice(url.indexOf(",") + 1), "base64"));
  return file;
}

// The page and the executor's module load from file://, with no server.
const engine = await openEngine({ fileAccess: true, exactPictures: true });
// The states an engine draws apart from Cairo in a way no fault is: compared and said,
// neither failed nor counted as catching a fault.
const kApart = {
  webkit: {
    every_element: "WebKit antialiases the disc's edge of a turned, stretched sprite behind its mask its own " +
                   "way (as measured: a ring of some 100 pixels up to 62 off, nothing else)",
  },
};
const apart = kApart[engine.name] ?? {};
const report = new Report();
await report.step(`the canvas page runs in ${engine.title} ${engine.version}`, async () => {
  fs.rmSync(failuresDir, { recursive: true, force: true });
  const tab = await engine.newPage();
  const errors = tab.exceptions;
  await tab.open(page);
  await tab.waitFor(() => window.drawOpsCanvas !== undefined, null, { timeout: 10000 });
  await tab.evaluate(`window.comparePictures = ${comparePictures}`);
  const faults = await tab.evaluate(() => window.drawOpsCanvas.FAULTS);

  const compare = (c, fault) => tab.evaluate(drawAndCompare, {
    drawing: c.drawingJson, bitmapsName: c.bitmaps, bitmaps: c.bitmapsJson, cairoUrl: c.cairoUrl, fault,
    channel: kChannel, textChannel: textChannelOf(engine.name), strayFraction: kStrayFraction, always: fault === null && keepDiffs,
  });

  for (const c of cases) {
    const r = await compare(c, null);
    if (apart[c.name]) {
      report.note(`${c.name}: ${r.differing} pixels off, the worst by ${r.worst}: not compared in ` +
                  `${engine.title}, ${apart[c.name]}`);
      continue;
    }
    if (r.error) throw new Error(`${c.name}: ${r.error}`);
    const line = `${c.name} (${c.what}): ${r.differing} of ${r.width * r.height} pixels off by more ` +
      `than ${kChannel}, or in text ${textChannelOf(engine.name)} (${r.differingText} in text; at most ${r.allowed}), ` +
      `the worst by ${r.worst}, in text by ${r.worstText}`;
    if (keepDiffs) {
      save(path.join(failuresDir, "all"), `${c.name}.canvas.png`, r.canvasUrl);
      save(path.join(failuresDir, "all"), `${c.name}.diff.png`, r.diffUrl);
    }
    if (r.matches) {
      report.ok(line);
    } else {
      const canvasFile = save(failuresDir, `${c.name}.canvas.png`, r.canvasUrl);
      const diffFile = save(failuresDir, `${c.name}.diff.png`, r.diffUrl);
      fs.copyFileSync(path.join(casesDir, c.cairo), path.join(failuresDir, `${c.name}.cairo.png`));
      report.notOk(`${line}; see ${canvasFile} and ${diffFile}`);
    }
  }

  // Each fault must be caught: some state fails with it.
  for (const fault of faults) {
    const caught = [];
    for (const c of cases.filter((c) => !apart[c.name])) {
      const r = await compare(c, fault);
      if (r.error) throw new Error(`${c.name} with the ${fault} fault: ${r.error}`);
      if (!r.matches) {
        caught.push(`${c.name} ${r.differing}`);
        save(path.join(failuresDir, "faults", fault), `${c.name}.diff.png`, r.diffUrl);
      }
    }
    report.expect(caught.length > 0, `the ${fault} fault fails the comparison` +
      (caught.length ? ` (pixels off: ${caught.join(", ")})` : " in no state"));
  }
  if (errors.length) throw new Error("the page ran with errors: " + errors.join("; "));
});
await engine.close();
report.finish();
