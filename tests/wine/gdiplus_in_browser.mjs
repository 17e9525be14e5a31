// The GDI+ executor's pictures (write_canvas_cases built for Windows, run under Wine)
// against the Cairo executor's of the very same states (CAIRO_CASES_DIR, as the Canvas
// test has them), compared in a headless browser by the Canvas test's comparison and
// within its tolerance (tests/web/canvas/picture_comparison.mjs). Then the pictures
// drawn with each deliberate fault, each of which must fail it in some state. A picture
// that fails is written to FAILURES_DIR with a diff: Cairo's in grey, the differing
// pixels in red; the faults' diffs go to FAILURES_DIR/faults/FAULT/. And the gauges'
// reference pictures (tests/render/golden, goldens.json) against GDI+'s of their
// states, within the same tolerance.
// Usage: node gdiplus_in_browser.mjs CAIRO_CASES_DIR GDIPLUS_DIR FAILURES_DIR
import fs from "node:fs";
import path from "node:path";
import { kChannel, kTextChannel, kStrayFraction, comparePictures } from "../web/canvas/picture_comparison.mjs";
import { openEngine, Report } from "../support/browser.mjs";

const kFaults = ["rotation", "pivot", "mask", "transparency", "lighting"];

const [casesDir, gdiplusDir, failuresDir] = process.argv.slice(2);
if (!casesDir || !gdiplusDir || !failuresDir) {
  console.error("usage: node gdiplus_in_browser.mjs CAIRO_CASES_DIR GDIPLUS_DIR FAILURES_DIR");
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const page = path.join(here, "..", "web", "canvas", "canvas_page.html");
const dataUrl = (file) => "data:image/png;base64," + fs.readFileSync(file).toString("base64");
const cases = JSON.parse(fs.readFileSync(path.join(casesDir, "cases.json"))).map((c) => ({
  ...c,
  drawingJson: JSON.parse(fs.readFileSync(path.join(casesDir, c.drawing))),
  cairoUrl: dataUrl(path.join(casesDir, c.cairo)),
}));

const goldens = JSON.parse(fs.readFileSync(path.join(casesDir, "goldens.json"))).map((c) => ({
  ...c,
  drawingJson: JSON.parse(fs.readFileSync(path.join(casesDir, c.drawing))),
  cairoUrl: dataUrl(c.golden),
}));

// GDI+ keys a mask's cut-out colour whole, so a mask turned or scaled is cut with
// sharp edges where Cairo samples it between its pixels (the test module's sprites
// whose masks turn with them). A state holding one is held to a looser bound, 1 % of
// its pixels, which still fails a mask left out or set elsewhere; its figures are said.
const kTurnedMaskFraction = 0.01;
const turnedMask = (drawing) => [drawing, ...(drawing.gauges ?? [])].some((d) => d.ops.some((op) => {
  if (op.op !== "image" || !op.mask) return false;
  const [a, b, c, d2, e, f] = op.mask.transform;
  return !(a === 1 && b === 0 && c === 0 && d2 === 1 && Number.isInteger(e) && Number.isInteger(f));
}));

// Text of many fonts, sizes and weights (the string styles' states) is set by GDI+ from
// the glyphs' outlines at four times the size: along a glyph's edges it strays beyond
// the blurred text's bound in a few hundred pixels. A state whose differing pixels are
// all in text is held to the same looser bound; images are not.
const passes = (c, r) => r.matches ||
  ((turnedMask(c.drawingJson) || r.differingText === r.differing) &&
   r.differing <= kTurnedMaskFraction * r.width * r.height);
const why = (c, r) => turnedMask(c.drawingJson) ? "a turned mask's edges, cut sharp" : "text's glyph edges";

// In the page: GDI+'s picture read back as a canvas's pixels, compared with Cairo's.
async function compareWithCairo({ gdiplusUrl, cairoUrl, drawing, channel, textChannel, strayFraction }) {
  const image = new Image();
  image.src = gdiplusUrl;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.width;
  canvas.height = image.height;
  const ctx = canvas.getContext("2d");
  ctx.drawImage(await createImageBitmap(image, { colorSpaceConversion: "none", premultiplyAlpha: "none" }), 0, 0);
  const actual = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  return window.comparePictures({ actual, canvas, cairoUrl, drawing, channel, textChannel, strayFraction, always: false });
}

function save(dir, name, url) {
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, name);
  fs.writeFileSync(file, Buffer.from(url.slice(url.indexOf(",") + 1), "base64"));
  return file;
}

const engine = await openEngine({ fileAccess: true, exactPictures: true });
const report = new Report();
await report.step(`GDI+'s pictures compared with Cairo's in ${engine.title} ${engine.version}`, async () => {
  fs.rmSync(failuresDir, { recursive: true, force: true });
  const tab = await engine.newPage();
  await tab.open(page);
  await tab.evaluate(`window.comparePictures = ${comparePictures}`);
  const compare = (c, suffix) => tab.evaluate(compareWithCairo, {
    gdiplusUrl: dataUrl(path.join(gdiplusDir, `${c.name}.gdiplus${suffix}.png`)), cairoUrl: c.cairoUrl,
    drawing: c.drawingJson, channel: kChannel, textChannel: kTextChannel, strayFraction: kStrayFraction,
  });

  for (const c of [...cases, ...goldens.map((g) => ({ ...g, name: `${g.name}.golden`, what: "its reference picture" }))]) {
    const r = await compare(c, "");
    if (r.error) throw new Error(`${c.name}: ${r.error}`);
    const line = `${c.name} (${c.what}): ${r.differing} of ${r.width * r.height} pixels off by more ` +
      `than ${kChannel}, or in text ${kTextChannel} (${r.differingText} in text; at most ${r.allowed}), ` +
      `the worst by ${r.worst}, in text by ${r.worstText}`;
    if (passes(c, r)) {
      report.ok(r.matches ? line : `${line}: ${why(c, r)} (at most ${kTurnedMaskFraction * 100} %)`);
    } else {
      const diffFile = save(failuresDir, `${c.name}.diff.png`, r.diffUrl);
      fs.copyFileSync(path.join(gdiplusDir, `${c.name}.gdiplus.png`), path.join(failuresDir, `${c.name}.gdiplus.png`));
      fs.copyFileSync(c.golden ?? path.join(casesDir, c.cairo), path.join(failuresDir, `${c.name}.cairo.png`));
      report.notOk(`${line}; see ${diffFile}`);
    }
  }

  // Each fault must be caught: some state fails with it.
  for (const fault of kFaults) {
    const caught = [];
    for (const c of cases) {
      const r = await compare(c, `.${fault}`);
      if (r.error) throw new Error(`${c.name} with the ${fault} fault: ${r.error}`);
      if (!passes(c, r)) {
        caught.push(`${c.name} ${r.differing}`);
        save(path.join(failuresDir, "faults", fault), `${c.name}.diff.png`, r.diffUrl);
      }
    }
    report.expect(caught.length > 0, `the ${fault} fault fails the comparison` +
      (caught.length ? ` (pixels off: ${caught.join(", ")})` : " in no state"));
  }
});
await engine.close();
report.finish();
