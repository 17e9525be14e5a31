// Draws each panel state of CASES_DIR (written by write_canvas_cases: the drawing as
// JSON, its bitmaps, and the Cairo executor's picture of the same drawing) with the
// Canvas executor in headless Chromium, and compares the two pictures pixel by
// pixel. Then draws them again with each of the executor's deliberate faults
// (rotation, pivot, mask, transparency, lighting), each of which must fail the
// comparison in some state. A picture that fails is written to FAILURES_DIR with a
// diff: the Cairo picture in grey, the differing pixels in red; the diffs the faults
// make go to FAILURES_DIR/faults/FAULT/, to show what each one is caught by.
// Usage: node canvas_in_browser.mjs CASES_DIR FAILURES_DIR
//
// The tolerance. Cairo (pixman) and Chromium (Skia) sample turned and scaled
// images alike but not bit for bit, antialias the edges of images and clips a
// little differently, and set text with rasterisers of their own. So, on colours
// premultiplied by their opacity:
//  - a pixel matches when it is within kChannel (10 of 255) of the other picture's
//    pixel at the same place or at one of its eight neighbours (an edge antialiased
//    a pixel further out or in), looked at from both pictures, so that neither can
//    lack a line the other has;
//  - inside text (each text box and label, a pixel wider all round) both pictures
//    are first blurred over 3 x 3 pixels, which evens out how each rasteriser
//    spreads a glyph's edge over pixels but keeps where the glyph stands, its size
//    and its colour; there the bound is kTextChannel (32);
//  - a picture matches when no more than kStrayFraction (0.02 %) of its pixels fail.
// As measured, no pixel outside text is more than 4 off, and in text a few single
// pixels of the 11-pixel labels are more than 32. The bounds stay well below what
// the faults do: a card or needle turned the wrong way or about the wrong point, a
// mask or transparency left out, or the night's light not applied moves or
// recolours from a hundred to a hundred thousand pixels by far more.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { pathToFileURL } from "node:url";
import fs from "node:fs";
import path from "node:path";

const kChannel = 10;
const kTextChannel = 32;
const kStrayFraction = 0.0002;
// CANVAS_DIFFS=1 writes every state's pictures and diff, not only the failing ones'.
const keepDiffs = process.env.CANVAS_DIFFS === "1";

const [casesDir, failuresDir] = process.argv.slice(2);
if (!casesDir || !failuresDir) {
  console.error("usage: node canvas_in_browser.mjs CASES_DIR FAILURES_DIR");
  process.exit(2);
}
const executablePath = process.env.CHROMIUM ||
  execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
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

  const image = new Image();
  image.src = cairoUrl;
  await image.decode();
  if (image.width !== w || image.height !== h) {
    return { error: `the canvas is ${w} x ${h}, Cairo's picture ${image.width} x ${image.height}` };
  }
  const ref = document.createElement("canvas");
  ref.width = w;
  ref.height = h;
  const refCtx = ref.getContext("2d");
  refCtx.drawImage(await createImageBitmap(image, { colorSpaceConversion: "none", premultiplyAlpha: "none" }), 0, 0);
  const expected = refCtx.getImageData(0, 0, w, h).data;

  const premultiplied = (d) => {
    const out = new Int16Array(d.length);
    for (let i = 0; i < d.length; i += 4) {
      const a = d[i + 3];
      out[i] = Math.round(d[i] * a / 255);
      out[i + 1] = Math.round(d[i + 1] * a / 255);
      out[i + 2] = Math.round(d[i + 2] * a / 255);
      out[i + 3] = a;
    }
    return out;
  };
  const A = premultiplied(actual), E = premultiplied(expected);

  // Where text is set: each text box and label's clip, in the panel's pixels (a
  // gauge's through the map that places it), a pixel wider all round.
  const text = new Uint8Array(w * h);
  const mark = (rect, t) => {
    const [x, y, rw, rh] = rect;
    const xs = [x, x + rw], ys = [y, y + rh];
    const px = [], py = [];
    for (const cx of xs) for (const cy of ys) {
      px.push(t[0] * cx + t[2] * cy + t[4]);
      py.push(t[1] * cx + t[3] * cy + t[5]);
    }
    const x0 = Math.max(0, Math.floor(Math.min(...px)) - 1), x1 = Math.min(w, Math.ceil(Math.max(...px)) + 1);
    const y0 = Math.max(0, Math.floor(Math.min(...py)) - 1), y1 = Math.min(h, Math.ceil(Math.max(...py)) + 1);
    for (let yy = y0; yy < y1; yy++) text.fill(1, yy * w + x0, yy * w + x1);
  };
  const markOps = (ops, t) => {
    for (const op of ops) {
      if (op.op === "textBox") mark(op.box, t);
      if (op.op === "label") mark(op.clip, t);
      if (op.op === "placeGauge") markOps(drawing.gauges[op.gauge].ops, op.transform);
    }
  };
  markOps(drawing.ops, [1, 0, 0, 1, 0, 0]);
  // Text compared through a 3 x 3 box blur of both pictures.
  const blurred = (P) => {
    const out = new Int16Array(P.length);
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        if (!text[y * w + x]) continue;
        for (let k = 0; k < 4; k++) {
          let sum = 0, n = 0;
          for (let dy = -1; dy <= 1; dy++) {
            for (let dx = -1; dx <= 1; dx++) {
              const qx = x + dx, qy = y + dy;
              if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
              sum += P[(qy * w + qx) * 4 + k];
              n++;
            }
          }
          out[(y * w + x) * 4 + k] = Math.round(sum / n);
        }
      }
    }
    return out;
  };
  const Ab = blurred(A), Eb = blurred(E);
  const distance = (P, i, Q, j) => Math.max(Math.abs(P[i] - Q[j]), Math.abs(P[i + 1] - Q[j + 1]),
    Math.abs(P[i + 2] - Q[j + 2]), Math.abs(P[i + 3] - Q[j + 3]));
  // The least distance from P's pixel (x, y) to Q's pixels about it.
  const nearest = (P, Q, x, y) => {
    let least = Infinity;
    for (let dy = -1; dy <= 1; dy++) {
      for (let dx = -1; dx <= 1; dx++) {
        const qx = x + dx, qy = y + dy;
        if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
        least = Math.min(least, distance(P, (y * w + x) * 4, Q, (qy * w + qx) * 4));
      }
    }
    return least;
  };
  let differing = 0, worst = 0, differingText = 0, worstText = 0;
  const failing = new Uint8Array(w * h);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const inText = text[y * w + x] === 1;
      const [P, Q] = inText ? [Ab, Eb] : [A, E];
      const d = Math.max(nearest(P, Q, x, y), nearest(Q, P, x, y));
      if (inText) worstText = Math.max(worstText, d); else worst = Math.max(worst, d);
      if (d > (inText ? textChannel : channel)) {
        if (inText) differingText++;
        differing++;
        failing[y * w + x] = Math.min(255, 128 + d);
      }
    }
  }
  const allowed = Math.floor(strayFraction * w * h);
  const result = { width: w, height: h, differing, differingText, allowed, worst, worstText, matches: differing <= allowed };
  if (!result.matches || always) {
    const diff = document.createElement("canvas");
    diff.width = w;
    diff.height = h;
    const dctx = diff.getContext("2d");
    const out = dctx.createImageData(w, h);
    for (let p = 0; p < w * h; p++) {
      const i = p * 4;
      const grey = Math.round((E[i] + E[i + 1] + E[i + 2]) / 9);
      out.data[i] = failing[p] || grey;
      out.data[i + 1] = failing[p] ? 0 : grey;
      out.data[i + 2] = failing[p] ? 0 : grey;
      out.data[i + 3] = 255;
    }
    dctx.putImageData(out, 0, 0);
    result.diffUrl = diff.toDataURL("image/png");
    result.canvasUrl = canvas.toDataURL("image/png");
  }
  return result;
}

