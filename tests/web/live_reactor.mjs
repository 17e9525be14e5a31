// live.wasm under Node, through the page's own wrapper (host/web/live_module.mjs):
// a scenario played in it shows, update by update, what panelhost.wasm's `fly` traced
// of the same scenario; flown by hand it banks, turns and accelerates; the DMK's knob
// area takes a press and its readout shows for 72 updates; the drawing and the
// mouse tables come out whole; a recording read in slices is the recording read whole.
// Usage: node live_reactor.mjs LIVE_WASM PANELHOST_MJS SCENARIO WORK_DIR
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { openLive } from "../../host/web/live_module.mjs";
import { Report } from "../support/browser.mjs";

const [wasmPath, panelhostMjs, scenarioPath, work] = process.argv.slice(2);
const wasm = fs.readFileSync(wasmPath);
const scenario = fs.readFileSync(scenarioPath, "utf8");
const report = new Report();
// Each case in an instance of its own: the module's state is its memory.
let live;
const check = (name, body) => report.step(name, async () => {
  live = await openLive(wasm, (fd, line) => console.log(line));
  body();
});

await check("a played scenario shows what fly traced of it, update by update", () => {
  fs.mkdirSync(work, { recursive: true });
  const tracePath = path.join(work, "trace.csv");
  const fly = spawnSync(process.execPath, [panelhostMjs, "fly", scenarioPath, "--trace", tracePath],
                        { encoding: "utf8" });
  assert.equal(fly.status, 0, fly.stderr);
  const [header, ...rows] = fs.readFileSync(tracePath, "utf8").trim().split("\n");
  const column = Object.fromEntries(header.split(",").map((name, i) => [name, i]));
  live.create({ scenario, play: true });
  rows.forEach((line, i) => {
    const f = line.split(",");
    live.update();
    const n = live.numbers();
    const at = `update ${i + 1}`;
    assert.ok(Math.abs(n.dmk.needle - Number(f[column.dmk_needle])) <= 1e-9, at);
    assert.ok(Math.abs(n.dgmk.needle - Number(f[column.dgmk_needle])) <= 1e-9, at);
    assert.equal(n.dmk.card, Number(f[column.dmk_card]), at);
    assert.equal(n.dgmk.readoutVisible, f[column.dgmk_readout_visible] === "1", at);
    assert.equal(n.lamp, Number(f[column.lamp_image]), at);
  });
  assert.equal(live.playing(), true);
  live.update();  // past its end, flown on by hand
  assert.equal(live.playing(), false);
});

await check("a seek to any update of a played scenario shows what playing up to it showed", () => {
  live.create({ scenario, play: true });
  const total = live.rows();
  const played = [null];
  for (let n = 1; n <= total; ++n) {
    live.update();
    played.push(JSON.stringify(live.numbers()));
  }
  const seekAndCompare = (targets, when) => {
    for (const n of targets) {
      live.seek(n);
      assert.equal(JSON.stringify(live.numbers()), played[n], `update ${n} ${when}`);
    }
  };
  // Back and forth across the kept states' stretches, to both ends and back.
  const targets = [1, total, 700, 65, 64, 63, 129, 128, 1, total - 1, Math.floor(total / 2), 2];
  seekAndCompare(targets, "after playing");
  assert.equal(live.updateAt(-1), 1);
  assert.equal(live.updateAt(1e9), total);
  assert.throws(() => live.seek(0), /no update 0/);
  assert.throws(() => live.seek(total + 1), /no update/);
});

await check("a seek before the scenario was played through reaches it, and states kept ahead leave the panel where it was", () => {
  live.create({ scenario, play: true });
  live.update();
  const total = live.rows();
  live.seek(total - 3);
  const far = JSON.stringify(live.numbers());
  live.seek(5);
  const near = JSON.stringify(live.numbers());
  let calls = 0;
  while (!live.prepare(500)) {
    assert.equal(JSON.stringify(live.numbers()), near, "the panel stays at update 5");
    assert.ok(++calls < total, "preparing ends");
  }
  live.seek(total - 3);
  assert.equal(JSON.stringify(live.numbers()), far);
  live.seek(total);
  live.update();  // past its end, flown on by hand: nothing to seek in
  assert.throws(() => live.seek(1), /no longer played/);
});

