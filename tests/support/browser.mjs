// The one way the browser tests and benchmarks open a browser engine and tell what
// they found. An engine is opened by name (BROWSER_ENGINE, else Chromium) and its pages
// are used through the calls of `EnginePage` alone, so that an engine driven another
// way (Firefox over WebDriver BiDi, WebKit through WebKitWebDriver) is one more entry
// of kEngines with its own page of the same calls; a test does not change for it.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

// What a test may ask of an engine beyond a plain page:
//   fileAccess     a page from file:// may read other files beside it (no server)
//   exactPictures  colours and glyphs drawn as the pictures it is compared with were
//                  (picture_comparison.mjs): colours as sRGB, outlines unhinted as
//                  the Cairo executor sets its text
// Each engine turns them into its own settings.
const kChromiumQuiet = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                        "--disable-component-update", "--disable-sync"];
const kChromiumFileAccess = ["--allow-file-access-from-files"];
const kChromiumExactPictures = ["--force-color-profile=srgb", "--font-render-hinting=none"];

// An executable on PATH, or the variable's if set.
function program(variable, names) {
  if (process.env[variable]) return process.env[variable];
  const found = execFileSync("sh", ["-c", names.map((n) => `command -v ${n}`).join(" || ") + " || true"])
    .toString().trim();
  if (!found) throw new Error(`no ${names.join(" or ")} on PATH (or set ${variable})`);
  return found;
}

// Its driver loaded only when an engine is opened: a test under Node alone reports
// through this module without it.
async function launchPuppeteer(options) {
  const { default: puppeteer } = await import("puppeteer-core");
  const browser = await puppeteer.launch({ headless: true, defaultViewport: null, ...options });
  return {
    version: (await browser.version()).replace(/^(Headless)?Chrome\/|^firefox\//, ""),
    // Each page in a context of its own: nothing of another page is kept.
    async newPage({ viewport, beforeScripts } = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport ?? kViewport);
      if (beforeScripts) await page.evaluateOnNewDocument(beforeScripts);
      return new PuppeteerPage(page, () => context.close());
    },
    close: () => browser.close(),
  };
}

function launchChromium({ fileAccess, exactPictures }) {
  return launchPuppeteer({
    executablePath: program("CHROMIUM", ["chromium", "chromium-browser"]),
    // As root, Chromium runs only without its sandbox.
    args: ["--no-sandbox", ...kChromiumQuiet, ...(fileAccess ? kChromiumFileAccess : []),
           ...(exactPictures ? kChromiumExactPictures : [])],
  });
}

// Firefox over WebDriver BiDi. Its colours are left as the page gives them (no colour
// management), its text as the system's fonts are set.
function launchFirefox({ fileAccess, exactPictures }) {
  return launchPuppeteer({
    browser: "firefox",
    protocol: "webDriverBiDi",
    executablePath: program("FIREFOX", ["firefox-esr", "firefox"]),
    extraPrefsFirefox: {
      ...(fileAccess ? { "security.fileuri.strict_origin_policy": false } : {}),
      ...(exactPictures ? { "gfx.color_management.mode": 0 } : {}),
    },
  });
}