function save(dir, name, url) {
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, name);
  fs.writeFileSync(file, Buffer.from(url.slice(url.indexOf(",") + 1), "base64"));
  return file;
}

const browser = await chromium.launch({
  executablePath,
  // The page and the executor's module load from file://, with no server.
  args: ["--allow-file-access-from-files", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--force-color-profile=srgb",
         // Outlines unhinted, as the Cairo executor sets its text.
         "--font-render-hinting=none"],
});
let failed = false;
try {
  fs.rmSync(failuresDir, { recursive: true, force: true });
  const tab = await browser.newPage();
  const errors = [];
  tab.on("pageerror", (e) => errors.push(String(e)));
  await tab.goto(pathToFileURL(page).href);
  await tab.waitForFunction(() => window.drawOpsCanvas !== undefined, null, { timeout: 10000 });
  const faults = await tab.evaluate(() => window.drawOpsCanvas.FAULTS);

  const compare = (c, fault) => tab.evaluate(drawAndCompare, {
    drawing: c.drawingJson, bitmapsName: c.bitmaps, bitmaps: c.bitmapsJson, cairoUrl: c.cairoUrl, fault,
    channel: kChannel, textChannel: kTextChannel, strayFraction: kStrayFraction, always: fault === null && keepDiffs,
  });

  for (const c of cases) {
    const r = await compare(c, null);
    if (r.error) throw new Error(`${c.name}: ${r.error}`);
    const line = `${c.name} (${c.what}): ${r.differing} of ${r.width * r.height} pixels off by more ` +
      `than ${kChannel}, or in text ${kTextChannel} (${r.differingText} in text; at most ${r.allowed}), ` +
      `the worst by ${r.worst}, in text by ${r.worstText}`;
    if (keepDiffs) {
      save(path.join(failuresDir, "all"), `${c.name}.canvas.png`, r.canvasUrl);
      save(path.join(failuresDir, "all"), `${c.name}.diff.png`, r.diffUrl);
    }
    if (r.matches) {
      console.log("ok - " + line);
    } else {
      failed = true;
      const canvasFile = save(failuresDir, `${c.name}.canvas.png`, r.canvasUrl);
      const diffFile = save(failuresDir, `${c.name}.diff.png`, r.diffUrl);
      fs.copyFileSync(path.join(casesDir, c.cairo), path.join(failuresDir, `${c.name}.cairo.png`));
      console.log(`not ok - ${line}; see ${canvasFile} and ${diffFile}`);
    }
  }

  // Each fault must be caught: some state fails with it.
  for (const fault of faults) {
    const caught = [];
    for (const c of cases) {
      const r = await compare(c, fault);
      if (r.error) throw new Error(`${c.name} with the ${fault} fault: ${r.error}`);
      if (!r.matches) {
        caught.push(`${c.name} ${r.differing}`);
        save(path.join(failuresDir, "faults", fault), `${c.name}.diff.png`, r.diffUrl);
      }
    }
    const line = `the ${fault} fault fails the comparison` +
      (caught.length ? ` (pixels off: ${caught.join(", ")})` : " in no state");
    if (caught.length === 0) failed = true;
    console.log((caught.length ? "ok - " : "not ok - ") + line);
  }
  if (errors.length) {
    failed = true;
    console.log("not ok - the page ran with errors: " + errors.join("; "));
  }
} catch (e) {
  failed = true;
  console.error("not ok - " + e.message);
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