await check("flown by hand, a bank right turns right and an acceleration speeds up", () => {
  live.create({ scenario });
  for (let i = 0; i < 18; ++i) live.update();
  const before = live.numbers();
  assert.equal(before.playing, false);
  live.setBank(20);
  live.setAcceleration(10);
  for (let i = 0; i < 18 * 5; ++i) live.update();
  const after = live.numbers();
  assert.ok(Math.abs(after.bank - 20) < 1e-9, `bank ${after.bank}`);
  assert.ok(after.turnRate > 1, `turn rate ${after.turnRate}`);
  assert.ok(after.trueHeading > before.trueHeading + 5, `heading ${after.trueHeading}`);
  assert.ok(after.speed > before.speed + 30, `speed ${after.speed}`);
  live.setHeading(270);
  live.setLatitude(-40);
  live.setVariation(-5);
  live.update();
  const jumped = live.numbers();
  assert.ok(Math.abs(jumped.latitude + 40) < 0.01 && Math.abs(jumped.trueHeading - 270) < 1, JSON.stringify(jumped));
  assert.ok(Math.abs(jumped.magneticHeading - 275) < 1, `magnetic ${jumped.magneticHeading}`);
  assert.throws(() => live.setLatitude(95), /latitude/);
});

await check("a bank or an acceleration asked beyond its bounds is set at the bound, which the page is told", () => {
  assert.throws(() => live.setBank(10), /not made yet/);
  live.create({ scenario });
  live.update();
  assert.deepEqual([75, -1e9, Infinity, 20, -0.5].map((deg) => live.setBank(deg)), [60, -60, 60, 20, -0.5]);
  assert.deepEqual([45, -31, 12.5].map((k) => live.setAcceleration(k)), [30, -30, 12.5]);
  assert.throws(() => live.setBank(NaN), /a bank is a number/);
  assert.throws(() => live.setAcceleration(NaN), /an acceleration is a number/);
  live.setBank(90);
  for (let i = 0; i < 18 * 10; ++i) live.update();
  assert.ok(Math.abs(live.numbers().bank - 60) < 1e-9, `bank ${live.numbers().bank}`);
});

await check("a press on the DMK's raise area shows '  1' for 72 updates", () => {
  live.create({ scenario });
  const layout = live.layout();
  const index = layout.gauges.findIndex((g) => g.name === "DMK");
  const raise = layout.gauges[index].areas.find((a) => a[4] === 1);  // the up-arrow cursor
  assert.ok(raise, JSON.stringify(layout.gauges[index]));
  live.update();
  assert.equal(live.click(index, raise[0] + 1, raise[1] + 1), true);
  assert.equal(live.click(index, -5, -5), false);
  const shown = [];
  for (let i = 0; i < 74; ++i) {
    live.update();
    const n = live.numbers();
    shown.push(n.dmk.readoutVisible);
    if (i === 0) assert.equal(n.dmk.readout, "  1");
  }
  assert.equal(shown.lastIndexOf(true), 71, shown.join(" "));
});

await check("a point of the window is found in the area of the top gauge of ours under it, scaled as placed", () => {
  // The DMK drawn at 150 pixels of its own 300, another maker's box over it, the sync key beside.
  const panel = "[Window00]\nsize_mm=600,400\ngauge00=remote_compass!DMK, 100, 50, 150\n" +
    "gauge01=other!Box, 100, 50, 150, 150\ngauge02=remote_compass!DGMK_SoglKey, 300, 50\n";
  live.create({ scenario, panel });
  live.update();
  const { gauges } = live.layout();
  const inside = (x, y, [l, t, w, h]) => x >= l && x < l + w && y >= t && y < t + h;
  for (const [index, name] of [[0, "DMK"], [2, "DGMK_SoglKey"]]) {
    const g = gauges[index];
    assert.equal(g.name, name);
    for (const area of g.areas) {
      const [l, t, w, h, cursor, repeats] = area;
      const x = g.x + (l + w / 2) * g.width / g.ownWidth, y = g.y + (t + h / 2) * g.height / g.ownHeight;
      const hit = live.hit(x, y);
      assert.ok(hit, `${name} at ${x}, ${y}`);
      assert.deepEqual([hit.gauge, hit.cursor, hit.repeats], [index, cursor, repeats]);
      assert.ok(inside(hit.x, hit.y, area), JSON.stringify(hit));
      assert.equal(live.click(hit.gauge, hit.x, hit.y), true);
    }
  }
  const dmk = gauges[0];
  const bare = [...Array(dmk.ownWidth).keys()].find((x) => !dmk.areas.some((a) => inside(x, 0, a)));
  assert.notEqual(bare, undefined);
  for (const [x, y] of [[dmk.x + bare * dmk.width / dmk.ownWidth, dmk.y], [5, 5], [dmk.x + dmk.width, dmk.y + 1],
                        [NaN, 60], [Infinity, Infinity], [-1e300, 60]]) {
    assert.equal(live.hit(x, y), null, `at ${x}, ${y}`);
  }
});

