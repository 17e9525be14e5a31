// The painter's draw operations carried out on a 2D canvas, as host/render's Cairo
// executor carries them out: the same JSON the native painter writes
// (host/paint/draw_ops_json.h) and the WebAssembly build hands over. Each bitmap is
// decoded once; each is made a canvas once for every light and transparency it is
// drawn with, and kept for the next frames.
//
//   const bitmaps = await decodeBitmaps(bitmapsJson);
//   const executor = new CanvasExecutor(bitmaps);
//   executor.draw(drawing, canvas);   // a panel's or a gauge's drawing

// Deliberate faults, for the test that shows the comparison with Cairo catches each:
//   rotation      turned images turn the other way (about the point their centre lands on)
//   pivot         turned images turn about their top left corner instead of their pivot
//   mask          sprites drawn without their masks
//   transparency  pure black drawn black where it should be left out
//   lighting      images drawn in daylight whatever the drawing's light
//   alignment     text set at its box's left whatever its alignment across
export const FAULTS = ["rotation", "pivot", "mask", "transparency", "lighting", "alignment"];

// In a page, a canvas element kept out of the document: an OffscreenCanvas there
// finishes a frame of its own at every frame of the page, drawn into or not.
function newCanvas(width, height) {
  if (typeof document === "undefined") return new OffscreenCanvas(width, height);
  const c = document.createElement("canvas");
  c.width = width;
  c.height = height;
  return c;
}

// Each bitmap's pixels, decoded once from its data URL, by module and id.
export async function decodeBitmaps(json) {
  const decode = async ({ width, height, url, alpha }) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const bitmap = await createImageBitmap(image, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    if (bitmap.width !== width || bitmap.height !== height) {
      throw new Error(`a bitmap of ${bitmap.width} x ${bitmap.height} where ${width} x ${height} was said`);
    }
    const c = newCanvas(width, height);
    const ctx = c.getContext("2d", { willReadFrequently: true });
    ctx.drawImage(bitmap, 0, 0);
    const pixels = ctx.getImageData(0, 0, width, height);
    if (alpha) {  // its alpha channel, grey by pixel, into the fourth byte
      const a = (await decode({ width, height, url: alpha })).data, p = pixels.data;
      for (let i = 0; i < p.length; i += 4) p[i + 3] = a[i];
    }
    return pixels;
  };
  const modules = new Map();
  await Promise.all(json.bitmaps.map(async (b) => modules.set(`${b.module}:${b.id}`, await decode(b))));
  const background = json.background ? await decode(json.background) : null;
  return { modules, background };
}

// A channel times a light factor, rounded half away from zero and kept in 0…255, as
// the painter's lit() does.
const channel = (value, factor) => Math.min(255, Math.max(0, Math.round(value * factor)));

function rgba({ rgb, alpha }) {
  const v = parseInt(rgb.slice(1), 16);
  return `rgba(${v >> 16 & 255}, ${v >> 8 & 255}, ${v & 255}, ${alpha})`;
}

const invertible = (t) => t.every(Number.isFinite) && Number.isFinite(t[0] * t[3] - t[1] * t[2]) &&
  t[0] * t[3] - t[1] * t[2] !== 0;

function setFilter(ctx, filter) {
  ctx.imageSmoothingEnabled = filter !== "nearest";
  if (filter === "bilinear") ctx.imageSmoothingQuality = "low";
  if (filter === "scaling") ctx.imageSmoothingQuality = "medium";
}

function aligned(align, start, room, size) {
  if (align === "centre") return start + (room - size) / 2;
  if (align === "end") return start + room - size;
  return start;
}

// Cairo samples around an image as transparent (its patterns do not extend); a
// canvas's image clamps at its edge. So each image is kept with a transparent
// border, and drawn from there: a turned or scaled image's edge then fades into
// what lies under it as Cairo's does. The border is 8 pixels, so that the pixels a
// canvas averages when it shrinks an image (by halves, down to an eighth) are the
// image's own pixels taken as Cairo takes them, not pairs across its edge.
const kPad = 8;
function padded(imageData) {
  const canvas = newCanvas(imageData.width + 2 * kPad, imageData.height + 2 * kPad);
  canvas.getContext("2d").putImageData(imageData, kPad, kPad);
  return canvas;
}

