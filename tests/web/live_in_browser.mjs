// The live page (`panelhost live`) opened from file:// in a headless browser
// (tests/support/browser.mjs) and used as a user uses it: keys, clicks and holds on the
// gauges where the page draws them. Time is paused and stepped by the page's own hook,
// so that each check counts updates, not milliseconds.
// Usage: node live_in_browser.mjs HAND_PAGE_DIR SCENARIO_PAGE_DIR SCREENSHOT.png WIDE_PAGE_DIR
import assert from "node:assert/strict";
import path from "node:path";
import { openEngine, Report } from "../support/browser.mjs";

const [handDir, scenarioDir, screenshot, wideDir] = process.argv.slice(2);
const engine = await openEngine();
const report = new Report();

async function openPage(dir, width = 1400) {
  const page = await engine.newPage({ viewport: { width, height: 760 } });
  await page.open(path.join(dir, "index.html"));
  await page.waitFor(() => window.livePanel?.ready || window.livePanel?.errors.length > 0);
  assert.deepEqual(page.errors, []);
  return page;
}
const numbers = (page) => page.evaluate(() => window.livePanel.numbers);
const advance = (page, updates) => page.evaluate((n) => window.livePanel.advance(n), updates);
// Where a point of a gauge's own pixels (its mouse table's) is on the screen.
async function onScreen(page, gaugeName, pick) {
  return page.evaluate(([name, pickText]) => {
    const g = window.livePanel.layout.gauges.find((x) => x.name === name);
    const [l, t, w, h] = eval(pickText)(g.areas);
    const box = document.getElementById("panel").getBoundingClientRect();
    const scale = box.width / window.livePanel.layout.width;
    return { x: box.left + (g.x + (l + w / 2) * g.width / g.ownWidth) * scale,
             y: box.top + (g.y + (t + h / 2) * g.height / g.ownHeight) * scale };
  }, [gaugeName, pick.toString()]);
}
// Shortest signed difference b - a of two headings.
const turned = (a, b) => ((b - a + 540) % 360) - 180;

// A check on a page of its own, which ends with no error reported by the page.
async function check(name, dir, body, width = 1400) {
  let page;
  await report.step(name, async () => {
    page = await openPage(dir, width);
    await body(page);
    assert.deepEqual(page.errors, []);
  });
  await page?.close();
}

await check("the live page loads with no console error and runs on its own", handDir, async (page) => {
  const first = await numbers(page);
  await page.wait(1500);
  const later = await numbers(page);
  assert.ok(later.update > first.update, `update ${first.update} then ${later.update}`);
  const { done, due } = await page.evaluate(() => ({ done: livePanel.updatesDone, due: livePanel.updatesDue }));
  report.note(`${done} updates done of ${due.toFixed(1)} due at ×1`);
});

await check("keys bank the aircraft right and the DMK swings left, as turning from north far north does",
            handDir, async (page) => {
  await page.keyboard.press("0");
  await page.keyboard.press("h");
  await page.keyboard.type("0");
  await page.keyboard.press("Enter");
  await advance(page, 18 * 30);
  const before = await numbers(page);
  for (let i = 0; i < 4; ++i) await page.keyboard.press("ArrowRight");
  await advance(page, 18 * 4);
  const after = await numbers(page);
  assert.ok(after.bank > 15, `bank ${after.bank}`);
  assert.ok(turned(before.trueHeading, after.trueHeading) > 1, `${before.trueHeading} to ${after.trueHeading}`);
  assert.ok(turned(before.dmk.shows, after.dmk.shows) < -10, `DMK ${before.dmk.shows} to ${after.dmk.shows}`);
  for (let i = 0; i < 4; ++i) await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowLeft");
  await advance(page, 18 * 4);
  assert.ok((await numbers(page)).bank < -1, "banked left");
  await page.keyboard.press("l");
  await advance(page, 18 * 4);
  assert.ok(Math.abs((await numbers(page)).bank) < 1e-9, "level");
  // Past the engine's bound the keys step on from the bound it set.
  for (let i = 0; i < 15; ++i) await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowLeft");
  for (let i = 0; i < 10; ++i) await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowDown");
  assert.deepEqual(await page.evaluate(() => [window.livePanel.bankDeg, window.livePanel.accelKmhPerSec]), [55, 25]);
});