await check("the drawing, the bitmaps it names and the mouse tables come out whole", () => {
  live.create({ scenario });
  live.update();
  const drawing = live.drawing();
  assert.equal(drawing.kind, "panel");
  assert.deepEqual(drawing.gauges.map((g) => g.gauge).sort(), ["DGMK", "DGMK_SoglKey", "DMK", "VykKorrLamp"]);
  const bitmaps = live.bitmaps();
  for (const g of drawing.gauges) {
    for (const op of g.ops.filter((o) => o.op === "image" && o.image.source === "module")) {
      assert.ok(bitmaps.bitmaps.some((b) => b.module === op.image.module && b.id === op.image.id));
    }
  }
  const layout = live.layout();
  const key = layout.gauges.find((g) => g.name === "DGMK_SoglKey");
  assert.deepEqual(key.areas.map((a) => a[5]), [true]);  // the sync key repeats while held
  live.setNight(true);
  assert.equal(live.drawing().lighting.lighting, "night");
});

await check("a panel file's window is shown, and its notes said", () => {
  assert.throws(() => live.create({ scenario: "name = 3" }), /scenario/);
  const panel = "[Window00]\ngauge00=remote_compass!DMK, 0, 0, 150\ngauge01=other!Clock, 200, 0\nnonsense=1\n";
  assert.throws(() => live.create({ scenario, panel, window: "Window07" }), /Window07/);
  const notes = live.create({ scenario, panel });
  const layout = live.layout();
  assert.deepEqual(layout.gauges.map((g) => [g.name, g.ours, g.width]), [["DMK", true, 150], ["Clock", false, 64]]);
  assert.ok(notes.some((n) => n.includes("nonsense")), notes.join("\n"));
  assert.throws(() => live.create({ scenario, panel }), /once/);
});

await check("a window's background bitmap not handed over is noted", () => {
  const folder = new URL("../render/designer_panel/", import.meta.url);
  const panel = fs.readFileSync(new URL("panel.cfg", folder), "utf8");
  const without = live.create({ scenario, panel });
  assert.ok(without.some((n) => n.includes("Panel_Main.bmp not found")), without.join("\n"));
});

await check("a window's background bitmap handed over, in any case, sizes and paints the window", () => {
  const folder = new URL("../render/designer_panel/", import.meta.url);
  const panel = fs.readFileSync(new URL("panel.cfg", folder), "utf8");
  const bytes = fs.readFileSync(new URL("panel_main.bmp", folder));
  const notes = live.create({ scenario, panel, background: { name: "PANEL_main.bmp", bytes } });
  assert.ok(!notes.some((n) => n.includes("not found")), notes.join("\n"));
  const layout = live.layout();
  assert.deepEqual([layout.width, layout.height], [400, 220]);
  live.update();
  assert.ok(live.drawing().ops.some((o) => o.op === "image" && o.image.source === "background"));
});

await check("a panel file's windows are listed by the module's reader, with what it passed over", () => {
  const panel = new TextEncoder().encode("\uFEFF[Window Titles]\r\nWindow01=Compass\r\n[Window00]\r\nshiny=1\r\n" +
    "gauge00=other!GPS, 0, 0\r\n[Window01]\r\nfile=Back.bmp ; the panel\r\nident=COMPASS\r\n" +
    "gauge00=remote_compass!DMK, 0, 0\r\ngauge01=REMOTE_COMPASS.gau!DGMK, 300, 0\r\n[VCockpit01]\r\ngauge00=x!ADI, 0, 0\r\n");
  const listing = live.windows("panel.cfg", panel);
  assert.deepEqual(listing.notes, ["panel.cfg: passed over unknown key shiny (line 4)"]);
  assert.equal(listing.drawn, 1);
  assert.deepEqual(listing.windows.map((w) => [w.key, w.title, w.ident, w.virtualCockpit, w.background, w.gauges, w.ours]), [
    ["Window00", "", "", false, "", 1, 0],
    ["Window01", "Compass", "COMPASS", false, "Back.bmp", 2, 2],
    ["VCockpit01", "", "", true, "", 1, 0],
  ]);
  assert.equal(live.windows("panel.cfg", new TextEncoder().encode("gauge00=x!ADI, 0, 0\n")).drawn, -1);
  assert.throws(() => live.windows("p.cfg", new TextEncoder().encode("[Window00]\n")), /^Error: p\.cfg: no gauge lines/);
});