// The font's family, then its twins, then its fallback, as a CSS family list: the
// browser takes the first it has, as the Cairo executor does.
const cssFamily = (name) => `"${name.replace(/[\\"]/g, "\\$&")}"`;
const cssFont = (font, size) =>
  `${font.weight} ${size}px ${[font.family, ...(font.twins || []), ...(font.fallback || [])].map(cssFamily).join(", ")}`;

// Chromium sets a glyph that stands upright with its height snapped to the pixel
// grid, whatever its hinting is set to; Cairo sets its outline as it is. Turned by
// a thousandth of a radian (a fiftieth of a pixel across a 20-pixel glyph), it is
// set unhinted.
const kUnsnappedTurn = 0.001;
// Fonts are measured at this size and their metrics scaled.
const kMetricsSize = 1000;

// The faults' changes to an image's map [xx, yx, xy, yy, x0, y0]; a turned image is
// one whose map is not a plain move.
function faultyTransform(fault, op) {
  const [a, b, c, d, e, f] = op.transform;
  if (a === 1 && b === 0 && c === 0 && d === 1) return op.transform;
  const cx = op.width / 2, cy = op.height / 2;
  const px = a * cx + c * cy + e, py = b * cx + d * cy + f;  // where the centre lands
  if (fault === "rotation") {  // the linear part transposed: the turn reversed
    return [a, c, b, d, px - (a * cx + b * cy), py - (c * cx + d * cy)];
  }
  if (fault === "pivot") return [a, b, c, d, px, py];  // its corner put where its centre goes
  return op.transform;
}

export class CanvasExecutor {
  // Masked images kept between the drawings of a series, at most: some 0.5 MB each
  // for a compass dial.
  static kMostKept = 64;

  constructor(bitmaps, { fault = null } = {}) {
    if (fault !== null && !FAULTS.includes(fault)) throw new Error(`no fault "${fault}"`);
    this.bitmaps = bitmaps;
    this.fault = fault;
    this.prepared = new Map();  // lit, transparent-black variants of the bitmaps
    this.masks = new Map();
    this.advances = new Map();  // each font's characters' advances at kMetricsSize
    this.scratch = new Map();  // canvases to draw layers and gauges in, by size and use
    this.kept = new Map();  // masked images of a series of drawings, by slot: {key, ctx}
    this.keptGauges = new Map();  // the drawing each gauge's scratch canvas holds, by slot
  }

