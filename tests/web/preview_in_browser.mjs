// The designer's preview (`panelhost live --preview`, the package's preview.html) opened
// from file:// in a headless browser (tests/support/browser.mjs) and used as a designer
// uses it: a panel folder chosen through the page's folder picker, its windows listed,
// each shown live and, as `panelhost snapshot` draws it, compared with snapshot's
// picture of the same window (picture_comparison.mjs: the canvas test's tolerance).
// Then folders laid out as an aircraft's, or spoiled, and what the page says of them.
// Usage: node preview_in_browser.mjs PREVIEW.html DESIGNER_FOLDER SNAPSHOTS_DIR WORK_DIR SCREENSHOT.png
// SNAPSHOTS_DIR holds KEY.png, snapshot's picture of each window of the designer's panel.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { kChannel, textChannelOf, kStrayFraction, comparePictures } from "./canvas/picture_comparison.mjs";
import { openEngine, Report } from "../support/browser.mjs";

const [previewPage, designerDir, snapshotsDir, workDir, screenshot] = process.argv.slice(2);
const engine = await openEngine({ exactPictures: true });
const report = new Report();
// CANVAS_DIFFS=1 writes every window's canvas picture and diff into WORK_DIR, not only a failing one's.
const keepDiffs = process.env.CANVAS_DIFFS === "1";
fs.rmSync(workDir, { recursive: true, force: true });
fs.mkdirSync(workDir, { recursive: true });

async function openPreview() {
  const page = await engine.newPage({ viewport: { width: 1400, height: 900 } });
  await page.open(previewPage);
  await page.waitFor(() => window.livePanel?.ready || window.livePanel?.errors.length > 0);
  assert.deepEqual(page.errors, []);
  await page.evaluate(`window.comparePictures = ${comparePictures}`);
  return page;
}

// What the host does not do of the designer's panel file as the simulator would.
const kRatioNote = "panel.cfg: passed over window_size_ratio (line 9): the window is drawn at its own size";

// The folder chosen through the picker (or, where the engine's driver cannot set a
// folder on it, the files of the folder holding the panel file, an aircraft's Panel
// folder's, chosen several at a time); then the window the page shows first, or what
// it refused.
function panelFolder(folder) {
  const panel = fs.readdirSync(folder, { withFileTypes: true })
    .find((e) => e.isDirectory() && e.name.toLowerCase() === "panel");
  return panel ? path.join(folder, panel.name) : folder;
}
// A file's name as the page says it: under the folder's name when the folder was chosen.
const chosenName = (folderName, file) => (engine.picksFolders ? `${folderName}/${file}` : file);
async function choose(page, folder) {
  await page.evaluate(() => { window.livePanel.shown = null; window.livePanel.refusal = null; });
  await page.chooseFolder("#folder", "#files", engine.picksFolders ? folder : panelFolder(folder));
  await page.waitFor(() => window.livePanel.shown || window.livePanel.refusal);
  return page.evaluate(() => ({ shown: window.livePanel.shown, refusal: window.livePanel.refusal,
                                notes: document.getElementById("notes").textContent }));
}
async function showWindow(page, key, asSnapshot) {
  await page.evaluate(() => { window.livePanel.shown = null; });
  await page.click(`#windows button[data-key="${key}"]`);
  await page.waitFor((k) => window.livePanel.shown?.key === k, key);
  if (asSnapshot) {
    await page.evaluate(() => { window.livePanel.shown = null; });
    await page.click("#as-snapshot");
    await page.waitFor((k) => window.livePanel.shown?.key === k && window.livePanel.shown.levelFlight, key);
  }
  return page.evaluate(() => document.getElementById("notes").textContent);
}

// A check on a page of its own, which ends with no error reported by the page.
async function check(name, body) {
  let page;
  await report.step(name, async () => {
    page = await openPreview();
    await body(page);
    assert.deepEqual(page.errors, []);
  });
  await page?.close();
}