await check("text of the engine's that is not UTF-8 is read with each bad byte as U+FFFD, as in the drawing", () => {
  // A name cut inside a sequence: a page's decoder would make the two bytes one U+FFFD;
  // the engine's JSON holds one for each, as the drawing's does.
  const name = Uint8Array.from([0x70, 0xE2, 0x82, 0x2E, 0x63, 0x66, 0x67, 0xFF]);
  const listing = live.windows(name, new TextEncoder().encode("[Window00]\nshiny=1\ngauge00=remote_compass!DMK, 0, 0\n"));
  assert.deepEqual(listing.notes, ["p\uFFFD\uFFFD.cfg\uFFFD: passed over unknown key shiny (line 2)"]);
});

await check("a panel file's line the reader cannot read costs only what it describes, and is noted", () => {
  const panel = new TextEncoder().encode("[Window00]\r\nsize_mm=1280\r\ngauge00=remote_compass!DMK, 0, 0\r\n" +
    "gauge01=remote_compass!DGMK, 0\r\n[Window01]\r\nbackground_color=1, 2\r\ngauge00=x!ADI, 0, 0\r\n");
  const listing = live.windows("panel.cfg", panel);
  assert.deepEqual(listing.notes, [
    "panel.cfg:4:9: 2 fields where the form is gaugeNN=FILE!GAUGE, x, y[, w[, h]]: the gauge line is left out",
    "panel.cfg:6:18: 2 fields where the form is background_color=R, G, B: [Window01] is left out",
  ]);
  assert.deepEqual(listing.windows.map((w) => [w.key, w.gauges]), [["Window00", 1]]);
});

await check("a panel folder's files beyond their limits are refused before they are read, by name", () => {
  const cases = [
    ["panel file", 4 << 20, null],
    ["panel file", (4 << 20) + 1, "Panel/panel.cfg: the panel file is larger than 4 MiB"],
    ["background bitmap", 64 << 20, null],
    ["background bitmap", 2 ** 40, "Panel/panel.cfg: the background bitmap is larger than 64 MiB"],
  ];
  for (const [kind, bytes, message] of cases) {
    if (message === null) {
      live.checkFileSize(kind, "Panel/panel.cfg", bytes);
    } else {
      assert.throws(() => live.checkFileSize(kind, "Panel/panel.cfg", bytes), { message });
    }
  }
});

// Three hours and ten minutes: beyond the 200000 updates flown by default.
const longFlight = "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n[[legs]]\nkind = \"straight\"\nseconds = 11400\n";

await check("a scenario longer than the default limit is refused by the leg that passes it", () => {
  assert.throws(() => live.create({ scenario: longFlight, play: true }),
                { message: "scenario:5: this leg takes the flight beyond 200000 updates" });
});

await check("a scenario is flown within the limits the command that wrote the page flew it in", () => {
  for (const [updates, presses] of [[0, 10], [2.5, 10], [1000001, 10], [10, -1]]) {
    assert.throws(() => live.create({ scenario, limits: { updates, presses } }),
                  { message: "limits are whole numbers, 1 or more, and at most 1000000 updates" });
  }
  live.create({ scenario: longFlight, play: true, limits: { updates: 250000, presses: 1e15 } });
  assert.equal(live.rows(), 205202);
  live.seek(205202);
  assert.ok(Math.abs(live.numbers().time - 11400) < 0.1, live.numbers().time);
});