  // A cleared canvas of that size, the same one each frame for the same use.
  scratchContext(use, width, height) {
    const key = `${use}:${width}x${height}`;
    let ctx = this.scratch.get(key);
    if (!ctx) {
      ctx = newCanvas(width, height).getContext("2d");
      this.scratch.set(key, ctx);
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalCompositeOperation = "source-over";
    ctx.clearRect(0, 0, width, height);
    return ctx;
  }

  // Draws the drawing into the canvas, which takes its size; between `under` and
  // `over` (canvases of that size drawn before) when given. `keep`: the drawing is
  // one of a series (a live panel's frames), whose masked images are kept from one
  // to the next and drawn again only where they changed.
  draw(drawing, canvas, under = null, over = null, { keep = false } = {}) {
    // Set only when it changes: setting a canvas's size makes its pixels anew.
    if (canvas.width !== drawing.width) canvas.width = drawing.width;
    if (canvas.height !== drawing.height) canvas.height = drawing.height;
    const ctx = canvas.getContext("2d");
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, drawing.width, drawing.height);
    if (under) ctx.drawImage(under, 0, 0);
    this.drawMore(drawing, canvas, { keep });
    if (over) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.drawImage(over, 0, 0);
    }
    return canvas;
  }

  // Draws the drawing over what the canvas holds.
  drawMore(drawing, canvas, { keep = false } = {}) {
    const ctx = canvas.getContext("2d");
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    this.run(ctx, drawing.ops, drawing.gauges || [], { base: [1, 0, 0, 1, 0, 0], ...drawing, keep });
    return canvas;
  }

  pixels(image) {
    const found = image.source === "background" ? this.bitmaps.background
      : this.bitmaps.modules.get(`${image.module}:${image.id}`);
    if (!found) {
      throw new Error(image.source === "background" ? "the panel has no background bitmap"
        : `bitmap ${image.id} of module ${image.module}: not among the bitmaps`);
    }
    return found;
  }

  // The bitmap as drawn: each channel lit, pure black left out where asked, as much
  // of each pixel shown as its alpha says where asked.
  preparedImage(op) {
    const light = this.fault === "lighting" ? [1, 1, 1] : op.light;
    const transparentBlack = op.transparentBlack && this.fault !== "transparency";
    const image = op.image;
    const key = `${image.source}:${image.module}:${image.id}:${transparentBlack}:${op.alpha}:${light}`;
    let canvas = this.prepared.get(key);
    if (canvas) return canvas;
    const source = this.pixels(image);
    const out = new ImageData(source.width, source.height);
    const s = source.data, o = out.data;
    for (let i = 0; i < s.length; i += 4) {
      if (transparentBlack && s[i] === 0 && s[i + 1] === 0 && s[i + 2] === 0) continue;  // stays 0
      o[i] = channel(s[i], light[0]);
      o[i + 1] = channel(s[i + 1], light[1]);
      o[i + 2] = channel(s[i + 2], light[2]);
      o[i + 3] = op.alpha ? s[i + 3] : 255;
    }
    canvas = padded(out);
    this.prepared.set(key, canvas);
    return canvas;
  }

  // Full coverage where the mask's bitmap is not pure black.
  maskImage(image) {
    const key = `${image.module}:${image.id}`;
    let canvas = this.masks.get(key);
    if (canvas) return canvas;
    if (image.source !== "module") throw new Error("only a module's bitmap can be a mask");
    const source = this.pixels(image);
    const out = new ImageData(source.width, source.height);
    const s = source.data, o = out.data;
    for (let i = 0; i < s.length; i += 4) {
      if (s[i] !== 0 || s[i + 1] !== 0 || s[i + 2] !== 0) o[i] = o[i + 1] = o[i + 2] = o[i + 3] = 255;
    }
    canvas = padded(out);
    this.masks.set(key, canvas);
    return canvas;
  }

  // Each operation in the picture's own pixels, which `frame.base` maps into the
  // canvas; the picture is frame.width by frame.height of them.
  run(ctx, ops, gauges, frame) {
    for (const [i, op] of ops.entries()) {
      ctx.save();
      ctx.setTransform(...frame.base);
      switch (op.op) {
        case "fill": this.fill(ctx, op, frame); break;
        case "image": this.image(ctx, op, frame, frame.keep ? `${frame.slot}:${i}` : null); break;
        case "textBox": this.textBox(ctx, op); break;
        case "label": this.label(ctx, op); break;
        case "rect": this.rect(ctx, op); break;
        case "placeGauge": this.placeGauge(ctx, op, gauges, frame.keep); break;
        default: throw new Error(`an operation "${op.op}" this executor does not know`);
      }
      ctx.restore();
    }
  }

  fill(ctx, op, frame) {
    ctx.fillStyle = rgba(op.colour);
    ctx.fillRect(0, 0, frame.width, frame.height);
  }

  // The image through its map; only its part shows, and with a mask only where the
  // mask covers: the image drawn into a layer, cut by the mask, then laid on.
  // `slot`: where in a series of drawings the image stands, its masked layer then
  // kept there and made again only when the image, its map or its mask changed.
  image(ctx, op, frame, slot = null) {
    const transform = this.fault ? faultyTransform(this.fault, op) : op.transform;
    if (!invertible(transform)) return;
    const masked = op.mask && this.fault !== "mask" && invertible(op.mask.transform);
    let target = ctx;
    if (masked) {
      const layer = this.maskedLayer(slot, op, frame, ctx.canvas);
      if (layer.ready) {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.drawImage(layer.ctx.canvas, 0, 0);
        return;
      }
      target = layer.ctx;
      target.setTransform(...frame.base);
    }
    const source = this.preparedImage(op);
    target.save();
    target.transform(...transform);
    const whole = op.part[0] === 0 && op.part[1] === 0 && op.part[2] === op.width && op.part[3] === op.height;
    if (!whole) {
      target.beginPath();
      target.rect(...op.part);
      target.clip();
    }
    setFilter(target, op.filter);
    target.drawImage(source, -kPad, -kPad);
    target.restore();
    if (!masked) return;
    target.globalCompositeOperation = "destination-in";
    target.setTransform(...frame.base);
    target.transform(...op.mask.transform);
    setFilter(target, "scaling");
    target.drawImage(this.maskImage(op.mask.image), -kPad, -kPad);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(target.canvas, 0, 0);
  }

  // The layer a masked image is drawn in: a cleared scratch one, or the one kept in
  // its slot, `ready` when it holds this very image already.
  maskedLayer(slot, op, frame, canvas) {
    const { width, height } = canvas;
    if (slot === null || (!this.kept.has(slot) && this.kept.size >= CanvasExecutor.kMostKept)) {
      return { ctx: this.scratchContext("mask layer", width, height), ready: false };
    }
    const key = JSON.stringify([op, frame.base, width, height]);
    let kept = this.kept.get(slot);
    if (kept?.key === key) return { ctx: kept.ctx, ready: true };
    if (!kept || kept.ctx.canvas.width !== width || kept.ctx.canvas.height !== height) {
      kept = { ctx: newCanvas(width, height).getContext("2d") };
      this.kept.set(slot, kept);
    }
    kept.key = key;
    kept.ctx.setTransform(1, 0, 0, 1, 0, 0);
    kept.ctx.globalCompositeOperation = "source-over";
    kept.ctx.clearRect(0, 0, width, height);
    return { ctx: kept.ctx, ready: false };
  }

  placeGauge(ctx, op, gauges, keep = false) {
    const gauge = gauges[op.gauge];
    if (!gauge) throw new Error("a gauge placed that the drawing does not hold");
    if (!invertible(op.transform)) return;
    const slot = `gauge ${op.gauge}`;
    const width = gauge.width + 2 * kPad, height = gauge.height + 2 * kPad;
    // In a series, a gauge whose drawing did not change is laid on as it was drawn.
    const key = keep ? JSON.stringify(gauge) : null;
    let picture = keep ? this.scratch.get(`${slot}:${width}x${height}`) : null;
    if (!picture || this.keptGauges.get(slot) !== key) {
      picture = this.scratchContext(slot, width, height);
      // Nothing of the gauge shows past its own picture, as in Cairo's of its size;
      // the border stays transparent.
      picture.save();
      picture.beginPath();
      picture.rect(kPad, kPad, gauge.width, gauge.height);
      picture.clip();
      this.run(picture, gauge.ops, [], { base: [1, 0, 0, 1, kPad, kPad], width: gauge.width, height: gauge.height,
                                         keep, slot });
      picture.restore();
      if (keep) this.keptGauges.set(slot, key);
      else this.keptGauges.delete(slot);
    }
    ctx.transform(...op.transform);
    setFilter(ctx, op.filter);
    ctx.drawImage(picture.canvas, -kPad, -kPad);
  }

  rect(ctx, op) {
    ctx.beginPath();
    ctx.rect(...op.rect);
    if (op.fill) {
      ctx.fillStyle = rgba(op.fill);
      ctx.fill();
    }
    if (op.stroke) {
      ctx.setLineDash(op.stroke.dashes);
      ctx.lineDashOffset = 0;
      ctx.lineWidth = op.stroke.width;
      ctx.strokeStyle = rgba(op.stroke.colour);
      ctx.stroke();
    }
  }

  label(ctx, op) {
    ctx.beginPath();
    ctx.rect(...op.clip);
    ctx.clip();
    ctx.font = cssFont(op.font, op.size);
    ctx.textBaseline = "alphabetic";
    ctx.fillStyle = rgba(op.colour);
    ctx.fillText(op.text, op.x, op.y);
  }

  // A character's advance in the font at kMetricsSize pixels, measured once.
  advance(ctx, font, character) {
    const key = `${cssFont(font, kMetricsSize)}|${character}`;
    let w = this.advances.get(key);
    if (w === undefined) {
      ctx.font = cssFont(font, kMetricsSize);
      w = ctx.measureText(character).width;
      this.advances.set(key, w);
    }
    return w;
  }

  // The mean advance of the font's printable ASCII characters at kMetricsSize
  // pixels, as the Cairo executor takes it: what the platform's fonts call their
  // average width.
  meanAdvance(ctx, font) {
    let sum = 0;
    for (let c = 0x20; c < 0x7F; c++) sum += this.advance(ctx, font, String.fromCharCode(c));
    return sum / (0x7F - 0x20);
  }

  // The font's size from the line's height (its ascent plus descent) or its em,
  // narrowed where characters of the mean width, as many as the element holds,
  // would not fit across; each line aligned across, all of them down. Metrics are
  // taken at kMetricsSize pixels and scaled, as outlines scale without hinting.
  //
  // Set as Cairo's text is set: a glyph for each character, each at the advances of
  // those before it, without kerning or shaping, with its origin on the nearest
  // whole pixel (as Cairo's image surfaces place glyphs), and turned by
  // kUnsnappedTurn about it, so that Chromium draws its outline unhinted.
  textBox(ctx, op) {
    const [x, y, w, h] = op.box;
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    ctx.fillStyle = rgba(op.background);
    ctx.fillRect(x, y, w, h);

    ctx.font = cssFont(op.font, kMetricsSize);
    const metrics = ctx.measureText("");
    const ascent = metrics.fontBoundingBoxAscent, descent = metrics.fontBoundingBoxDescent;
    let size = op.emSize > 0 ? op.emSize : kMetricsSize * op.lineHeight / (ascent + descent);
    const mean = this.meanAdvance(ctx, op.font);
    if (op.fitChars > 0 && mean > 0) size = Math.min(size, kMetricsSize * w / (op.fitChars * mean));
    const scale = size / kMetricsSize;
    const lines = op.lines.map((runs) => runs.map((run) => ({
      run, glyphs: Array.from(run.text).map((c) => [c, this.advance(ctx, op.font, c) * scale]),
    })));
    ctx.font = cssFont(op.font, size);
    ctx.textBaseline = "alphabetic";
    const line = (ascent + descent) * scale;
    const top = aligned(op.down, y, h, line * lines.length);
    lines.forEach((runs, l) => {
      const width = runs.reduce((sum, { glyphs }) => glyphs.reduce((s, [, a]) => s + a, sum), 0);
      let left = aligned(this.fault === "alignment" ? "start" : op.across, x, w, width);
      const baseline = Math.round(top + line * l + ascent * scale);
      for (const { run, glyphs } of runs) {
        ctx.fillStyle = rgba(run.colour);
        const start = left;
        for (const [c, a] of glyphs) {
          ctx.save();
          ctx.translate(Math.round(left), baseline);
          ctx.rotate(kUnsnappedTurn);
          ctx.fillText(c, 0, 0);
          ctx.restore();
          left += a;
        }
        if (run.underline) {
          ctx.fillRect(start, top + line * l + ascent * scale + size / 10, left - start, size / 16);
        }
      }
    });
  }
}
