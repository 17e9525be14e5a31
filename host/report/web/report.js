// The flight report: plots of the recorded flight and a player for its panel frames.
(function () {
  "use strict";
  const report = window.REPORT;
  const s = report.series;
  document.title = report.title;
  document.getElementById("title").textContent = report.title;
  // A scenario sets its pace and variation; a recorded flight has neither.
  const facts = [report.file, report.updates + " updates"];
  if (report.updatesPerSecond !== null) facts.push(report.updatesPerSecond + " updates a second");
  if (report.variation !== null) facts.push("variation " + report.variation + "°");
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

  let cursorTime = null;
  const markTime = {
    hooks: {
      draw: [(u) => {
        if (cursorTime === null) return;
        const x = u.valToPos(cursorTime, "x", true);
        const ctx = u.ctx;
        ctx.save();
        ctx.strokeStyle = "#d33";
        ctx.lineWidth = 2;
        ctx.beginPath();
        ctx.moveTo(x, u.bbox.top);
        ctx.lineTo(x, u.bbox.top + u.bbox.height);
        ctx.stroke();
        ctx.restore();
      }],
    },
  };

  const width = () => Math.max(600, document.getElementById("plots").clientWidth - 8);
  const plots = [];
  function plot(id, yLabel, series, data, options = {}) {
    const opts = Object.assign({
      width: width(), height: 230, plugins: [markTime],
      scales: { x: { time: false } },
      axes: [{ label: "time (s)" }, { label: yLabel }],
      series: [{ label: "time (s)" }].concat(series),
    }, options);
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
  ].map(wrapping), [gapsAtWrap(s.mag), gapsAtWrap(s.dmkShown), gapsAtWrap(s.dmkSensed),
      gapsAtWrap(s.dgmkShown), gapsAtWrap(s.dgmkSensed)],
  { scales: { x: { time: false }, y: { range: [0, 360] } } });

  plot("errors", "shown − magnetic (°)", [
    { label: "DMK error", stroke: "#1f77b4", width: 1.5 },
    { label: "DGMK error", stroke: "#d62728", width: 1.5 },
  ].map(wrapping), [gapsAtWrap(s.dmkError), gapsAtWrap(s.dgmkError)],
  { scales: { x: { time: false }, y: { range: [-180, 180] } } });

  plot("lamp", "on / count", [
    { label: "correction lamp lit", stroke: "#2ca02c", width: 2, fill: "rgba(44,160,44,0.15)", scale: "flag" },
    { label: "sync key pressed", stroke: "#9467bd", width: 2, scale: "flag" },
    { label: "cut-out count, host's reference model (lamp from 181)", stroke: "#8c564b", width: 1, scale: "count" },
  ], [s.lamp, s.sync, s.cutout], {
    scales: { x: { time: false }, flag: { range: [-0.05, 1.05] }, count: { range: [0, 280] } },
    axes: [{ label: "time (s)" }, { scale: "flag", label: "on" }, rightAxis("count", "cut-out count")],
  });

  plot("speed", "speed (km/h)", [
    { label: "true airspeed (km/h)", stroke: "#1f77b4", width: 1.5 },
    { label: "acceleration (km/h per s)", stroke: "#e377c2", width: 1.5, scale: "accel" },
  ], [s.speed, s.accel], {
    axes: [{ label: "time (s)" }, { label: "speed (km/h)" }, rightAxis("accel", "acceleration (km/h/s)")],
  });

  plot("flight", "degrees", [
    { label: "bank, right (°)", stroke: "#ff7f0e", width: 1.5 },
    { label: "latitude (°)", stroke: "#17becf", width: 1.5, scale: "lat" },
  ], [s.bank, s.latitude], {
    axes: [{ label: "time (s)" }, { label: "bank (°)" }, rightAxis("lat", "latitude (°)")],
  });

  // The dials named on the panel's frames, where the panel places them.
  const framebox = document.getElementById("framebox");
  const words = { DMK: "DMK: remote magnetic compass", DGMK: "DGMK: gyro-magnetic compass",
                  VykKorrLamp: "correction lamp", DGMK_SoglKey: "sync key" };
  // Tags on the dials; the small gauges are named in the line below the frames.
  for (const g of report.panel.gauges.filter((g) => g.w >= 100)) {
    const tag = document.createElement("span");
    tag.className = "gauge-name";
    tag.textContent = g.name;
    tag.title = words[g.name] || g.name;
    tag.style.left = (100 * g.x / report.panel.width) + "%";
    tag.style.top = (100 * g.y / report.panel.height) + "%";
    framebox.appendChild(tag);
  }
  document.getElementById("dials").textContent = report.panel.gauges
    .map((g) => words[g.name] || g.name).join(" · ");

  // The frame player.
  const frames = report.frames;
  const img = document.getElementById("frame");
  const scrub = document.getElementById("scrub");
  const clock = document.getElementById("clock");
  const play = document.getElementById("play");
  scrub.max = Math.max(0, frames.length - 1);
  function show(i) {
    if (!frames.length) {
      clock.textContent = "no frames";
      return;
    }
    const f = frames[i];
    img.src = f.src;
    scrub.value = i;
    // A recorded flight's time is as the simulator served it, a number or not.
    clock.textContent = f.t === null ? "t unknown" : "t = " + f.t.toFixed(1) + " s";
    cursorTime = f.t;
    plots.forEach((u) => u.redraw(false, false));
  }
  let timer = null;
  function stop() {
    clearInterval(timer);
    timer = null;
    play.textContent = "Play";
  }
  play.addEventListener("click", () => {
    if (timer) return stop();
    play.textContent = "Pause";
    timer = setInterval(() => {
      const next = Number(scrub.value) + 1;
      if (next >= frames.length) return stop();
      show(next);
    }, 100);
  });
  scrub.addEventListener("input", () => show(Number(scrub.value)));
  // The plots follow their column's width: the window's, and the scroll bar that
  // comes once they make the page taller than the window.
  let drawnWidth = width();
  new ResizeObserver(() => {
    if (width() === drawnWidth) return;
    drawnWidth = width();
    plots.forEach((u) => u.setSize({ width: drawnWidth, height: 230 }));
  }).observe(document.getElementById("plots"));
  show(0);
  window.reportPlots = plots;
})();