await check("a background bitmap handed over with a picture beyond the limit is refused", () => {
  const bytes = new Uint8Array(54);
  const header = new DataView(bytes.buffer);
  bytes.set([0x42, 0x4d]);
  header.setInt32(18, 10000, true);
  header.setInt32(22, -10000, true);
  const panel = "[Window00]\nfile=big.bmp\ngauge00=remote_compass!DMK, 0, 0\n";
  assert.throws(() => live.create({ scenario, panel, background: { name: "big.bmp", bytes } }),
                { message: "big.bmp: the background bitmap is 10000 x 10000 pixels, more than the 25 million a panel picture may have" });
});

await check("the snapshot's level flight flown into a panel made by hand shows what snapshot's caption says", () => {
  live.create({ scenario });
  live.flyLevelFlight();
  const n = live.numbers();
  assert.equal(n.update, 100);
  assert.equal(n.magneticHeading, 75);
  assert.deepEqual([n.dmk.course, n.dmk.readoutVisible, n.dgmk.course, n.dgmk.readoutVisible], [30, true, 340, false]);
  live.update();
  const on = live.numbers();
  assert.equal(on.update, 101);
  // on a great circle from there: the heading moves a little, the variation stays
  assert.ok(Math.abs(on.trueHeading - 80) < 1e-3 && on.variation === 5 && Math.abs(on.speed - 450) < 1e-6,
            JSON.stringify(on));
  assert.throws(() => live.flyLevelFlight(), /before its first update/);
});

// A recording read as the page reads it: in slices of whole lines of `sliceBytes`,
// played and reported as read (the report spaced by its lines counted); the rows read.
function readRecording(live, bytes, sliceBytes) {
  const lines = bytes.reduce((n, b) => n + (b === 10 ? 1 : 0), 0) + (bytes.at(-1) === 10 ? 0 : 1);
  live.create({ scenario });
  live.beginRecording("turns.csv");
  let tail = new Uint8Array(0), rows = 0, started = false;
  for (let at = 0; at < bytes.length; at += sliceBytes) {
    const last = at + sliceBytes >= bytes.length;
    const text = new Uint8Array([...tail, ...bytes.subarray(at, at + sliceBytes)]);
    const cut = last ? text.length : text.lastIndexOf(10) + 1;
    tail = text.slice(cut);
    rows = live.readRecording(text.subarray(0, cut), last).rows;
    if (rows > 0 && !started) {
      live.startReport(lines - 1);
      live.update();
      started = true;
    }
    if (started) live.prepare(1e6);
  }
  assert.equal(live.prepare(1e6), true);
  return rows;
}

await report.step("a recording read in slices of any size is the recording read whole", async () => {
  // With CRLF line ends, blank lines among the rows and no line end at its last.
  const text = fs.readFileSync(new URL("../../flights/southern_turns.csv", import.meta.url), "utf8")
    .trim().split("\n").map((line, i) => (i % 500 === 7 ? line + "\r\n\r\n" : line + "\r\n")).join("").trimEnd();
  const bytes = new TextEncoder().encode(text);
  const read = async (sliceBytes) => {
    const one = await openLive(wasm);
    const rows = readRecording(one, bytes, sliceBytes);
    const report = one.report();
    const shown = [1, 2, 64, 65, 2000, rows].map((n) => { one.seek(n); return one.numbers(); });
    return { rows, report, shown };
  };
  const whole = await read(bytes.length);
  assert.equal(whole.rows, 4320);
  assert.equal(whole.report.updates, 4320);
  for (const sliceBytes of [1000, 4096, 65536]) {
    assert.deepEqual(await read(sliceBytes), whole, `in slices of ${sliceBytes} bytes`);
  }
});

await report.step("a recording whose lines miscount its rows is reported as one that counts them", async () => {
  // 20000 rows, a point every 2 of them; with blank lines, 20000 and more lines count
  // a point every 3 until the rows are read.
  const [header, ...data] = fs.readFileSync(new URL("../../flights/southern_turns.csv", import.meta.url), "utf8")
    .trim().split("\n");
  const rows = [...data, ...data, ...data, ...data, ...data].slice(0, 20000);
  const reported = async (lines) => {
    const one = await openLive(wasm);
    const bytes = new TextEncoder().encode(lines.join("\n") + "\n");
    assert.equal(readRecording(one, bytes, 65536), 20000);
    return one.report();
  };
  const counted = await reported([header, ...rows]);
  assert.equal(counted.series.time.length, 10000);
  assert.deepEqual(await reported([header, "", ...rows.slice(0, 9000), "", "", ...rows.slice(9000)]), counted);
});

report.finish();
