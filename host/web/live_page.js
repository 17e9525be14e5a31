// The live panel page: live.wasm (inlined, as base64) driven at the simulator's 18
// updates a second of real time, times the rate chosen; its drawing carried out on the
// canvas after each frame's updates; the keyboard flying the aircraft and the mouse
// pressing the gauges through their own mouse tables. `LIVE` (written into the page
// by `panelhost live`) holds the module, the scenario, the panel file and whether to
// fly the scenario. openLive, decodeBitmaps and CanvasExecutor come before it.
(async () => {
  const kUpdatesPerSecond = 18;
  const kRates = [0, 1, 4, 16, 60];
  // Behind by more than this much flight, the page lets the missed updates go.
  const kMostBehindSeconds = 1;
  const kBankStepDeg = 5;
  const kAccelStepKmhPerSec = 5;
  // The cursors of the mouse tables, as the simulator numbers them.
  const kCursors = { 1: "n-resize", 2: "s-resize", 5: "pointer" };

  const $ = (id) => document.getElementById(id);
  const canvas = $("panel");
  const state = {
    ready: false, rate: 1, updatesDone: 0, updatesDue: 0, updatesDropped: 0, held: null,
    bankDeg: 0, accelKmhPerSec: 0, night: false, errors: [],
  };
  window.livePanel = state;

  try {
    const bytes = Uint8Array.from(atob(LIVE.wasm), (c) => c.charCodeAt(0));
    const live = await openLive(bytes);
    state.live = live;
    const background = LIVE.background &&
      { name: LIVE.background.name, bytes: Uint8Array.from(atob(LIVE.background.bytes), (c) => c.charCodeAt(0)) };
    const notes = live.create({ scenario: LIVE.scenario, panel: LIVE.panel, window: LIVE.window, background,
                                play: LIVE.play });
    $("title").textContent = LIVE.title;
    $("notes").textContent = notes.join("\n");
    const executor = new CanvasExecutor(await decodeBitmaps(live.bitmaps()));
    const layout = live.layout();
    state.layout = layout;

    const fixed = (v, digits) => (v === null ? "—" : v.toFixed(digits));
    const row = (name, value, cls = "") => `<tr><th>${name}</th><td class="${cls}">${value}</td></tr>`;
    const group = (name) => `<tr class="group"><th colspan="2">${name}</th></tr>`;
    const dialRows = (d) => row("shows heading", fixed(d.shows, 2) + "°") +
      row("card", fixed(d.card, 2) + "°") + row("needle", fixed(d.needle, 2) + "°") +
      row("course", fixed(d.course, 0) + "°") + row("readout", d.readoutVisible ? `“${d.readout}”` : "hidden");
    const show = () => {
      executor.draw(live.drawing(), canvas);
      const n = live.numbers();
      state.numbers = n;
      $("numbers").innerHTML =
        group("Aircraft") +
        row("true heading", fixed(n.trueHeading, 2) + "°") +
        row("magnetic heading", fixed(n.magneticHeading, 2) + "°") +
        row("variation", fixed(n.variation, 1) + "° " + (n.variation < 0 ? "W" : "E")) +
        row("latitude", fixed(n.latitude, 3) + "°") +
        row("bank", fixed(Math.abs(n.bank), 1) + "° " + (n.bank > 0.05 ? "right" : n.bank < -0.05 ? "left" : "")) +
        row("turn rate", fixed(n.turnRate, 2) + " °/s") +
        row("speed", fixed(n.speed, 1) + " km/h") +
        row("acceleration", fixed(n.acceleration, 1) + " km/h/s") +
        group("DMK (magnetic)") + dialRows(n.dmk) +
        group("DGMK (gyro-magnetic)") + dialRows(n.dgmk) +
        row("cut-out count", String(n.cutoutCount)) +
        row("correction", n.correctionOn ? "on" : "cut out") +
        row("lamp", n.lampLit ? "lit" : "off", n.lampLit ? "lamp-on" : "");
      const rate = state.rate === 0 ? "paused" : `×${state.rate}`;
      $("status").textContent =
        `${n.playing ? "flying the scenario" : "by hand"} · ${rate} · update ${n.update} · ` +
        `${fixed(n.time, 1)} s · ${state.night ? "night" : "day"}` +
        (state.updatesDropped > 0 ? ` · ${state.updatesDropped} updates let go behind` : "");
    };

    // One update; a repeating area held down is pressed again before it, as the
    // simulator repeats a held button.
    const step = () => {
      if (state.held) live.click(state.held.gauge, state.held.x, state.held.y);
      live.update();
      state.updatesDone += 1;
    };
    const takeOver = () => {
      if (live.playing()) {
        live.takeOver();
        const n = live.numbers();
        state.bankDeg = n.bank;
        state.accelKmhPerSec = n.acceleration;
        live.setBank(state.bankDeg);
        live.setAcceleration(state.accelKmhPerSec);
      }
    };

    let last = performance.now();
    let due = 0;
    const frame = (now) => {
      try {
        const elapsed = (now - last) / 1000;
        last = now;
        due += elapsed * kUpdatesPerSecond * state.rate;
        state.updatesDue += elapsed * kUpdatesPerSecond * state.rate;
        const most = kMostBehindSeconds * kUpdatesPerSecond * Math.max(1, state.rate);
        if (due > most) {
          state.updatesDropped += Math.floor(due - most);
          due -= Math.floor(due - most);
        }
        let steps = 0;
        while (due >= 1) {
          step();
          due -= 1;
          ++steps;
        }
        if (steps > 0) show();
        requestAnimationFrame(frame);
      } catch (error) {
        fail(error);
      }
    };

    const setRate = (rate) => {
      state.rate = rate;
      due = 0;
      show();
    };
    const jumpForm = (form, input, jump) => {
      $(form).addEventListener("submit", (event) => {
        event.preventDefault();
        try {
          takeOver();
          jump(Number($(input).value));
          $("error").textContent = "";
        } catch (error) {
          $("error").textContent = error.message;
        }
        $(input).blur();
        canvas.focus();
        show();
      });
    };
    jumpForm("jump-heading", "heading", (v) => live.setHeading(v));
    jumpForm("jump-latitude", "latitude", (v) => live.setLatitude(v));
    jumpForm("jump-variation", "variation", (v) => live.setVariation(v));

    const keys = {
      ArrowLeft: () => live.setBank(state.bankDeg = Math.max(-60, state.bankDeg - kBankStepDeg)),
      ArrowRight: () => live.setBank(state.bankDeg = Math.min(60, state.bankDeg + kBankStepDeg)),
      l: () => live.setBank(state.bankDeg = 0),
      ArrowUp: () => live.setAcceleration(state.accelKmhPerSec = Math.min(30, state.accelKmhPerSec + kAccelStepKmhPerSec)),
      ArrowDown: () => live.setAcceleration(state.accelKmhPerSec = Math.max(-30, state.accelKmhPerSec - kAccelStepKmhPerSec)),
      c: () => live.setAcceleration(state.accelKmhPerSec = 0),
      h: () => $("heading").focus(),
      a: () => $("latitude").focus(),
      v: () => $("variation").focus(),
      0: () => setRate(0), 1: () => setRate(kRates[1]), 2: () => setRate(kRates[2]),
      3: () => setRate(kRates[3]), 4: () => setRate(kRates[4]),
      ".": () => { setRate(0); step(); show(); },
      n: () => { live.setNight(state.night = !state.night); show(); },
    };
    document.addEventListener("keydown", (event) => {
      if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
      const action = keys[event.key.length === 1 ? event.key.toLowerCase() : event.key];
      if (!action) return;
      event.preventDefault();
      try {
        if (!["0", "1", "2", "3", "4", ".", "n"].includes(event.key.toLowerCase())) takeOver();
        action();
      } catch (error) {
        fail(error);
      }
    });

    // The gauge under a point of the canvas, and the point in the gauge's own pixels
    // (its mouse table's), and the area of the table that holds it.
    const hit = (event) => {
      const box = canvas.getBoundingClientRect();
      const px = (event.clientX - box.left) * canvas.width / box.width;
      const py = (event.clientY - box.top) * canvas.height / box.height;
      for (let i = layout.gauges.length - 1; i >= 0; --i) {
        const g = layout.gauges[i];
        if (!g.ours || px < g.x || py < g.y || px >= g.x + g.width || py >= g.y + g.height) continue;
        const x = Math.floor((px - g.x) * g.ownWidth / g.width);
        const y = Math.floor((py - g.y) * g.ownHeight / g.height);
        const area = g.areas.find(([l, t, w, h]) => x >= l && x < l + w && y >= t && y < t + h);
        return { gauge: i, x, y, area };
      }
      return null;
    };
    canvas.addEventListener("mousemove", (event) => {
      const h = hit(event);
      canvas.style.cursor = h?.area ? (kCursors[h.area[4]] ?? "default") : "default";
    });
    canvas.addEventListener("mousedown", (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      canvas.focus();
      try {
        takeOver();
        const h = hit(event);
        if (!h?.area) return;
        live.click(h.gauge, h.x, h.y);
        if (h.area[5]) state.held = h;
      } catch (error) {
        fail(error);
      }
    });
    const release = () => { state.held = null; };
    canvas.addEventListener("mouseup", release);
    canvas.addEventListener("mouseleave", release);
    window.addEventListener("blur", release);

    // For a test, or a console: so many updates at once, then drawn.
    state.advance = (updates) => {
      for (let i = 0; i < updates; ++i) step();
      show();
    };
    live.update();
    state.updatesDone = 1;
    show();
    canvas.focus();
    state.ready = true;
    requestAnimationFrame((now) => { last = now; requestAnimationFrame(frame); });
  } catch (error) {
    fail(error);
  }

  function fail(error) {
    state.errors.push(String(error?.message ?? error));
    $("error").textContent = String(error?.message ?? error);
    console.error(error);
  }
})();