await check("the designer's folder chosen, its windows are listed and the first with our gauges shown", async (page) => {
  const { shown, refusal, notes } = await choose(page, designerDir);
  assert.equal(refusal, null);
  assert.equal(shown.key, "Window01");
  const listed = await page.$$eval("#windows button", (buttons) => buttons.map((b) => b.innerText.replace(/\s+/g, " ").trim()));
  assert.deepEqual(listed, [
    "Window00 “GPS” none of our gauges · 1 other",
    "Window01 “Main Panel” 2 of our gauges · 2 others · Panel_Main.bmp",
    "Window02 “Compass Keys” 2 of our gauges · 1 other",
    "VCockpit00 1 of our gauges · 1 other · virtual cockpit · VC_Back.bmp",
  ]);
  assert.equal(notes, kRatioNote, "a sixth field is the gauge's parameters, not passed over");
  const numbers = await page.evaluate(() => window.livePanel.numbers);
  assert.equal(numbers.playing, false, "flown by hand");
});

await check("each window, shown as snapshot draws it, is snapshot's picture of it", async (page) => {
  await choose(page, designerDir);
  for (const key of ["Window01", "Window02", "VCockpit00", "Window00"]) {
    const notes = await showWindow(page, key, true);
    assert.match(await page.text("#status"), / · paused · /, `${key}: held still, and said so`);
    if (key === "Window00") {
      assert.match(notes, /panel\.cfg:7: \[Window00\] holds no gauge of remote_compass; \[Window01\], \[Window02\] and \[VCockpit00\] hold some/);
    }
    const r = await page.evaluate(async ({ always, cairoUrl, channel, textChannel, strayFraction }) => {
      const canvas = document.getElementById("panel");
      const actual = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      return window.comparePictures({ actual, canvas, cairoUrl, drawing: window.livePanel.live.drawing(),
                                      channel, textChannel, strayFraction, always });
    }, { always: keepDiffs, cairoUrl: "data:image/png;base64," + fs.readFileSync(path.join(snapshotsDir, `${key}.png`)).toString("base64"),
         channel: kChannel, textChannel: textChannelOf(engine.name), strayFraction: kStrayFraction });
    assert.equal(r.error, undefined, `${key}: ${r.error}`);
    const line = `${key}: ${r.differing} of ${r.width * r.height} pixels off (at most ${r.allowed}), ` +
                 `the worst by ${r.worst}, in text by ${r.worstText}`;
    if (!r.matches || keepDiffs) {
      fs.writeFileSync(path.join(workDir, `${key}.canvas.png`), Buffer.from(r.canvasUrl.split(",")[1], "base64"));
      fs.writeFileSync(path.join(workDir, `${key}.diff.png`), Buffer.from(r.diffUrl.split(",")[1], "base64"));
    }
    assert.ok(r.matches, `${line}; see ${workDir}`);
    report.note(line);
  }
});

await check("a window of many thousand other makers' gauges is shown at once and drawn whole in parts, as if at once", async (page) => {
  const lines = ["[Window00]", "size_mm=1000,800", "gauge00=other!Below, 90, 90, 200, 200",
                 "gauge01=remote_compass!DMK, 10, 10, 150", "gauge02=other!Between, 120, 120, 100, 100",
                 "gauge03=remote_compass!DGMK, 170, 10, 150"];
  for (let i = 0; i < 20000; ++i) lines.push(`gauge${i + 4}=other!G${i % 100},${(i * 7) % 960},${(i * 13) % 760},40,40`);
  const dir = path.join(workDir, "many_others");
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "panel.cfg"), lines.join("\n") + "\n");
  const { shown, refusal } = await choose(page, dir);
  assert.equal(refusal, null);
  assert.equal(shown.key, "Window00");
  const first = await page.evaluate(() => ({ parts: window.livePanel.layers.parts, complete: window.livePanel.layers.complete,
                                              status: document.getElementById("status").textContent }));
  assert.ok(first.parts > 2, `${first.parts} parts`);
  if (!first.complete) assert.match(first.status, /drawing what does not change, part \d+ of \d+/);
  await page.keyboard.press("0");
  await page.waitFor(() => window.livePanel.layers.complete, null, { timeout: 60000 });
  await page.evaluate(() => window.livePanel.advance(1));
  const r = await page.evaluate(async ({ channel, textChannel, strayFraction }) => {
    const canvas = document.getElementById("panel");
    const actual = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    // The same state drawn whole, at once.
    const { live } = window.livePanel;
    const whole = new CanvasExecutor(await decodeBitmaps(live.bitmaps())).draw(live.drawing(), document.createElement("canvas"));
    return { status: document.getElementById("status").textContent,
             ...await window.comparePictures({ actual, canvas, cairoUrl: whole.toDataURL(), drawing: live.drawing(),
                                               channel, textChannel, strayFraction, always: false }) };
  }, { channel: kChannel, textChannel: textChannelOf(engine.name), strayFraction: kStrayFraction });
  assert.equal(r.error, undefined, r.error);
  assert.doesNotMatch(r.status, /drawing what does not change/);
  assert.ok(r.matches, `${r.differing} of ${r.width * r.height} pixels off (at most ${r.allowed}), the worst by ${r.worst}`);
  report.note(`drawn in ${first.parts} parts: ${r.differing} pixels off the drawing at once, the worst by ${r.worst}`);
});

