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
  const kRecorderTold = "The flight recorder records in the simulator: there a click on it starts a recording " +
    "in “Flight recordings” in your documents folder, and the next click stops it. This page writes no files.";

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
    // An angle the module turns an element through, within one turn as a dial reads.
    const turn = (deg) => (deg === null ? null : ((deg % 360) + 360) % 360);
    const dialRows = (key) => [
      ["shows heading", (n) => fixed(n[key].shows, 2) + "°"],
      ["card", (n) => fixed(turn(n[key].card), 2) + "°"],
      ["needle", (n) => fixed(turn(n[key].needle), 2) + "°"],
      ["course", (n) => fixed(n[key].course, 0) + "°"],
      ["readout", (n) => (n[key].readoutVisible ? `“${n[key].readout}”` : "hidden")],
    ];
    // The numbers' table: a group's name (a dial's, with its gauge's) or a row's name
    // and how its value reads.
    const kNumbers = [
      "Aircraft",
      ["true heading", (n) => fixed(n.trueHeading, 2) + "°"],
      ["magnetic heading", (n) => fixed(n.magneticHeading, 2) + "°"],
      ["variation", (n) => fixed(Math.abs(n.variation), 1) + "° " + (n.variation < 0 ? "W" : "E")],
      ["latitude", (n) => fixed(n.latitude, 3) + "°"],
      ["bank", (n) => fixed(Math.abs(n.bank), 1) + "° " + (n.bank > 0.05 ? "right" : n.bank < -0.05 ? "left" : "")],
      ["turn rate", (n) => fixed(n.turnRate, 2) + " °/s"],
      ["speed", (n) => fixed(n.speed, 1) + " km/h"],
      ["acceleration", (n) => fixed(n.acceleration, 1) + " km/h/s"],
      { group: "DMK (magnetic)", gauge: "DMK" }, ...dialRows("dmk"),
      { group: "DGMK (gyro-magnetic)", gauge: "DGMK" }, ...dialRows("dgmk"),
      ["cut-out count", (n) => String(n.cutoutCount)],
      ["correction", (n) => (n.correctionOn ? "on" : "cut out")],
      ["lamp", (n) => (n.lampLit ? "lit" : "off"), (n) => (n.lampLit ? "lamp-on" : "")],
    ];
    // Made once; each frame writes only the cells whose text changed, so that a
    // page left open lays out next to nothing.
    const dialGroups = [];  // {th, group, gauge}
    // A dial placed more than once in the window: its numbers are the first's, and
    // every instance shows the same, for the module keeps one state for all.
    const nameInstances = (layout) => {
      for (const { th, group, gauge } of dialGroups) {
        const placed = layout.gauges.filter((g) => g.ours && g.name === gauge).length;
        th.textContent = placed > 1 ? `${group}: the first of ${placed} placed (one state for all of them)` : group;
      }
    };
    const cells = kNumbers.map((entry) => {
      const tr = $("numbers").insertRow();
      const th = document.createElement("th");
      tr.append(th);
      if (typeof entry === "string" || entry.group) {
        tr.className = "group";
        th.colSpan = 2;
        th.textContent = entry.group ?? entry;
        if (entry.gauge) dialGroups.push({ th, ...entry });
        return null;
      }
      th.textContent = entry[0];
      return { td: tr.insertCell(), text: entry[1], cls: entry[2] };
    });
    const setText = (element, text) => {
      if (element.textContent !== text) element.textContent = text;
    };
    // While it flies on its own, the numbers and the status are written at most this
    // often: more than the eye reads, and each writing lays the page out again.
    const kTextEveryMs = 200;
    let textWrittenMs = -Infinity;
    // The panel drawn; its numbers and status too unless `flying` and written lately.
    const show = (flying = false) => {
      if (!live) return;
      layers.draw(canvas);
      const now = performance.now();
      if (flying && now - textWrittenMs < kTextEveryMs) return;
      textWrittenMs = now;
      const n = live.numbers();
      state.numbers = n;
      for (const cell of cells) {
        if (!cell) continue;
        setText(cell.td, cell.text(n));
        if (cell.cls && cell.td.className !== cell.cls(n)) cell.td.className = cell.cls(n);
      }
      const rate = state.rate === 0 ? "paused" : `×${state.rate}`;
      setText($("status"),
        `${n.playing ? "flying the scenario" : "by hand"} · ${rate} · update ${n.update} · ` +
        `${fixed(n.time, 1)} s · ${state.night ? "night" : "day"}` +
        (state.updatesDropped > 0 ? ` · ${state.updatesDropped} updates let go behind` : "") +
        (layers.complete ? "" : ` · drawing what does not change, part ${layers.partsDrawn} of ${layers.parts}`));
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
        state.rate = 0;  // held still, to be looked at; a rate key flies on
      } else {
        next.update();
      }
      next.setNight(state.night);
      const nextExecutor = new CanvasExecutor(await decodeBitmaps(next.bitmaps()));
      // Its gauges as placed, for a test or a console.
      const nextLayout = next.layout();
      live = next;
      layers = new LayeredDrawing(live, nextExecutor, nextLayout.gauges.length);
      // The panel's column as wide as its picture, or as the room beside the numbers.
      $("panel-column").style.width = `${nextLayout.width + 2}px`;  // and its border
      nameInstances(nextLayout);
      Object.assign(state, { live, layers, layout: nextLayout, held: null, bankDeg: 0, accelKmhPerSec: 0,
                             updatesDone: live.numbers().update });
      due = 0;
      $("notes").textContent = [...notes, ...hostNotes].join("\n");
      show();
      wake();
    };

    // Frames are asked for only when there is something to draw: at a rate whose
    // updates fall due less often than frames, the page sleeps until the next is
    // due; paused, with its layers whole, until a key, a click or a window wakes it.
    const kFrameMs = 1000 / 60;
    let last = null;  // the last frame's time; null after sleeping
    let waiting = false;  // a frame or a timer asked for
    const wake = () => {
      if (waiting) return;
      waiting = true;
      requestAnimationFrame(frame);
    };
    const sleep = () => {
      const perMs = kUpdatesPerSecond * state.rate / 1000;
      if (live && layers.complete && perMs === 0) {
        last = null;
        return;
      }
      const waitMs = live && layers.complete ? (1 - due) / perMs - kFrameMs : 0;
      waiting = true;
      if (waitMs < kFrameMs) requestAnimationFrame(frame);
      else setTimeout(() => requestAnimationFrame(frame), waitMs);
    };
    const frame = (now) => {
      waiting = false;
      try {
        if (!live) {
          last = null;
          return;
        }
        const elapsed = last === null ? 0 : (now - last) / 1000;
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
        if (layers.drawParts() || steps > 0) show(true);
        sleep();
      } catch (error) {
        fail(error);
      }
    };

    const setRate = (rate) => {
      state.rate = rate;
      due = 0;
      show();
      wake();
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
        wake();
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
        $("told").textContent = "";
        if (!h) return;
        // The recorder is drawn, but its clicks are the simulator's.
        if (state.layout.gauges[h.gauge].file.toLowerCase().replace(/\.gau$/, "") === "flight_recorder") {
          $("told").textContent = kRecorderTold;
          return;
        }
        live.click(h.gauge, h.x, h.y);
        if (h.repeats) state.held = h;
        // Paused, the click is drawn at once, as the simulator's next frame draws it.
        if (state.rate === 0) {
          live.callElements();
          show();
        }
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
    wake();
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
      return chosen.files.find((f) => f.lowerPath === wanted) ?? null;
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
      const recorders = w.recorders ?? 0;
      const others = w.gauges - w.ours - recorders;
      const parts = [w.ours === 0 ? "none of our gauges" : `${w.ours} of our gauges`];
      if (recorders > 0) parts.push(recorders === 1 ? "the flight recorder" : `${recorders} flight recorders`);
      if (others > 0) parts.push(`${others} other${others === 1 ? "" : "s"}`);
      if (w.virtualCockpit) parts.push("virtual cockpit");
      if (w.background) parts.push(w.background);
      return parts.join(" · ");
    };

    const show = (w, levelFlight = false) => serially(async () => {
      const name = w.background;
      const file = name ? beside(name) : null;
      const background = file &&
        { name, bytes: await readChecked(chosen.reader, "background bitmap", file.name, file.file) };
      await begin({ panel: chosen.panelBytes, window: w.key, background, play: false, levelFlight });
      shown = w;
      shownPanel = { panel: chosen.panelBytes, window: w.key, background };
      state.shown = { key: w.key, levelFlight };
      $("error").textContent = "";
      state.refusal = null;
      for (const b of list.querySelectorAll("button")) {
        b.setAttribute("aria-pressed", b.dataset.key === w.key ? "true" : "false");
      }
      asSnapshot.hidden = false;
      $("live").hidden = false;
      canvas.focus();
    });

    // What was chosen, each file with its path under the folder chosen and the name it
    // is said by: a folder through its picker, files several at a time (those of one
    // folder: a picker's folder cannot be set by every browser's driver), or a folder
    // dropped on the page.
    const pickedFolder = () => ({
      top: folder.files[0]?.webkitRelativePath.split("/")[0] ?? "",
      files: [...folder.files].map((file) => ({ file, name: file.webkitRelativePath,
                                               path: file.webkitRelativePath.split("/").slice(1).join("/") })),
    });
    const pickedFiles = (files) => ({ top: "", files: [...files].map((file) => ({ file, name: file.name, path: file.name })) });
    // A dropped folder's files, read through its handle (Chromium's, which also reads a
    // page opened from file://) or else its entries (paths from its top: "/TOP/...").
    const droppedFolder = async (handle, entry) => {
      const files = [];
      const fromHandle = async (directory, at) => {
        for await (const [name, child] of directory.entries()) {
          if (child.kind === "directory") await fromHandle(child, `${at}/${name}`);
          else files.push({ file: await child.getFile(), name: `${at}/${name}` });
        }
      };
      const fromEntry = async (directory) => {
        const reader = directory.createReader();
        // readEntries gives a folder's entries in batches, then an empty one.
        for (;;) {
          const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
          if (batch.length === 0) return;
          for (const e of batch) {
            if (e.isDirectory) await fromEntry(e);
            else files.push({ file: await new Promise((resolve, reject) => e.file(resolve, reject)),
                              name: e.fullPath.replace(/^\//, "") });
          }
        }
      };
      const top = handle ? handle.name : entry.name;
      if (handle) await fromHandle(handle, top);
      else await fromEntry(entry);
      return { top, files: files.map(({ file, name }) => ({ file, name, path: name.split("/").slice(1).join("/") })) };
    };

    const choose = (pick) => serially(async () => {
      chosen = null;
      shown = null;
      shownPanel = null;
      state.windows = null;
      list.replaceChildren();
      asSnapshot.hidden = true;
      $("live").hidden = true;
      $("notes").textContent = "";
      $("folder-name").textContent = "";
      const { top, files: picked } = await pick();
      const files = picked.map((f) => ({ ...f, lowerPath: lower(f.path) }));
      const panel = files.find((f) => f.lowerPath === "panel.cfg") ??
                    files.find((f) => f.lowerPath === "panel/panel.cfg");
      if (!panel) {
        throw new Error(top ? `${top}: no panel.cfg in it, nor in a panel folder inside it`
                            : "no panel.cfg among the files chosen");
      }
      const reader = await openLive(wasm);
      const panelName = panel.name;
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
    });
    const files = $("files");
    folder.addEventListener("change", () => choose(pickedFolder));
    files.addEventListener("change", () => choose(() => pickedFiles(files.files)));
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      if (event.defaultPrevented) return;  // taken by a box of its own (a recording's, a scenario's)
      event.preventDefault();
      // What the drop holds is there during the event alone.
      const item = [...event.dataTransfer.items].find((i) => i.kind === "file");
      const handle = item?.getAsFileSystemHandle?.();
      const entry = handle ? null : item?.webkitGetAsEntry?.();
      const dropped = [...event.dataTransfer.files];
      choose(async () => {
        const h = await handle;
        if (h?.kind === "directory" || entry?.isDirectory) return droppedFolder(h, entry);
        return pickedFiles(dropped);
      });
    });
    asSnapshot.addEventListener("click", () => { if (shown) show(shown, true); });
    // Chosen again after an edit, the same folder is read afresh: the picker then
    // reports a change.
    for (const input of [folder, files]) input.addEventListener("click", () => { input.value = ""; });
  }

  function fail(error) {
    state.errors.push(String(error?.message ?? error));
    $("error").textContent = String(error?.message ?? error);
    console.error(error);
  }
})();
