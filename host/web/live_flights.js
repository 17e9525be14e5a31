// The package's page opens a recorded flight, or flies a scenario, and reports it as
// `panelhost render --report` and `fly` do: in the report's own page, its scripts as
// the host copies them beside a report (LIVE.report), in a frame of this one. A
// recording is read by live.wasm, the host's flight reader, in slices of whole lines,
// and played as it is read; the plots grow meanwhile, and the player comes once every
// row is. Both go on the panel window shown, the default panel when none is.
// `shownPanel()`: {panel, window, background} of the window shown, or null.
function openFlights({ wasm, shownPanel, demoScenario, parts }) {
  // A slice read and played takes some 40 ms: the page stays responsive meanwhile.
  const kSliceBytes = 1 << 20;
  // The plots brought up to date at most this often while a recording is read.
  const kRefreshMs = 500;
  const kNewline = 10;
  // Past the longest line the host's reader takes, what has no line end yet goes to it
  // all the same, which says so, rather than waiting for one.
  const kLongestLineBytes = (1 << 20) + 1;
  const $ = (id) => document.getElementById(id);
  let frame = $("report");
  const status = $("flight-status");
  const noteBox = $("recording-note");
  const state = { ready: false, refusal: null, rows: 0, reading: false };
  window.pageFlight = state;
  $("flights").hidden = false;

  // The report's page with its parts in it; its data and the flight played are taken
  // from this page as it opens.
  const inline = (text) => text.replace(/<\/script/gi, "<\\/script");
  const reportPage = () => parts.page
    .replace(/<link rel="stylesheet" href="uPlot.min.css">/, () => `<style>${parts.chartStyle}</style>`)
    .replace(/<link rel="stylesheet" href="report.css">/, () => `<style>${parts.style}</style>`)
    .replace(/<script src="uPlot.iife.min.js"><\/script>/, () => `<script>${inline(parts.chart)}<\/script>`)
    .replace(/<script src="data.js"><\/script>/,
             () => "<script>window.REPORT = parent.pageReport.data; window.REPORT_LIVE = parent.pageReport.live;<\/script>")
    .replace(/<script src="live.js"[^>]*><\/script>/, () => `<script>${inline(parts.live)}<\/script>`)
    .replace(/<script src="report.js"><\/script>/, () => `<script>${inline(parts.script)}<\/script>`);
  // Each page in a frame of its own, in place of the one before, which goes whole (its
  // module's memory with it): a frame is navigated once. One navigated again before its
  // page came (a blank page, then a report) may stay, in WebKit, on the blank one, and
  // no event says so.
  const replaceFrame = (setUp) => {
    const fresh = frame.cloneNode(false);
    fresh.removeAttribute("srcdoc");
    setUp(fresh);
    frame.replaceWith(fresh);
    frame = fresh;
  };
  const showReport = (data, live) => new Promise((resolve) => {
    window.pageReport = { data, live };
    replaceFrame((shown) => {
      shown.onload = () => {
        if (shown.contentWindow.REPORT !== data) return;  // a blank page before it
        // As tall as the report: the page scrolls, not the frame.
        shown.style.height = shown.contentDocument.documentElement.scrollHeight + 20 + "px";
        resolve(shown.contentWindow);
      };
      shown.srcdoc = reportPage();
      shown.hidden = false;
    });
  });

  let work = Promise.resolve();
  const refuse = (error) => {
    state.refusal = String(error?.message ?? error);
    state.reading = false;
    $("error").textContent = state.refusal;
    status.textContent = "";
  };
  const serially = (job) => {
    work = work.then(() => {
      state.ready = false;
      state.refusal = null;
      $("error").textContent = "";
      // The flight before and its report go: its module's memory with them.
      window.pageReport = null;
      replaceFrame((blank) => { blank.hidden = true; });
      return job();
    }).catch(refuse);
    return work;
  };
  const breathe = () => new Promise((resolve) => setTimeout(resolve, 0));
  // A file as the browser gives it, a slice at a time.
  const slice = async (file, from, to) => {
    try {
      return new Uint8Array(await file.slice(from, to).arrayBuffer());
    } catch {
      throw new Error(`${file.name}: cannot be read; changed since it was chosen? Choose it again`);
    }
  };
  const panelOf = () => {
    const shown = shownPanel();
    return { panel: shown?.panel ?? "", window: shown?.window ?? "", background: shown?.background ?? null };
  };

  async function openRecording(files) {
    const chosenAt = performance.now();
    // How soon the plots show, how soon all is ready, and the longest the page was held.
    Object.assign(state, { firstPlotMs: null, readyMs: null, longestSliceMs: 0 });
    const note = files.find((f) => /\.txt$/i.test(f.name));
    const flights = files.filter((f) => f !== note);
    if (flights.length === 0) {
      throw new Error(`${note.name}: a recording's note; its rows are the .csv beside it: choose that too`);
    }
    if (flights.length > 1 || files.length > 2) {
      throw new Error(`${files.length} files chosen: one recording at a time (its .csv, and its .txt if you like)`);
    }
    const rows = flights[0];
    noteBox.hidden = !note;
    noteBox.textContent = note ? await note.text() : "";
    const live = await openLive(wasm);
    live.recordingFits(rows.name, rows.size);  // refused before it is read
    live.create({ scenario: demoScenario, play: false, ...panelOf() });
    live.beginRecording(rows.name);
    state.reading = true;
    // Its lines counted first: the report's plots are spaced for its rows.
    let lines = 0, lastByte = kNewline;
    for (let at = 0; at < rows.size; at += kSliceBytes) {
      const bytes = await slice(rows, at, at + kSliceBytes);
      for (let i = bytes.indexOf(kNewline); i >= 0; i = bytes.indexOf(kNewline, i + 1)) ++lines;
      lastByte = bytes[bytes.length - 1];
      status.textContent = `counting the lines of ${rows.name}: ${Math.round(100 * at / rows.size)} %`;
      await breathe();
    }
    if (lastByte !== kNewline) ++lines;
    let tail = new Uint8Array(0);
    let reported = null, shownAt = 0;
    for (let at = 0; at < rows.size || at === 0; at += kSliceBytes) {
      const last = at + kSliceBytes >= rows.size;
      const read = await slice(rows, at, at + kSliceBytes);
      const sliceStart = performance.now();
      const text = new Uint8Array(tail.length + read.length);
      text.set(tail);
      text.set(read, tail.length);
      // Whole lines only; the rest goes with the next slice.
      const ended = text.lastIndexOf(kNewline) + 1;
      const cut = last || (ended === 0 && text.length > kLongestLineBytes) ? text.length : ended;
      tail = text.slice(cut);
      const done = live.readRecording(text.subarray(0, cut), last);
      state.rows = done.rows;
      if (last) state.warnings = done.warnings;
      if (done.rows > 0 && !reported) {
        live.startReport(Math.max(1, lines - 1));
        live.update();
        reported = true;
      }
      if (reported) live.prepare(kSliceBytes);
      status.textContent = `read ${done.rows} rows of ${rows.name} (${Math.round(100 * Math.min(1, (at + read.length) / rows.size))} %)`;
      // The plots as far as played, at first and then now and then.
      if (reported && (shownAt === 0 || performance.now() - shownAt > kRefreshMs)) {
        const soFar = live.reportSoFar();
        if (shownAt === 0) {
          const page = await showReport(Object.assign(reportShell(rows.name), soFar, { partial: true }), null);
          state.firstPlotMs = performance.now() - chosenAt;
          state.page = page;
        } else {
          state.page.reportRefresh(soFar);
        }
        shownAt = performance.now();
      }
      state.longestSliceMs = Math.max(state.longestSliceMs, performance.now() - sliceStart);
      await breathe();
    }
    while (!live.prepare(100000)) await breathe();
    state.reading = false;
    state.page = await showReport(live.report(), live);
    state.readyMs = performance.now() - chosenAt;
    status.textContent = [`${rows.name}: ${state.rows} rows, replayed through the gauges in this page`,
                          ...state.warnings].join(" · ");
    state.ready = true;
  }

  // What the report's page shows of a recording before its report is gathered.
  const reportShell = (name) => ({
    title: name.replace(/\.[^.]*$/, ""), description: "", file: name, updatesPerSecond: null,
    variation: null, frames: [], marks: [], turningErrorNote: "", live: null,
    panel: { width: 0, height: 0, gauges: [] },
  });

  async function flyScenario(file) {
    noteBox.hidden = true;
    const live = await openLive(wasm);
    live.checkFileSize("scenario", file.name, file.size);
    const text = await file.text();
    live.sourceName(file.name);
    status.textContent = `flying ${file.name}`;
    live.create({ scenario: text, play: true, ...panelOf() });
    live.startReport(Math.max(1, live.rows()));
    live.update();
    while (!live.prepare(20000)) await breathe();
    state.rows = live.rows();
    state.page = await showReport(live.report(), live);
    status.textContent = `${file.name}: ${state.rows} updates, flown in this page as panelhost fly flies it`;
    state.ready = true;
  }

  // Chosen, or dropped on a box: a recording's files together, one scenario.
  const recordingFiles = (files) => serially(() => openRecording([...files]));
  const scenarioFile = (files) => serially(() => {
    if (files.length !== 1) throw new Error("one scenario file at a time");
    return flyScenario(files[0]);
  });
  const input = (id, take) => {
    $(id).addEventListener("change", () => { if ($(id).files.length > 0) take($(id).files); });
    // The same file chosen again is read afresh.
    $(id).addEventListener("click", () => { $(id).value = ""; });
  };
  input("recording", recordingFiles);
  input("scenario-file", scenarioFile);
  for (const [box, take] of [["open-recording", recordingFiles], ["fly-scenario", scenarioFile]]) {
    const area = $(box);
    area.addEventListener("dragover", (event) => {
      event.preventDefault();
      area.classList.add("dropping");
    });
    area.addEventListener("dragleave", () => area.classList.remove("dropping"));
    area.addEventListener("drop", (event) => {
      event.preventDefault();
      area.classList.remove("dropping");
      if (event.dataTransfer.files.length > 0) take(event.dataTransfer.files);
    });
  }
}
