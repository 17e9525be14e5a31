// The flight report: plots of the recorded flight and a player for its panel frames.
(function () {
  "use strict";
  const report = window.REPORT;
  const s = report.series;
  document.title = report.title;
  document.getElementById("title").textContent = report.title;
  document.getElementById("scenario").textContent =
    report.scenario + " · " + report.updatesPerSecond + " updates a second · variation " +
    report.variation + "°";
  // Paragraphs as written; single line breaks of the scenario file are just spaces.
  document.getElementById("description").textContent =
    report.description.trim().replace(/([^\n])\n(?!\n)/g, "$1 ");

  // Headings wrap at 360: break the line there rather than draw across the plot.
  function gapsAtWrap(values) {
    return values.map((v, i) => (i > 0 && Math.abs(v - values[i - 1]) > 180 ? null : v));
  }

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

  const width = () => Math.max(600, document.getElementById("plots").clientWidth - 16);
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
    { label: "DMK shown", stroke: "#1f77b4", width: 1.5 },
    { label: "DMK sensor (host's reference model)", stroke: "#9ecae1", width: 1, dash: [4, 3], show: false },
    { label: "DGMK shown", stroke: "#d62728", width: 1.5 },
    { label: "DGMK sensor (host's reference model)", stroke: "#f4a582", width: 1, dash: [4, 3], show: false },
  ], [gapsAtWrap(s.mag), gapsAtWrap(s.dmkShown), gapsAtWrap(s.dmkSensed),
      gapsAtWrap(s.dgmkShown), gapsAtWrap(s.dgmkSensed)],
  { scales: { x: { time: false }, y: { range: [0, 360] } } });

  plot("errors", "shown − magnetic (°)", [
    { label: "DMK error", stroke: "#1f77b4", width: 1.5 },
    { label: "DGMK error", stroke: "#d62728", width: 1.5 },
  ], [s.dmkError, s.dgmkError]);

  plot("lamp", "on / count", [
    { label: "lamp lit", stroke: "#2ca02c", width: 2, fill: "rgba(44,160,44,0.15)", scale: "flag" },
    { label: "sync key pressed", stroke: "#9467bd", width: 2, scale: "flag" },
    { label: "turn count, host's reference model (cut out above 180)", stroke: "#8c564b", width: 1, scale: "count" },
  ], [s.lamp, s.sync, s.cutout], {
    scales: { x: { time: false }, flag: { range: [-0.05, 1.05] }, count: { range: [0, 280] } },
    axes: [{ label: "time (s)" }, { scale: "flag", label: "on" },
           { scale: "count", side: 1, label: "turn count", grid: { show: false } }],
  });

  plot("flight", "degrees", [
    { label: "bank, right (°)", stroke: "#ff7f0e", width: 1.5 },
    { label: "latitude (°)", stroke: "#17becf", width: 1.5, scale: "lat" },
  ], [s.bank, s.latitude], {
    axes: [{ label: "time (s)" }, { label: "bank (°)" },
           { scale: "lat", side: 1, label: "latitude (°)", grid: { show: false } }],
  });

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
    clock.textContent = "t = " + f.t.toFixed(1) + " s";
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
  window.addEventListener("resize", () => plots.forEach((u) => u.setSize({ width: width(), height: 230 })));
  show(0);
  window.reportPlots = plots;
})();
