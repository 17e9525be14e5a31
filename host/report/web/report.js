// The flight report: plots of the flight and a player: a flown scenario replayed
// update by update through live.wasm on a canvas (live.js, when the report has it), or
// a recorded flight's frames. In the package's page, the same page in a frame of it:
// the flight played there already (REPORT_LIVE), or its plots so far while a
// recording is read (REPORT.partial, then reportRefresh with more of them).
(function () {
  "use strict";
  const report = window.REPORT;
  let s = report.series;
  document.title = report.title;
  document.getElementById("title").textContent = report.title;
  // A scenario sets its pace and variation; a recorded flight has neither.
  const facts = [report.file, report.updates + " updates"];
  if (report.updatesPerSecond !== null) facts.push(report.updatesPerSecond + " updates a second");
  // As a chart names it: east positive, so -8 is 8° W.
  const v = report.variation;
  if (v !== null) facts.push("variation " + (v === 0 ? "0°" : `${Math.abs(v)}° ${v < 0 ? "W" : "E"}`));
  document.getElementById("scenario").textContent = facts.join(" · ");
  // Paragraphs as written; single line breaks of the scenario file are just spaces.
  document.getElementById("description").textContent =
    report.description.trim().replace(/([^\n])\n(?!\n)/g, "$1 ");

  // Headings wrap between 359.9 and 0, errors between -180 and +180: a step of more
  // than half a turn is a wrap, where the line breaks rather than crosses the plot.
  function gapsAtWrap(values) {
    return values.map((v, i) => (i > 0 && Math.abs(v - values[i - 1]) > 180 ? null : v));
  }

  // A line through the points, lifted at each null. uPlot's own lines join the points
  // that fall in one pixel column, nulls among them, into a vertical stroke; a wrap
  // then draws a comb across the plot where a heading holds near north.
  function brokenLine(u, seriesIdx, idx0, idx1) {
    const xs = u.data[0], ys = u.data[seriesIdx], scale = u.series[seriesIdx].scale;
    const stroke = new Path2D();
    let down = false;
    for (let i = idx0; i <= idx1; i++) {
      const y = ys[i];
      if (y === null || y === undefined) {
        down = false;
        continue;
      }
      const px = u.valToPos(xs[i], "x", true), py = u.valToPos(y, scale, true);
      if (down) stroke.lineTo(px, py);
      else stroke.moveTo(px, py);
      down = true;
    }
    return { stroke, fill: null, clip: null, band: null, gaps: null, flags: 0 };
  }
  const wrapping = (series) => Object.assign({ paths: brokenLine }, series);
  // Right-hand axes wide enough for their numbers and their label.
  const rightAxis = (scale, label) => ({ scale, side: 1, label, size: 70, grid: { show: false } });

  // The player's time on every plot, in a colour no series has: a line of its own over
  // the plot, moved as the player goes, so that playing redraws no plot. The marks are
  // drawn with the plot.
  const kCursorColour = "#c8a600";
  const kMarkColours = { attach: "#555", press: "#9467bd", course: "#1f77b4", readout: "#2ca02c", key: "#d62728", more: "#999" };
  let cursorTime = null;
  const placeCursor = (u) => {
    const x = cursorTime === null ? NaN : u.valToPos(cursorTime, "x");
    u.timeCursor.hidden = !(x >= 0 && x <= u.over.clientWidth);
    u.timeCursor.style.left = x + "px";
  };
  const markTime = {
    hooks: {
      init: [(u) => {
        u.timeCursor = document.createElement("div");
        u.timeCursor.className = "time-cursor";
        u.timeCursor.style.background = kCursorColour;
        u.over.appendChild(u.timeCursor);
      }],
      setSize: [placeCursor],
      draw: [(u) => {
        const ctx = u.ctx;
        const top = u.bbox.top, bottom = u.bbox.top + u.bbox.height;
        const [lo, hi] = [u.scales.x.min, u.scales.x.max];
        ctx.save();
        ctx.lineWidth = 1;
        ctx.setLineDash([2, 3]);
        for (const m of report.marks) {
          if (m.t === null || m.t < lo || m.t > hi) continue;
          const x = Math.round(u.valToPos(m.t, "x", true)) + 0.5;
          ctx.strokeStyle = kMarkColours[m.kind] || "#999";
          ctx.beginPath();
          ctx.moveTo(x, top);
          ctx.lineTo(x, bottom);
          ctx.stroke();
        }
        ctx.restore();
        placeCursor(u);
      }],
      // Zooming one plot zooms them all, and the page says so.
      setScale: [(u, key) => {
        if (key !== "x" || syncing) return;
        syncing = true;
        const { min, max } = u.scales.x;
        for (const other of plots) if (other !== u) other.setScale("x", { min, max });
        syncing = false;
        const whole = min <= s.time[0] && max >= s.time[s.time.length - 1];
        const zoom = document.getElementById("zoom");
        zoom.classList.toggle("zoomed", !whole);
        zoom.textContent = whole
          ? "Drag across a plot to zoom into that time on every plot; a click on a plot goes to that time."
          : `Every plot zoomed to ${min.toFixed(1)}–${max.toFixed(1)} s of the flight: a double-click on ` +
            "a plot shows the whole flight again.";
      }],
    },
  };
  let syncing = false;
  window.reportCursorColour = kCursorColour;

  const width = () => Math.max(600, document.getElementById("plots").clientWidth - 8);
  const plots = [];
  const seriesColours = [];
  window.reportSeriesColours = seriesColours;
  // Each plot's data from the series.
  const plotData = [];
  function plot(id, yLabel, series, dataOf, options = {}) {
    const data = dataOf(s);
    plotData.push(dataOf);
    const opts = Object.assign({
      width: width(), height: 230, plugins: [markTime],
      scales: { x: { time: false } },
      axes: [{ label: "time (s)" }, { label: yLabel }],
      series: [{ label: "time (s)" }].concat(series),
    }, options);
    seriesColours.push(...series.map((one) => one.stroke));
    const u = new uPlot(opts, [s.time].concat(data), document.getElementById(id));
    plots.push(u);
    return u;
  }

  plot("headings", "heading (°)", [
    { label: "magnetic heading", stroke: "#222", width: 2 },
    { label: "DMK (remote magnetic compass) shown", stroke: "#1f77b4", width: 1.5 },
    { label: "DMK sensor (host's reference model)", stroke: "#9ecae1", width: 1, dash: [4, 3], show: false },
    { label: "DGMK (gyro-magnetic compass) shown", stroke: "#d62728", width: 1.5 },
    { label: "DGMK sensor (host's reference model)", stroke: "#f4a582", width: 1, dash: [4, 3], show: false },
  ].map(wrapping), (s) => [gapsAtWrap(s.mag), gapsAtWrap(s.dmkShown), gapsAtWrap(s.dmkSensed),
      gapsAtWrap(s.dgmkShown), gapsAtWrap(s.dgmkSensed)],
  { scales: { x: { time: false }, y: { range: [0, 360] } } });

  plot("errors", "shown − magnetic (°)", [
    { label: "DMK error", stroke: "#1f77b4", width: 1.5 },
    { label: "DGMK error", stroke: "#d62728", width: 1.5 },
  ].map(wrapping), (s) => [gapsAtWrap(s.dmkError), gapsAtWrap(s.dgmkError)],
  { scales: { x: { time: false }, y: { range: [-180, 180] } } });

  plot("lamp", "on / count", [
    { label: "correction lamp lit", stroke: "#2ca02c", width: 2, fill: "rgba(44,160,44,0.15)", scale: "flag" },
    { label: "sync key pressed", stroke: "#9467bd", width: 2, scale: "flag" },
    { label: "cut-out count, host's reference model (lamp from 181)", stroke: "#8c564b", width: 1, scale: "count" },
  ], (s) => [s.lamp, s.sync, s.cutout], {
    scales: { x: { time: false }, flag: { range: [-0.05, 1.05] }, count: { range: [0, 280] } },
    axes: [{ label: "time (s)" }, { scale: "flag", label: "on" }, rightAxis("count", "cut-out count")],
  });

  plot("speed", "speed (km/h)", [
    { label: "true airspeed (km/h)", stroke: "#1f77b4", width: 1.5 },
    { label: "acceleration (km/h per s)", stroke: "#e377c2", width: 1.5, scale: "accel" },
  ], (s) => [s.speed, s.accel], {
    axes: [{ label: "time (s)" }, { label: "speed (km/h)" }, rightAxis("accel", "acceleration (km/h/s)")],
  });

  plot("flight", "degrees", [
    { label: "bank, right (°)", stroke: "#ff7f0e", width: 1.5 },
    { label: "latitude (°)", stroke: "#17becf", width: 1.5, scale: "lat" },
  ], (s) => [s.bank, s.latitude], {
    axes: [{ label: "time (s)" }, { label: "bank (°)" }, rightAxis("lat", "latitude (°)")],
  });

  // The dials named on the panel's frames, where the panel places them.
  const framebox = document.getElementById("framebox");
  const words = { DMK: "DMK: remote magnetic compass", DGMK: "DGMK: gyro-magnetic compass",
                  VykKorrLamp: "correction lamp", DGMK_SoglKey: "sync key" };
  // A gauge placed more than once: every instance shows the one state the module keeps
  // for all of them, and the plots, marks and clicks follow the first.
  const placed = (name) => report.panel.gauges.filter((g) => g.name === name);
  const instance = (g) => {
    const all = placed(g.name);
    return all.length > 1 ? ` ${all.indexOf(g) + 1} of ${all.length}` : "";
  };
  const kShared = "one state for every instance: the plots and marks follow the first";
  // Tags on the dials; the small gauges are named in the line below the frames.
  for (const g of report.panel.gauges.filter((g) => g.w >= 100)) {
    const tag = document.createElement("span");
    tag.className = "gauge-name";
    tag.textContent = g.name + instance(g);
    tag.title = (words[g.name] || g.name) + (instance(g) ? ` (${kShared})` : "");
    tag.style.left = (100 * g.x / report.panel.width) + "%";
    tag.style.top = (100 * g.y / report.panel.height) + "%";
    framebox.appendChild(tag);
  }
  document.getElementById("dials").textContent = report.panel.gauges
    .filter((g) => placed(g.name)[0] === g)
    .map((g) => (words[g.name] || g.name) +
         (placed(g.name).length > 1 ? `, placed ${placed(g.name).length} times (${kShared})` : ""))
    .join(" · ");

  // The player: the flight replayed through live.wasm on the canvas, or the frames.
  const img = document.getElementById("frame");
  const canvas = document.getElementById("panel");
  const scrub = document.getElementById("scrub");
  const clock = document.getElementById("clock");
  const play = document.getElementById("play");
  const rate = document.getElementById("rate");
  const nightButton = document.getElementById("night");
  const note = document.getElementById("player-note");
  const moveCursors = () => plots.forEach(placeCursor);
  const player = { ready: false, errors: [] };
  window.reportPlayer = player;
  const fail = (error) => {
    player.errors.push(String(error?.message ?? error));
    note.textContent = "The panel could not be replayed: " + String(error?.message ?? error);
    console.error(error);
  };

  // A click on a plot goes to its time; dragging zooms instead.
  let seekToTime = () => {};
  for (const u of plots) {
    let downX = null;
    u.over.addEventListener("mousedown", (e) => { downX = e.clientX; });
    u.over.addEventListener("mouseup", (e) => {
      if (downX === null || Math.abs(e.clientX - downX) > 3) return;
      const box = u.over.getBoundingClientRect();
      seekToTime(u.posToVal(e.clientX - box.left, "x"));
    });
  }
  const marksList = document.getElementById("marks");
  for (const m of report.marks) {
    const li = document.createElement("li");
    li.textContent = (m.t === null ? "" : m.t.toFixed(1) + " s: ") + m.text;
    li.style.color = kMarkColours[m.kind] === "#555" ? "" : kMarkColours[m.kind];
    li.addEventListener("click", () => seekToTime(m.t));
    marksList.appendChild(li);
  }
  if (report.turningErrorNote) {
    const turning = document.getElementById("turning-note");
    turning.textContent = report.turningErrorNote;
    turning.hidden = false;
  }

  let timer = null;
  const stop = () => {
    cancelAnimationFrame(timer);
    timer = null;
    play.textContent = "Play";
  };
  // Plays `advance(n)` n updates (or frames) a call at the chosen speed of real time.
  const startPlaying = (perSecond, advance) => {
    play.textContent = "Pause";
    let last = performance.now(), due = 0;
    const frame = (now) => {
      due += (now - last) / 1000 * perSecond * Number(rate.value);
      last = now;
      // Behind by more than a second of flight, the player lets it go.
      due = Math.min(due, perSecond * Number(rate.value));
      const steps = Math.floor(due);
      due -= steps;
      try {
        if (steps > 0 && !advance(steps)) return stop();
      } catch (error) {
        stop();
        return fail(error);
      }
      timer = requestAnimationFrame(frame);
    };
    timer = requestAnimationFrame(frame);
  };

  const fixed = (v, digits) => (v === null || v === undefined ? "—" : v.toFixed(digits));
  // The flight flown (or read) and played in this page, or one the page that holds
  // this one played already.
  async function openPlayed() {
    if (window.REPORT_LIVE) return { live: window.REPORT_LIVE, night: false, played: true };
    const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const words = (b) => new TextDecoder().decode(b);
    const given = report.live;
    const live = await openLive(bytes(LIVE_WASM), (fd, line) => console.log(line));
    const background = given.background
      ? { name: bytes(given.backgroundName), bytes: bytes(given.background) } : null;
    // A recording is read as the host read it, a scenario flown as fly flew it.
    const recorded = Boolean(given.recording);
    live.create({ scenario: words(bytes(given.scenario)), panel: bytes(given.panel), window: bytes(given.window),
                  background, play: !recorded, limits: { updates: given.maxUpdates, presses: given.maxPresses } });
    if (recorded) {
      live.beginRecording(words(bytes(given.recordingName)));
      live.readRecording(bytes(given.recording), true);
    }
    return { live, night: given.night, played: false };
  }
  function replayLive() {
    canvas.hidden = false;
    return openPlayed().then(async ({ live, night, played }) => {
      live.setNight(night);
      const layers = new LayeredDrawing(live, new CanvasExecutor(await decodeBitmaps(live.bitmaps())),
                                        live.layout().gauges.length);
      const rows = live.rows();
      scrub.min = 1;
      scrub.max = rows;
      const table = document.getElementById("numbers");
      const show = () => {
        layers.draw(canvas);
        const n = live.numbers();
        player.numbers = n;
        scrub.value = n.update;
        clock.textContent = `update ${n.update} of ${rows} · t = ${fixed(n.time, 2)} s`;
        cursorTime = n.time;
        const dial = (name, d) => `<tr><th>${name}</th><td>${fixed(d.shows, 2)}°</td><td>course ${fixed(d.course, 0)}°</td>` +
          `<td>${d.readoutVisible ? "“" + d.readout + "”" : ""}</td></tr>`;
        table.innerHTML =
          `<tr><th>magnetic heading</th><td>${fixed(n.magneticHeading, 2)}°</td><th>latitude</th><td>${fixed(n.latitude, 2)}°</td></tr>` +
          `<tr><th>bank</th><td>${fixed(n.bank, 1)}°</td><th>turn rate</th><td>${fixed(n.turnRate, 2)} °/s</td></tr>` +
          dial("DMK shows", n.dmk) + dial("DGMK shows", n.dgmk) +
          `<tr><th>cut-out count</th><td>${n.cutoutCount}</td><th>lamp</th><td>${n.lampLit ? "lit" : "off"}</td></tr>`;
        moveCursors();
        return n;
      };
      const seek = (update) => {
        live.seek(Math.max(1, Math.min(rows, Math.round(update))));
        return show();
      };
      seekToTime = (t) => {
        if (t === null || !Number.isFinite(t)) return;
        seek(live.updateAt(t));
      };
      if (!played) live.update();
      show();
      // What does not change drawn a part further while the page waits, until whole.
      const drawUnder = () => {
        try {
          if (!layers.drawParts()) return;
          show();
          setTimeout(drawUnder, 0);
        } catch (error) {
          fail(error);
        }
      };
      setTimeout(drawUnder, 0);
      // The module's states kept ahead in slices while the page waits: every seek is
      // then a short replay from the nearest.
      const prepare = () => {
        try {
          if (!live.prepare(2000)) setTimeout(prepare, 0);
          else player.prepared = true;
        } catch (error) {
          fail(error);
        }
      };
      setTimeout(prepare, 0);
      scrub.addEventListener("input", () => {
        try { seek(Number(scrub.value)); } catch (error) { fail(error); }
      });
      play.addEventListener("click", () => {
        if (timer) return stop();
        if (player.numbers.update >= rows) seek(1);
        startPlaying(report.updatesPerSecond || 18, (steps) => {
          const at = player.numbers.update;
          const to = Math.min(rows, at + steps);
          for (let n = at; n < to; ++n) live.update();
          show();
          return to < rows;
        });
      });
      nightButton.hidden = false;
      nightButton.addEventListener("click", () => {
        live.setNight(night = !night);
        layers.restart();
        setTimeout(drawUnder, 0);
        nightButton.textContent = night ? "Day" : "Night";
        show();
      });
      nightButton.textContent = night ? "Day" : "Night";
      note.textContent = "The flight replayed through the module itself, built for WebAssembly: " +
        "drag the slider or click a plot to go to an update.";
      Object.assign(player, { ready: true, rows, seek, show, live, seekToTime: (t) => seekToTime(t) });
    });
  }

  function showFrames() {
    const frames = report.frames;
    img.hidden = false;
    scrub.max = Math.max(0, frames.length - 1);
    const show = (i) => {
      const f = frames[i];
      img.src = f.src;
      scrub.value = i;
      // A recorded flight's time is as the simulator served it, a number or not.
      clock.textContent = f.t === null ? "t unknown" : "t = " + f.t.toFixed(1) + " s";
      cursorTime = f.t;
      moveCursors();
    };
    seekToTime = (t) => {
      let best = 0;
      frames.forEach((f, i) => { if (f.t !== null && f.t <= t) best = i; });
      show(best);
    };
    play.addEventListener("click", () => {
      if (timer) return stop();
      if (Number(scrub.value) >= frames.length - 1) show(0);
      // In the flight's own time at the chosen speed, counted in milliseconds: each frame
      // shows until the next one's time (one without a time goes by at once).
      let at = frames[Number(scrub.value)].t ?? 0;
      startPlaying(1000, (ms) => {
        at += ms / 1000;
        let next = Number(scrub.value);
        while (next + 1 < frames.length && !(frames[next + 1].t > at)) ++next;
        if (next !== Number(scrub.value)) show(next);
        return next < frames.length - 1;
      });
    });
    scrub.addEventListener("input", () => show(Number(scrub.value)));
    show(0);
    player.ready = true;
  }

  if (report.partial) {
    clock.textContent = "reading";
    note.textContent = "The recording is being read: the plots grow as its rows are played, and the panel's " +
      "player comes once every row is.";
  } else if (window.REPORT_LIVE || (report.live && !window.NO_LIVE && typeof openLive === "function")) {
    replayLive().catch(fail);
  } else if (report.frames.length > 0) {
    showFrames();
  } else {
    clock.textContent = "no panel";
    note.textContent = report.live
      ? "live.js, the panel's module, is missing beside this page."
      : "This report has no panel to replay the flight on (panelhost said why as it wrote it); " +
        "fly --frames draws the panel's frames as pictures.";
    player.ready = true;
  }

  // The plots follow their column's width: the window's, and the scroll bar that
  // comes once they make the page taller than the window.
  let drawnWidth = width();
  new ResizeObserver(() => {
    if (width() === drawnWidth) return;
    drawnWidth = width();
    plots.forEach((u) => u.setSize({ width: drawnWidth, height: 230 }));
  }).observe(document.getElementById("plots"));
  window.reportPlots = plots;
  // More of the plots while a recording is read: {updates, series}.
  window.reportRefresh = (more) => {
    s = more.series;
    plots.forEach((u, i) => u.setData([s.time].concat(plotData[i](s))));
    report.updates = more.updates;
    clock.textContent = `reading: ${more.updates} updates so far`;
  };
})();
