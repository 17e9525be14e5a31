// Two pictures of one drawing compared pixel by pixel: a canvas's, as the Canvas
// executor drew it in a browser, and Cairo's, as a PNG. Run in the page (passed to it
// as text: it refers to nothing outside itself), as
//   window.comparePictures({ actual, canvas, cairoUrl, drawing, channel, textChannel,
//                            strayFraction, always })
// with `actual` the canvas's pixels (getImageData's data) and `drawing` the JSON drawn,
// whose text boxes and labels are compared as text. The result: { width, height,
// differing, differingText, allowed, worst, worstText, matches }, and the canvas's
// picture and a diff (Cairo's picture in grey, the differing pixels in red) as data
// URLs when it fails or `always`; { error } when the sizes differ.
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
//  - a picture matches when no more than kStrayFraction (0.02 %) of its pixels fail,
//    or kStrayPixels (16) in a smaller picture: a label's few, however small the window.
// As measured, no pixel outside text is more than 4 off, and in text a few single
// pixels of the 11-pixel labels are more than 32. The bounds stay well below what
// the faults do: a card or needle turned the wrong way or about the wrong point, a
// mask or transparency left out, or the night's light not applied moves or
// recolours from a hundred to a hundred thousand pixels by far more.
export const kChannel = 10;
// The browser is opened with `exactPictures` (tests/support/browser.mjs): colours as
// sRGB, and outlines unhinted, as the Cairo executor sets its text.
export const kTextChannel = 32;
// WebKitGTK's canvas sets text through Skia with a hinting of its own that no setting
// of the page, the browser or GTK reaches: in the labels its glyphs' edges fall up to
// 84 off Cairo's after the blur (measured on the designer's windows), while outside
// text it is within 3, as Chromium is. There its text alone is bound at
// kWebKitTextChannel; everywhere else the bounds are the same.
export const kWebKitTextChannel = 100;
export const textChannelOf = (engine) => (engine === "webkit" ? kWebKitTextChannel : kTextChannel);
export const kStrayFraction = 0.0002;

export async function comparePictures({ actual, canvas, cairoUrl, drawing, channel, textChannel, strayFraction, always }) {
  const w = canvas.width, h = canvas.height;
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
  const kStrayPixels = 16;  // here: the function refers to nothing outside itself
  const allowed = Math.max(Math.floor(strayFraction * w * h), kStrayPixels);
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