// WebKitGTK's MiniBrowser through WebKitWebDriver (classic WebDriver, a driver and its
// session a page), on the X display it is given, else on an Xvfb of its own. File access it has
// always (a page's copy needs it, see WebDriverPage); its canvas sets text its own way,
// which no setting reaches (picture_comparison.mjs).
async function launchWebKit() {
  const driverProgram = program("WEBKIT_WEBDRIVER", ["WebKitWebDriver"]);
  const miniBrowser = process.env.WEBKIT_MINIBROWSER ||
    ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser", "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser"]
      .find((f) => fs.existsSync(f));
  if (!miniBrowser) throw new Error("no WebKitGTK MiniBrowser (Debian's libwebkit2gtk-4.1-0), or set WEBKIT_MINIBROWSER");
  const { WebDriver, Capabilities } = await import("selenium-webdriver");
  const { default: http } = await import("selenium-webdriver/http/index.js");
  const display = process.env.DISPLAY ? null : await startXvfb();
  const capabilities = new Capabilities();
  capabilities.set("webkitgtk:browserOptions", {
    binary: miniBrowser,
    // The page's copy loads what lies beside the page from the page's own folder: a file
    // page may do so with universal access alone.
    args: ["--automation", "--allow-file-access-from-file-urls=true", "--allow-universal-access-from-file-urls=true"],
  });
  // Everything started ends with this process, however it ends.
  const drivers = new Set();
  const stop = () => {
    for (const d of drivers) d.kill();
    display?.stop();
  };
  const stopOnSignal = (signal) => {
    stop();
    process.exit(128 + os.constants.signals[signal]);
  };
  process.on("exit", stop);
  for (const signal of ["SIGINT", "SIGTERM"]) process.once(signal, stopOnSignal);

  // A page's browser: a driver of its own (one drives one session at a time) and its
  // session, started within 60 s or said why not.
  const startBrowser = async () => {
    const port = await freePort();
    const driver = spawn(driverProgram, [`--port=${port}`], {
      stdio: ["ignore", "ignore", "pipe"],
      // Its language from the locale; the C locale's "C" is no language tag a page's Intl takes.
      env: { ...process.env, LANGUAGE: "en_US", LANG: "en_US.UTF-8", LC_ALL: "en_US.UTF-8",
             ...(display ? { DISPLAY: display.name } : {}) },
    });
    drivers.add(driver);
    const exited = new Promise((resolve) => driver.on("exit", resolve));
    const end = async () => {
      driver.kill();
      await exited;
      drivers.delete(driver);
    };
    passOnSaid(driver.stderr);
    const failed = async (why) => {
      await end();
      return new Error(why);
    };
    const url = `http://127.0.0.1:${port}`;
    for (let tries = 0; ; ++tries) {
      if (driver.exitCode !== null) throw await failed(`${driverProgram} ended at start`);
      try {
        if ((await fetch(`${url}/status`)).ok) break;
      } catch { /* not listening yet */ }
      if (tries >= 100) throw await failed(`${driverProgram} did not answer on port ${port} within 10 s`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve(null), 60e3); });
    const session = await Promise.race([WebDriver.createSession(new http.Executor(new http.HttpClient(url)), capabilities), late]);
    clearTimeout(timer);
    if (!session) throw await failed("the MiniBrowser did not start within 60 s (its messages above)");
    return { session, quit: async () => { await session.quit().catch(() => {}); await end(); } };
  };

  const copies = fs.mkdtempSync(path.join(os.tmpdir(), "webkit-pages-"));
  const browsers = new Set();
  // The first browser, which says the version, kept for the first page.
  let spare;
  try {
    spare = await startBrowser();
  } catch (error) {
    stop();
    throw error;
  }
  browsers.add(spare);
  const version = (await spare.session.getCapabilities()).get("browserVersion");
  return {
    version,
    async newPage({ viewport, beforeScripts } = {}) {
      const browser = spare ?? await startBrowser();
      spare = null;
      browsers.add(browser);
      const { session } = browser;
      // Scripts may run as long as a benchmark's step; waitFor keeps its own time.
      await session.manage().setTimeouts({ script: 3600e3 });
      const page = new WebDriverPage(session, copies, beforeScripts, () => {
        browsers.delete(browser);
        return browser.quit();
      });
      await page.setViewport(viewport ?? kViewport);
      return page;
    },
    async close() {
      await Promise.allSettled([...browsers].map((b) => b.quit()));
      stop();
      process.off("exit", stop);
      for (const signal of ["SIGINT", "SIGTERM"]) process.off(signal, stopOnSignal);
      fs.rmSync(copies, { recursive: true, force: true });
    },
  };
}

// What the driver and its browser say, but GTK's warning that the locale (set for the
// language alone) is not installed.
function passOnSaid(stream) {
  let rest = "";
  let warning = false;  // within the warning's lines
  stream.setEncoding("utf8");
  stream.on("data", (data) => {
    const lines = (rest + data).split("\n");
    rest = lines.pop();
    for (const line of lines) {
      if (/Gtk-WARNING.*Locale not supported/.test(line)) warning = true;
      else if (warning && /^\s*(Using the fallback|$)/.test(line)) continue;
      else {
        warning = false;
        if (line.trim() !== "") process.stderr.write(line + "\n");
      }
    }
  });
}