await check("of a panel file of many thousand windows the first thousand are listed, the one shown among them, and the rest said", async (page) => {
  const lines = [];
  for (let i = 0; i < 1500; ++i) {
    lines.push(`[Window${i}]`, i === 1200 ? "gauge00=remote_compass!DMK, 0, 0" : "gauge00=other!Clock, 0, 0");
  }
  const dir = path.join(workDir, "many_windows");
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "panel.cfg"), lines.join("\n") + "\n");
  const { shown, refusal } = await choose(page, dir);
  assert.equal(refusal, null);
  assert.equal(shown.key, "Window1200");
  const listed = await page.$$eval("#windows li", (items) => items.map((li) => li.querySelector("button")?.dataset.key ?? li.textContent));
  assert.equal(listed.length, 1002);
  assert.deepEqual(listed.slice(998), ["Window998", "Window999", "Window1200",
                                       "and 499 more windows, not listed: the page lists the first 1000"]);
  assert.equal(await page.evaluate(() => window.livePanel.windows.length), 1500);
});

await check("the window shown is live: flown by the keys, its gauges pressed where drawn", async (page) => {
  await choose(page, designerDir);
  await showWindow(page, "Window02", false);
  await page.keyboard.press("0");
  const before = await page.evaluate(() => window.livePanel.numbers);
  for (let i = 0; i < 5; ++i) await page.keyboard.press("ArrowRight");
  await page.evaluate(() => window.livePanel.advance(18 * 40));
  const turning = await page.evaluate(() => window.livePanel.numbers);
  assert.ok(turning.bank > 20, `bank ${turning.bank}`);
  assert.equal(turning.lampLit, true, "the lamp of the Compass Keys window lit in a long turn");
  assert.ok(turning.update > before.update);
  // The sync key, at 100, 10 of the window: held, it slaves the DGMK, not in this window.
  const at = await page.evaluate(() => {
    const g = window.livePanel.layout.gauges.find((x) => x.name === "DGMK_SoglKey");
    const box = document.getElementById("panel").getBoundingClientRect();
    const scale = box.width / window.livePanel.layout.width;
    return { x: box.left + (g.x + g.width / 2) * scale, y: box.top + (g.y + g.height / 2) * scale };
  });
  await page.mouse.move(at.x, at.y);
  assert.equal(await page.evaluate(() => document.getElementById("panel").style.cursor), "pointer");
});