await check("a click on the DMK's raise area while paused turns its card at once; the readout shows '  1' " +
            "from the next update and hides after 72", handDir, async (page) => {
  await page.keyboard.press("0");
  assert.match(await page.text("#status"), / · paused · /);
  const raise = await onScreen(page, "DMK", (areas) => areas.find((a) => a[4] === 1));
  await page.mouse.move(raise.x, raise.y);
  assert.equal(await page.evaluate(() => document.getElementById("panel").style.cursor), "n-resize");
  const picture = () => page.evaluate(() => document.getElementById("panel").toDataURL());
  const [before, pictureBefore] = [await numbers(page), await picture()];
  await page.mouse.down();
  await page.mouse.up();
  const clicked = await numbers(page);
  assert.equal(clicked.update, before.update, "no update");
  assert.notEqual(clicked.dmk.card, before.dmk.card, "the card's callback called");
  assert.notEqual(await picture(), pictureBefore, "the card drawn turned");
  assert.equal(clicked.dmk.readoutVisible, false, "the readout waits for the module's timer");
  await advance(page, 1);
  const shown = await numbers(page);
  assert.equal(shown.dmk.readout, "  1");
  assert.equal(shown.dmk.readoutVisible, true);
  assert.equal(shown.dmk.course, 1);
  await advance(page, 71);
  assert.equal((await numbers(page)).dmk.readoutVisible, true, "after 72 updates");
  await advance(page, 1);
  assert.equal((await numbers(page)).dmk.readoutVisible, false, "after 73 updates");
});

await check("holding the sync key slaves the DGMK at about 15°/s", handDir, async (page) => {
  await page.keyboard.press("0");
  await page.keyboard.press("v");
  await page.keyboard.type("-60");  // the magnetic heading moves 72° from the gyro's
  await page.keyboard.press("Enter");
  await advance(page, 18);
  const told = await page.evaluate(() => document.getElementById("numbers").textContent);
  assert.ok(told.includes("variation60.0° W"), "a western variation is named as a chart names it");
  const key = await onScreen(page, "DGMK_SoglKey", (areas) => areas[0]);
  await page.mouse.move(key.x, key.y);
  assert.equal(await page.evaluate(() => document.getElementById("panel").style.cursor), "pointer");
  const before = await numbers(page);
  await page.mouse.down();
  await advance(page, 36);
  await page.mouse.up();
  const held = await numbers(page);
  const rate = turned(before.dgmk.shows, held.dgmk.shows) / 2;
  assert.ok(rate > 12 && rate < 18, `${rate} °/s`);
  assert.ok(Math.abs(turned(held.magneticHeading, held.dgmk.shows)) > 30, "still far off when let go");
  await advance(page, 18 * 10);
  const released = await numbers(page);
  const slow = turned(held.dgmk.shows, released.dgmk.shows) / 10;
  assert.ok(slow >= 0 && slow < 3, `${slow} °/s once let go`);
});

await check("night lights the panel", handDir, async (page) => {
  await page.keyboard.press("0");
  const light = () => page.evaluate(() => {
    const c = document.getElementById("panel");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let red = 0, blue = 0;
    for (let i = 0; i < d.length; i += 4) { red += d[i]; blue += d[i + 2]; }
    return { red, blue };
  });
  const day = await light();
  await page.keyboard.press("n");
  const night = await light();
  assert.equal((await numbers(page)).night, true);
  assert.ok(night.red / night.blue > 1.15 * day.red / day.blue, JSON.stringify({ day, night }));
  await page.keyboard.press("n");
  assert.equal((await numbers(page)).night, false);
});