// An X server of its own on a display no other uses. The display is drawn at random
// from a range far above the usual ones, and another drawn if that one is taken: X's
// abstract sockets are shared by every root of the machine (chroots among them), whose
// servers Xvfb's own choice (the least display free in this root) does not see.
async function startXvfb() {
  const xvfb = program("XVFB", ["Xvfb"]);
  for (let tries = 0; tries < 10; ++tries) {
    const number = 1000 + Math.floor(Math.random() * 29000);
    // -noreset: an X server resets when its last client leaves, and refuses the next
    // meanwhile: a page's MiniBrowser quitting would make the next one's fail.
    const server = spawn(xvfb, [`:${number}`, "-displayfd", "3", "-noreset", "-screen", "0", "1920x1080x24",
                                "-nolisten", "tcp"],
                         { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    const ready = await new Promise((resolve, reject) => {
      server.on("error", reject);
      server.on("exit", () => resolve(false));  // the display taken
      server.stdio[3].on("data", () => resolve(true));
    });
    if (ready) return { name: `:${number}`, stop: () => server.kill() };
  }
  throw new Error("Xvfb found no free display in 10 tries");
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Each engine: its name in figures and how it runs; what its driver can do beyond the
// calls every page has: `picksFolders`, set a folder on a folder picker (otherwise a
// test chooses the folder's files); `dropsFiles`, drop files and folders on a page.
const kEngines = {
  chromium: { title: "Chromium", how: "headless", picksFolders: true, dropsFiles: true, launch: launchChromium },
  firefox: { title: "Firefox", how: "headless", picksFolders: false, dropsFiles: false, launch: launchFirefox },
  webkit: { title: "WebKitGTK", how: "its MiniBrowser under Xvfb", picksFolders: false, dropsFiles: false,
            launch: launchWebKit },
};
const kViewport = { width: 1280, height: 800 };

// A page of an engine: what every engine's page does through its driver's few calls
// (evaluate, open, the input devices). From the moment it is made, `exceptions` holds
// the page's uncaught exceptions, and `errors` those and every error on its console (a
// file it failed to load among them).
class EnginePage {
  exceptions = [];
  errors = [];

  wait(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }
  // The page's main thread's time in tasks, where the engine counts it (see PuppeteerPage).
  async mainThreadTime() { return null; }
  // A folder chosen through the page's folder picker (the input `folderSelector`) if
  // the engine's driver can set a folder on it (`picksFolders`), else the files in it
  // chosen several at a time through the page's multiple input `filesSelector`.
  async chooseFolder(folderSelector, filesSelector, folder) {
    if (this.picksFolders) return this.chooseFiles(folderSelector, folder);
    const files = fs.readdirSync(folder, { withFileTypes: true }).filter((e) => e.isFile());
    return this.chooseFiles(filesSelector, ...files.map((e) => path.join(folder, e.name)));
  }
  // fn run in the page on the element (or the elements) the selector finds.
  #onElements(selector, all, fn, arg) {
    const find = all ? `[...document.querySelectorAll(${JSON.stringify(selector)})]`
                     : `document.querySelector(${JSON.stringify(selector)})`;
    return this.evaluate(`(async () => { const e = ${find};
      if (!${all} && !e) throw new Error(${JSON.stringify(`no ${selector} on the page`)});
      return (${fn})(e, ${JSON.stringify(arg ?? null)}); })()`);
  }
  $eval(selector, fn, arg) { return this.#onElements(selector, false, fn, arg); }
  $$eval(selector, fn, arg) { return this.#onElements(selector, true, fn, arg); }
  // The option of that value chosen in a <select>, as a user chooses it.
  async select(selector, value) {
    await this.$eval(selector, (e, v) => {
      e.value = v;
      e.dispatchEvent(new Event("input", { bubbles: true }));
      e.dispatchEvent(new Event("change", { bubbles: true }));
    }, value);
  }
  // A field's value set, as typed: an input event follows.
  fill(selector, value) { return this.select(selector, value); }
  dispatch(selector, type) {
    return this.$eval(selector, (e, t) => { e.dispatchEvent(new Event(t, { bubbles: true })); }, type);
  }
  text(selector) { return this.$eval(selector, (e) => e.textContent); }
  // Not there, taking no room, or made invisible.
  hidden(selector) {
    return this.evaluate((s) => {
      const e = document.querySelector(s);
      return !e || e.getClientRects().length === 0 || getComputedStyle(e).visibility === "hidden";
    }, selector);
  }
}

// A page of an engine driven by Puppeteer (Chromium over CDP, Firefox over BiDi).
class PuppeteerPage extends EnginePage {
  // The driver's page stays inside: a test uses the calls of EnginePage alone.
  #page;
  #close;

  constructor(page, close) {
    super();
    this.#page = page;
    this.#close = close;
    page.on("console", (m) => { if (m.type() === "error") this.errors.push(m.text()); });
    page.on("pageerror", (e) => {
      this.exceptions.push(String(e));
      this.errors.push(e?.message ?? String(e));
    });
    const mouse = page.mouse;
    this.mouse = {
      move: (x, y, options) => mouse.move(x, y, options),
      down: () => mouse.down(),
      up: () => mouse.up(),
      click: (x, y) => mouse.click(x, y),
      dblclick: (x, y) => mouse.click(x, y, { count: 2 }),
    };
    this.keyboard = { press: (key) => page.keyboard.press(key), type: (text) => page.keyboard.type(text) };
  }

  // A local file (a path) or a URL.
  async open(fileOrUrl) { await this.#page.goto(toUrl(fileOrUrl)); }
  // A function run in the page with one argument (or an expression's text).
  evaluate(fn, arg) { return this.#page.evaluate(fn, arg); }
  // Until fn(arg) in the page is true; polling every `polling` ms, else each frame.
  async waitFor(fn, arg, { timeout = 30000, polling = "raf" } = {}) {
    await this.#page.waitForFunction(fn, { timeout, polling }, arg);
  }
  click(selector) { return this.#page.click(selector); }
  // Files or a folder chosen through a file input, as its picker would.
  async chooseFiles(selector, ...paths) {
    const input = await this.#page.$(selector);
    if (!input) throw new Error(`no ${selector} on the page`);
    await input.uploadFile(...paths.map((p) => path.resolve(p)));
  }
  // Files or folders dropped on the page at x, y, as from a file manager (where the
  // engine's driver can: `dropsFiles`).
  async drop(x, y, ...paths) {
    const data = { items: [], files: paths.map((p) => path.resolve(p)), dragOperationsMask: 1 };
    await this.#page.mouse.dragEnter({ x, y }, data);
    await this.#page.mouse.dragOver({ x, y }, data);
    await this.#page.mouse.drop({ x, y }, data);
  }
  // The seconds the page's main thread has spent in tasks so far, by the engine's own
  // count, and when it was read (seconds): {taskSec, atSec}; null where the engine
  // keeps no such count (Chromium's alone, over CDP).
  async mainThreadTime() {
    if (this.#page.browser().protocol !== "cdp") return null;
    const m = await this.#page.metrics();
    return { taskSec: m.TaskDuration, atSec: m.Timestamp };
  }
  screenshot(file, { fullPage = false } = {}) { return this.#page.screenshot({ path: file, fullPage }); }
  close() { return this.#close(); }
}

const toUrl = (fileOrUrl) => (/^[a-z]+:/.test(fileOrUrl) ? fileOrUrl : pathToFileURL(path.resolve(fileOrUrl)).href);

// Before a page's own scripts under WebDriver: its errors kept for the test to read.
function watchErrors() {
  const kept = { errors: [], exceptions: [] };
  Object.defineProperty(window, "engineErrors", { value: kept });
  const said = (v) => (v instanceof Error ? `${v.name}: ${v.message}` : String(v));
  addEventListener("error", (e) => {
    if (e.target !== window && e.target) {  // a file the page failed to load
      kept.errors.push(`failed to load ${e.target.src || e.target.href || e.target.tagName}`);
    } else {
      kept.exceptions.push(said(e.error ?? e.message));
      kept.errors.push(e.message);
    }
  }, true);
  addEventListener("unhandledrejection", (e) => {
    kept.exceptions.push(said(e.reason));
    kept.errors.push(said(e.reason));
  });
  const consoleError = console.error;
  console.error = (...args) => {
    kept.errors.push(args.map(said).join(" "));
    consoleError.apply(console, args);
  };
}

// A page of an engine under classic WebDriver (WebKit), which has no script that runs
// before a page's own: a local page is opened from a copy that starts with them (and a
// <base> of its own folder, so that what it loads beside itself it still finds there).
class WebDriverPage extends EnginePage {
  #session;
  #copies;
  #before;
  #close;
  #opened = 0;

  constructor(session, copies, beforeScripts, close) {
    super();
    this.#session = session;
    this.#copies = copies;
    this.#before = [watchErrors, ...(beforeScripts ? [beforeScripts] : [])];
    this.#close = close;
    const actions = () => session.actions({ async: true });
    const at = (x, y) => ({ x: Math.round(x), y: Math.round(y), origin: "viewport" });
    this.mouse = {
      move: (x, y) => actions().move(at(x, y)).perform(),
      down: () => actions().press().perform(),
      up: () => actions().release().perform(),
      click: (x, y) => actions().move(at(x, y)).press().release().perform(),
      dblclick: (x, y) => actions().move(at(x, y)).press().release().press().release().perform(),
    };
    const key = (name) => kWebDriverKeys[name] ?? name;
    this.keyboard = {
      press: (name) => actions().keyDown(key(name)).keyUp(key(name)).perform(),
      type: async (text) => { for (const c of text) await actions().keyDown(c).keyUp(c).perform(); },
    };
  }

  // The window made as large as the viewport asked for, its frame around it.
  async setViewport({ width, height }) {
    const window = this.#session.manage().window();
    await window.setRect({ width, height });
    const inner = await this.#session.executeScript("return [innerWidth, innerHeight]");
    await window.setRect({ width: 2 * width - inner[0], height: 2 * height - inner[1] });
  }

  async open(fileOrUrl) {
    const url = toUrl(fileOrUrl);
    if (!url.startsWith("file:")) {
      await this.#session.get(url);
      await this.#session.executeScript(`(${watchErrors})()`);
      return;
    }
    const file = fileURLToPath(url);
    const html = fs.readFileSync(file, "utf8");
    const first = `<base href="${pathToFileURL(path.dirname(file)).href}/">` +
      this.#before.map((f) => `<script>(${f})();</script>`).join("");
    const doctype = /^\s*<!doctype[^>]*>/i.exec(html)?.[0] ?? "";
    this.#opened += 1;
    const copy = path.join(this.#copies, `${this.#opened}-${process.pid}-${path.basename(file)}`);
    fs.writeFileSync(copy, doctype + first + html.slice(doctype.length));
    await this.#session.get(pathToFileURL(copy).href);
  }

  // The page's errors since the last call, kept here.
  async #collect() {
    const found = await this.#session.executeScript(
      "const k = window.engineErrors; return k ? [k.errors.splice(0), k.exceptions.splice(0)] : [[], []];");
    this.errors.push(...found[0]);
    this.exceptions.push(...found[1]);
  }
  async #run(source, arg, isFunction) {
    const result = await this.#session.executeAsyncScript(`
      const [source, arg, isFunction, done] = arguments;
      (async () => { const f = (0, eval)(isFunction ? "(" + source + ")" : source);
                     return isFunction ? f(arg) : f; })()
        .then((value) => done({ json: value === undefined ? undefined : JSON.stringify(value) }),
              (error) => done({ error: String(error && error.stack ? error.message + "\\n" + error.stack : error) }));`,
      source, arg ?? null, isFunction);
    await this.#collect();
    if (result.error !== undefined) throw new Error(`in the page: ${result.error}`);
    // As JSON from the page: WebDriver's own answer would not keep the order of an
    // object's keys.
    return result.json === undefined || result.json === null ? undefined : JSON.parse(result.json);
  }
  evaluate(fn, arg) { return typeof fn === "function" ? this.#run(String(fn), arg, true) : this.#run(fn, null, false); }
  async waitFor(fn, arg, { timeout = 30000, polling = "raf" } = {}) {
    const met = await this.#run(String((({ fn, arg, timeout, polling }) => new Promise((resolve) => {
      const test = (0, eval)(`(${fn})`);
      const end = performance.now() + timeout;
      const step = () => {
        if (test(arg)) resolve(true);
        else if (performance.now() > end) resolve(false);
        else if (polling === "raf") requestAnimationFrame(step);
        else setTimeout(step, polling);
      };
      step();
    }))), { fn: String(fn), arg, timeout, polling }, true);
    if (!met) throw new Error(`waiting for ${fn} in the page: not true within ${timeout} ms`);
  }
  async click(selector) {
    await (await this.#session.findElement({ css: selector })).click();
    await this.#collect();
  }
  // Files chosen through a file input, one path a line as WebDriver takes them.
  async chooseFiles(selector, ...paths) {
    const input = await this.#session.findElement({ css: selector });
    // WebDriver adds files to those a multiple input holds: it is emptied first.
    await this.#session.executeScript("arguments[0].value = ''", input);
    await input.sendKeys(paths.map((p) => path.resolve(p)).join("\n"));
    await this.#collect();
  }
  async screenshot(file, { fullPage = false } = {}) {
    const picture = fullPage ? await (await this.#session.findElement({ css: "html" })).takeScreenshot()
                             : await this.#session.takeScreenshot();
    fs.writeFileSync(file, Buffer.from(picture, "base64"));
  }
  close() { return this.#close(); }
}

// Puppeteer's key names as WebDriver's keys.
const kWebDriverKeys = {
  ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
  Enter: "\uE007", Escape: "\uE00C", Backspace: "\uE003", Tab: "\uE004", Delete: "\uE017",
  Home: "\uE011", End: "\uE010", PageUp: "\uE00E", PageDown: "\uE00F", Shift: "\uE008",
};

// The engine BROWSER_ENGINE names, else Chromium; `version` says which build it is,
// `described` what a figure line names (its title, version and how it runs).
export async function openEngine({ engine = process.env.BROWSER_ENGINE || "chromium", fileAccess = false,
                                   exactPictures = false } = {}) {
  const kind = kEngines[engine];
  if (!kind) throw new Error(`no browser engine "${engine}" (known: ${Object.keys(kEngines).join(", ")})`);
  const opened = await kind.launch({ fileAccess, exactPictures });
  const { launch, ...about } = kind;
  const described = about.how === "headless" ? `headless ${kind.title} ${opened.version}`
                                             : `${kind.title} ${opened.version} (${about.how})`;
  return {
    name: engine, ...about, described, version: opened.version, close: () => opened.close(),
    async newPage(options) {
      const page = await opened.newPage(options);
      page.picksFolders = kind.picksFolders;
      return page;
    },
  };
}

// What a test found, one line a check ("ok - ..." or "not ok - ..."), and at its end
// "N passed, N failed"; the process's exit code is 1 if any failed. A benchmark's
// figures are lines "figure NAME: ...".
export class Report {
  passed = 0;
  failed = [];

  ok(what) {
    this.passed += 1;
    console.log(`ok - ${what}`);
  }
  notOk(what, detail) {
    this.failed.push(what);
    console.log(`not ok - ${what}${detail ? `\n${detail}` : ""}`);
  }
  // A check that does not stop the test.
  expect(condition, what) {
    if (condition) this.ok(what);
    else this.notOk(what);
    return condition;
  }
  // A check the rest of a step stands on: failing, it ends the step (see `step`).
  require(condition, what) {
    if (!condition) throw new Error(what);
    this.ok(what);
  }
  // A step of the test: ok if its body ends, not ok with the error if it throws.
  async step(what, body) {
    try {
      await body();
      this.ok(what);
    } catch (error) {
      this.notOk(what, error?.stack ?? String(error));
    }
  }
  note(line) { console.log(`  ${line}`); }
  figure(name, text) { console.log(`figure ${name}: ${text}`); }
  // The closing line; the exit code follows the failures.
  finish() {
    console.log(`${this.passed} passed, ${this.failed.length} failed`);
    if (this.failed.length > 0) console.log(`failed: ${this.failed.join("; ")}`);
    process.exitCode = this.failed.length > 0 ? 1 : 0;
  }
}