// Folders as a designer may choose them: the aircraft's folder above a Panel folder,
// names in other cases; a bitmap missing, keys unknown, a gauge past the window; no
// panel file at all, one too large, one the reader refuses.
const designerCfg = fs.readFileSync(path.join(designerDir, "panel.cfg"));
function folder(name, files) {
  const dir = path.join(workDir, name);
  for (const [file, content] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.writeFileSync(path.join(dir, file), content);
  }
  return dir;
}
const bitmap = (name) => fs.readFileSync(path.join(designerDir, name));
const cases = [
  { name: "an aircraft's folder, its panel in Panel/ in capitals",
    folder: () => folder("aircraft", { "aircraft.cfg": "[fltsim.0]\n", "Panel/PANEL.CFG": designerCfg,
                                       "Panel/PANEL_MAIN.BMP": bitmap("panel_main.bmp"), "Panel/vc_back.bmp": bitmap("vc_back.bmp") }),
    shown: "Window01", notes: [kRatioNote] },
  { name: "a bitmap missing, a key unknown, a gauge past the window's edge",
    folder: () => folder("spoiled", {
      "panel.cfg": "[Window00]\nfile=missing.bmp\nsize_mm=200,100\nshiny=1\n" +
                   "gauge00=remote_compass!DGMK_SoglKey, 0, 0\ngauge01=remote_compass!DMK, 150, 50, 100\n" }),
    shown: "Window00",
    notes: ["panel.cfg: passed over unknown key shiny (line 4)",
            "panel.cfg:2: background bitmap missing.bmp not found beside the panel file: [Window00] is painted in the panel's paint, 200 x 100 pixels from size_mm",
            "panel.cfg:6: gauge01 remote_compass!DMK at 150, 50, 100 x 117 reaches past the window's right and bottom edges (200 x 100 pixels from size_mm): drawn clipped"] },
  { name: "no panel file", folder: () => folder("empty", { "readme.txt": "no panel here\n" }),
    refusal: engine.picksFolders ? "empty: no panel.cfg in it, nor in a panel folder inside it"
                                 : "no panel.cfg among the files chosen" },
  { name: "a panel file too large", folder: () => folder("large", { "panel.cfg": "; " + "x".repeat(4 << 20) + "\n" }),
    refusal: `${chosenName("large", "panel.cfg")}: the panel file is larger than 4 MiB`,
    read: chosenName("large", "panel.cfg") },
  { name: "a panel file with a bad line", folder: () => folder("bad", { "panel.cfg": "[Window00]\ngauge00=remote_compass!DMK, left, 0\n" }),
    refusal: "panel.cfg:2:29: x \"left\" is not a whole number of pixels", read: chosenName("bad", "panel.cfg") },
];
await check("the flight recorder beside our gauges is listed as such, not among the others, and drawn", async (page) => {
  const got = await choose(page, folder("recorder", {
    "panel.cfg": "[Window00]\ngauge00=remote_compass!DMK, 0, 0\ngauge01=flight_recorder!FlightRecorder, 310, 0\n" +
                 "gauge02=other_maker!Clock, 400, 0, 50\n" }));
  assert.equal(got.refusal, null);
  const listed = await page.$$eval("#windows button", (buttons) => buttons.map((b) => b.innerText.replace(/\s+/g, " ").trim()));
  assert.deepEqual(listed, ["Window00 1 of our gauges · the flight recorder · 1 other"]);
  const recorder = await page.evaluate(() => window.livePanel.layout.gauges[1]);
  assert.equal(recorder.ours, true, "served, its button and lamp drawn");
});

await check("folders laid out as an aircraft's, spoiled, or without a panel file: what the page says", async (page) => {
  for (const c of cases) {
    const got = await choose(page, c.folder());
    if (c.refusal) {
      assert.equal(got.refusal, c.refusal, c.name);
      assert.equal(await page.hidden("#live"), true, `${c.name}: no window shown`);
      // Which file was refused stays said.
      if (c.read) assert.equal(await page.text("#folder-name"), `read ${c.read}`, c.name);
    } else {
      assert.equal(got.refusal, null, c.name);
      assert.equal(got.shown.key, c.shown, c.name);
      assert.deepEqual(got.notes.split("\n"), c.notes, c.name);
    }
  }
});

// Dropped, a folder is read as one chosen through the picker: its Panel folder found,
// its names in any case.
if (engine.dropsFiles) {
  await check("a folder dropped on the page is read as one chosen", async (page) => {
    await page.evaluate(() => { window.livePanel.shown = null; window.livePanel.refusal = null; });
    const at = await page.$eval("#preview", (e) => { const r = e.getBoundingClientRect(); return { x: r.left + 20, y: r.top + 10 }; });
    await page.drop(at.x, at.y, cases[0].folder());
    await page.waitFor(() => window.livePanel.shown || window.livePanel.refusal);
    assert.equal(await page.evaluate(() => window.livePanel.refusal), null);
    assert.equal(await page.evaluate(() => window.livePanel.shown.key), cases[0].shown);
    assert.equal(await page.text("#folder-name"), "read aircraft/Panel/PANEL.CFG; after editing it, choose the folder again");
  });
} else {
  report.note(`not tried in ${engine.title}: a folder dropped (its driver drops no files)`);
}

await check("the screenshot: the designer's main window, live in a turn", async (page) => {
  await choose(page, designerDir);
  await page.keyboard.press("0");
  for (let i = 0; i < 5; ++i) await page.keyboard.press("ArrowRight");
  await page.evaluate(() => window.livePanel.advance(18 * 30));
  await page.mouse.move(0, 0);
  await page.screenshot(screenshot);
});

await engine.close();
report.finish();
