// The live panel page: live.wasm (inlined, as base64) driven at the simulator's 18
// updates a second of real time, times the rate chosen; its drawing carried out on the
// canvas after each frame's updates; the keyboard flying the aircraft and the mouse
// pressing the gauges through their own mouse tables. `LIVE` (written into the page
// by `panelhost live`) holds the module, the scenario, the panel file and whether to
// fly the scenario; in the preview (`panelhost live --preview`) no panel: the user
// chooses a panel folder, whose panel.cfg and bitmaps the page reads and hands to the
// module. openLive, LayeredDrawing, decodeBitmaps and CanvasExecutor come before it.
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
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  // The module of the window shown and its drawing's layers; none yet in the preview
  // before a folder is chosen.
  let live = null;
  let layers = null;
  let due = 0;

  try {
    // Compiled once: each window shown is an instance of its own.
    const wasm = await WebAssembly.compile(fromBase64(LIVE.wasm));
    $("title").textContent = LIVE.title;
    document.title = LIVE.title;

    const fixed = (v, digits) => (v === null ? "—" : v.toFixed(digits));
    const row = (name, value, cls = "") => `<tr><th>${name}</th><td class="${cls}">${value}</td></tr>`;
    const group = (name) => `<tr class="group"><th colspan="2">${name}</th></tr>`;
    // An angle the module turns an element through, within one turn as a dial reads.
    const turn = (deg) => (deg === null ? null : ((deg % 360) + 360) % 360);
    const dialRows = (d) => row("shows heading", fixed(d.shows, 2) + "°") +
      row("card", fixed(turn(d.card), 2) + "°") + row("needle", fixed(turn(d.needle), 2) + "°") +
      row("course", fixed(d.course, 0) + "°") + row("readout", d.readoutVisible ? `“${d.readout}”` : "hidden");
    const show = () => {
      if (!live) return;
      layers.draw(canvas);
      const n = live.numbers();
      state.numbers = n;
      $("numbers").innerHTML =
        group("Aircraft") +
        row("true heading", fixed(n.trueHeading, 2) + "°") +
        row("magnetic heading", fixed(n.magneticHeading, 2) + "°") +
        row("variation", fixed(Math.abs(n.variation), 1) + "° " + (n.variation < 0 ? "W" : "E")) +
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
        (state.updatesDropped > 0 ? ` · ${state.updatesDropped} updates let go behind` : "") +
        (layers.complete ? "" : ` · drawing what does not change, part ${layers.partsDrawn} of ${layers.parts}`);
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
        state.bankDeg = live.setBank(n.bank);
        state.accelKmhPerSec = live.setAcceleration(n.acceleration);
      }
    };

    // A window made in a fresh instance of the module, whose state is its globals,
    // zero at load only; its first update done, or the snapshot's level flight.
    // `hostNotes`: what the host that wrote the page said of the panel beside the
    // page's own notes (the modules it could not serve).
    const begin = async ({ panel, window: name, background, play, levelFlight = false, hostNotes = [] }) => {
      const next = await openLive(wasm);
      const notes = next.create({ scenario: LIVE.scenario, panel, window: name, background, play });
      if (levelFlight) {
        next.flyLevelFlight();
      } else {
        next.update();
      }
      next.setNight(state.night);
      const nextExecutor = new CanvasExecutor(await decodeBitmaps(next.bitmaps()));
      // Its gauges as placed, for a test or a console.
      const nextLayout = next.layout();
      live = next;
      layers = new LayeredDrawing(live, nextExecutor, nextLayout.gauges.length);
      Object.assign(state, { live, layers, layout: nextLayout, held: null, bankDeg: 0, accelKmhPerSec: 0,
                             updatesDone: live.numbers().update });
      due = 0;
      $("notes").textContent = [...notes, ...hostNotes].join("\n");
      show();
    };

    let last = performance.now();
    const frame = (now) => {
      try {
        if (!live) {
          last = now;
          requestAnimationFrame(frame);
          return;
        }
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
        // The layers that do not change drawn further each frame until they are whole.
        if (layers.drawParts() || steps > 0) show();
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
        if (!live) return;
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
      // A step on from what the engine set, which holds it within its bounds.
      ArrowLeft: () => { state.bankDeg = live.setBank(state.bankDeg - kBankStepDeg); },
      ArrowRight: () => { state.bankDeg = live.setBank(state.bankDeg + kBankStepDeg); },
      l: () => { state.bankDeg = live.setBank(0); },
      ArrowUp: () => { state.accelKmhPerSec = live.setAcceleration(state.accelKmhPerSec + kAccelStepKmhPerSec); },
      ArrowDown: () => { state.accelKmhPerSec = live.setAcceleration(state.accelKmhPerSec - kAccelStepKmhPerSec); },
      c: () => { state.accelKmhPerSec = live.setAcceleration(0); },
      h: () => $("heading").focus(),
      a: () => $("latitude").focus(),
      v: () => $("variation").focus(),
      0: () => setRate(0), 1: () => setRate(kRates[1]), 2: () => setRate(kRates[2]),
      3: () => setRate(kRates[3]), 4: () => setRate(kRates[4]),
      ".": () => { setRate(0); step(); show(); },
      n: () => {
        live.setNight(state.night = !state.night);
        layers.restart();
        show();
      },
    };
    document.addEventListener("keydown", (event) => {
      if (!live || event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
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

    // Where a press at the mouse's point of the canvas goes, as the engine finds it.
    const hit = (event) => {
      const box = canvas.getBoundingClientRect();
      return live.hit((event.clientX - box.left) * canvas.width / box.width,
                      (event.clientY - box.top) * canvas.height / box.height);
    };
    canvas.addEventListener("mousemove", (event) => {
      if (!live) return;
      const h = hit(event);
      canvas.style.cursor = h ? (kCursors[h.cursor] ?? "default") : "default";
    });
    canvas.addEventListener("mousedown", (event) => {
      if (event.button !== 0 || !live) return;
      event.preventDefault();
      canvas.focus();
      try {
        takeOver();
        const h = hit(event);
        if (!h) return;
        live.click(h.gauge, h.x, h.y);
        if (h.repeats) state.held = h;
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
      if (!live) return;
      for (let i = 0; i < updates; ++i) step();
      show();
    };
    if (LIVE.preview) {
      preview(begin, wasm);
    } else {
      const background = LIVE.background && { name: LIVE.background.name, bytes: fromBase64(LIVE.background.bytes) };
      // The panel file's bytes as read: it may be in any code page.
      await begin({ panel: fromBase64(LIVE.panel), window: LIVE.window, background, play: LIVE.play,
                    hostNotes: LIVE.notes ?? [] });
      canvas.focus();
    }
    state.ready = true;
    requestAnimationFrame((now) => { last = now; requestAnimationFrame(frame); });
  } catch (error) {
    fail(error);
  }

  // The preview: a panel folder chosen, its panel.cfg found as the simulator finds an
  // aircraft's (in the folder, or in its panel folder, in any case), its windows listed
  // by the module's own reader, and the one chosen shown live with the bitmap its
  // file= names beside the panel file. What the user's files hold that the module
  // refuses is said on the page, and the page waits for another folder.
  function preview(begin, wasm) {
    $("preview").hidden = false;
    $("live").hidden = true;
    $("scenario-keys").hidden = true;
    const folder = $("folder");
    const list = $("windows");
    const asSnapshot = $("as-snapshot");
    // Names compared as the simulator's file system compares them: in any case (of
    // ASCII letters, as the host's reader compares them).
    const lower = (text) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());
    // The windows listed at most; a panel file may hold tens of thousands.
    const kMostListed = 1000;
    let chosen = null;  // {files, panelName, panelBytes, panelFolder, windows}
    let shown = null;   // the window shown, from chosen.windows
    let shownPanel = null;  // what it was made of: {panel, window, background}
    // A recording opened, or a scenario flown, goes on the window shown.
    openFlights({ wasm, shownPanel: () => shownPanel, demoScenario: LIVE.scenario, parts: LIVE.report });
    let work = Promise.resolve();
    const serially = (job) => {
      work = work.then(job).catch((error) => refuse(error));
      return work;
    };
    const refuse = (error) => {
      $("error").textContent = String(error?.message ?? error);
      state.refusal = $("error").textContent;
    };

    // The file at a path relative to the panel file's folder (backslashes as the
    // panel file writes them), or null.
    const beside = (relative) => {
      const parts = [...chosen.panelFolder];
      for (const part of relative.split(/[\\/]/)) {
        if (part === "" || part === ".") continue;
        if (part === "..") {
          if (parts.length === 0) return null;  // not within the folder chosen
          parts.pop();
        } else {
          parts.push(lower(part));
        }
      }
      const wanted = parts.join("/");
      return chosen.files.find((f) => f.lowerPath === wanted)?.file ?? null;
    };
    const readChecked = async (reader, kind, name, file) => {
      reader.checkFileSize(kind, name, file.size);
      try {
        return new Uint8Array(await file.arrayBuffer());
      } catch {
        // A browser reads a file only as it was when chosen.
        throw new Error(`${name}: cannot be read; changed since the folder was chosen? Choose the folder again`);
      }
    };

    const windowName = (w) => (w.key === "" ? "(the lines before any section)" : w.key) +
      (w.title ? ` “${w.title}”` : "");
    const describe = (w) => {
      const others = w.gauges - w.ours;
      const parts = [w.ours === 0 ? "none of our gauges" : `${w.ours} of our gauges`];
      if (others > 0) parts.push(`${others} other${others === 1 ? "" : "s"}`);
      if (w.virtualCockpit) parts.push("virtual cockpit");
      if (w.background) parts.push(w.background);
      return parts.join(" · ");
    };

    const show = (w, levelFlight = false) => serially(async () => {
      const name = w.background;
      const file = name ? beside(name) : null;
      const background = file &&
        { name, bytes: await readChecked(chosen.reader, "background bitmap", file.webkitRelativePath, file) };
      await begin({ panel: chosen.panelBytes, window: w.key, background, play: false, levelFlight });
      shown = w;
      shownPanel = { panel: chosen.panelBytes, window: w.key, background };
      state.shown = { key: w.key, levelFlight };
      if (levelFlight) {
        state.rate = 0;  // held still, to be looked at; a rate key flies on
      }
      $("error").textContent = "";
      state.refusal = null;
      for (const b of list.querySelectorAll("button")) {
        b.setAttribute("aria-pressed", b.dataset.key === w.key ? "true" : "false");
      }
      asSnapshot.hidden = false;
      $("live").hidden = false;
      canvas.focus();
    });

    folder.addEventListener("change", () => serially(async () => {
      chosen = null;
      shown = null;
      shownPanel = null;
      state.windows = null;
      list.replaceChildren();
      asSnapshot.hidden = true;
      $("live").hidden = true;
      $("notes").textContent = "";
      $("folder-name").textContent = "";
      const files = [...folder.files].map((file) => {
        const parts = file.webkitRelativePath.split("/");
        return { file, lowerPath: lower(parts.slice(1).join("/")) };
      });
      const top = folder.files[0]?.webkitRelativePath.split("/")[0] ?? "";
      const panel = files.find((f) => f.lowerPath === "panel.cfg") ??
                    files.find((f) => f.lowerPath === "panel/panel.cfg");
      if (!panel) {
        throw new Error(`${top || "the folder"}: no panel.cfg in it, nor in a panel folder inside it`);
      }
      const reader = await openLive(wasm);
      const panelName = panel.file.webkitRelativePath;
      $("folder-name").textContent = `read ${panelName}`;
      const panelBytes = await readChecked(reader, "panel file", panelName, panel.file);
      const listing = reader.windows("panel.cfg", panelBytes);
      // The folder's reader: it lists the windows and checks the files' sizes, and holds no panel.
      chosen = { files, panelName, panelBytes, panelFolder: panel.lowerPath.split("/").slice(0, -1),
                 windows: listing.windows, reader };
      state.windows = listing.windows;
      $("folder-name").textContent += "; after editing it, choose the folder again";
      $("notes").textContent = listing.notes.join("\n");
      // A list the page can hold: the first windows, the one drawn first among them,
      // and a line for the rest.
      const listed = listing.windows.slice(0, kMostListed).map((w, i) => [w, i]);
      if (listing.drawn >= kMostListed) listed.push([listing.windows[listing.drawn], listing.drawn]);
      const items = listed.map(([w, i]) => {
        const item = document.createElement("li");
        const button = document.createElement("button");
        button.dataset.key = w.key;
        button.textContent = windowName(w);
        const more = document.createElement("small");
        more.textContent = describe(w);
        button.append(more);
        if (w.ours === 0) button.classList.add("none-of-ours");
        // Only the first of the sections can be one without a header, and it is
        // named only by being the first holding our gauges.
        button.disabled = w.key === "" && i !== listing.drawn;
        button.addEventListener("click", () => show(w));
        item.append(button);
        return item;
      });
      const unlisted = listing.windows.length - listed.length;
      if (unlisted > 0) {
        const item = document.createElement("li");
        item.className = "unlisted";
        item.textContent = `and ${unlisted} more window${unlisted === 1 ? "" : "s"}, not listed: ` +
          `the page lists the first ${kMostListed}`;
        items.push(item);
      }
      list.replaceChildren();
      list.append(...items);
      const first = listing.windows[listing.drawn >= 0 ? listing.drawn : 0];
      if (first.key !== "" || listing.drawn === 0) show(first);
    }));
    asSnapshot.addEventListener("click", () => { if (shown) show(shown, true); });
    // Chosen again after an edit, the same folder is read afresh: the picker then
    // reports a change.
    folder.addEventListener("click", () => { folder.value = ""; });
  }

  function fail(error) {
    state.errors.push(String(error?.message ?? error));
    $("error").textContent = String(error?.message ?? error);
    console.error(error);
  }
})();