await check("a turn held long enough lights the lamp", handDir, async (page) => {
  await page.keyboard.press("0");
  for (let i = 0; i < 5; ++i) await page.keyboard.press("ArrowRight");
  await advance(page, 18 * 5);
  assert.equal((await numbers(page)).lampLit, false);
  await advance(page, 18 * 30);
  const lit = await numbers(page);
  assert.equal(lit.lampLit, true);
  assert.equal(lit.correctionOn, false);
  assert.ok(lit.cutoutCount > 0);
  const readout = await onScreen(page, "DGMK", (areas) => areas.find((a) => a[4] === 5));
  await page.mouse.click(readout.x, readout.y);
  await advance(page, 1);
  await page.mouse.move(0, 0);
  await page.screenshot(screenshot);
});

await check("from a scenario the page flies it, and a key takes over", scenarioDir, async (page) => {
  await page.keyboard.press("0");  // time is no control: still the scenario's
  assert.equal((await numbers(page)).playing, true);
  await advance(page, 18 * 90);  // into the demo's full turn
  const turning = await numbers(page);
  assert.equal(turning.playing, true);
  assert.ok(turning.bank > 20, `bank ${turning.bank}`);
  await page.keyboard.press("l");
  await advance(page, 18 * 5);
  const level = await numbers(page);
  assert.equal(level.playing, false);
  assert.ok(Math.abs(level.bank) < 1e-9, `bank ${level.bank}`);
  assert.ok(Math.abs(level.speed - turning.speed) < 1, "the speed it had");
});

// A window wider than the page: the numbers stay beside it, the panel scaled to the room
// left, and the mouse still works the gauges; a dial placed twice is said to be one state.
for (const width of [1000, 1920]) {
  await check(`at ${width} px a wide window is scaled beside its numbers, its knobs still work, and the ` +
              "dial placed twice is said to share one state", wideDir, async (page) => {
    const boxes = await page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return { canvas: box("panel"), numbers: box("numbers"), page: document.documentElement.clientWidth };
    });
    assert.ok(boxes.numbers.left >= boxes.canvas.right && boxes.numbers.top < boxes.canvas.bottom &&
              boxes.numbers.right <= boxes.page, JSON.stringify(boxes));
    assert.match(await page.text("#numbers"), /DMK \(magnetic\): the first of 2 placed \(one state for all of them\)/);
    assert.doesNotMatch(await page.text("#numbers"), /DGMK \(gyro-magnetic\):/);
    assert.match(await page.text("#notes"), /^panel\.cfg:6: DMK is placed 2 times in \[Window00\] \(again at line 8\)/);
    await page.keyboard.press("0");
    const raise = await onScreen(page, "DMK", (areas) => areas.find((a) => a[4] === 1));
    await page.mouse.click(raise.x, raise.y);
    assert.equal((await numbers(page)).dmk.course, 1);
    // The recorder, of the same package, is served and drawn, its click kept by the page.
    const recorder = await page.evaluate(() => window.livePanel.layout.gauges.find((g) => g.name === "FlightRecorder"));
    assert.equal(recorder.ours, true);
    assert.doesNotMatch(await page.text("#notes"), /flight_recorder/);
    const button = await onScreen(page, "FlightRecorder", (areas) => areas[0]);
    await page.mouse.click(button.x, button.y);
    assert.match(await page.text("#told"), /records in the simulator.*This page writes no files/);
    assert.equal(await page.evaluate((i) => { try { window.livePanel.live.click(i, 1, 1); } catch (e) { return e.message; } },
                                     await page.evaluate(() => window.livePanel.layout.gauges.findIndex((g) => g.name === "FlightRecorder"))),
                 "the flight recorder records in the simulator: the page writes no files");
    await page.mouse.click(raise.x, raise.y);
    assert.equal(await page.text("#told"), "", "said until the next click elsewhere");
  }, width);
}

await engine.close();
report.finish();
