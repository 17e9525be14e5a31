// The one way the browser tests and benchmarks open a browser engine and tell what
// they found. An engine is opened by name (BROWSER_ENGINE, else Chromium) and its pages
// are used through the calls of `EnginePage` alone, so that an engine driven another
// way (Firefox over WebDriver BiDi, WebKit through WebKitWebDriver) is one more entry
// of kEngines with its own page of the same calls; a test does not change for it.
import { execFileSync } from "node:child_process";
import path from "node:path";
import { pathToFileURL } from "node:url";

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
async function launchChromium({ fileAccess, exactPictures }) {
  const { default: puppeteer } = await import("puppeteer-core");
  const browser = await puppeteer.launch({
    executablePath: program("CHROMIUM", ["chromium", "chromium-browser"]),
    headless: true,
    defaultViewport: null,
    // As root, Chromium runs only without its sandbox.
    args: ["--no-sandbox", ...kChromiumQuiet, ...(fileAccess ? kChromiumFileAccess : []),
           ...(exactPictures ? kChromiumExactPictures : [])],
  });
  const version = (await browser.version()).replace(/^(Headless)?Chrome\//, "");
  return {
    version,
    // Each page in a context of its own: nothing of another page is kept.
    async newPage({ viewport, beforeScripts } = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport ?? { width: 1280, height: 800 });
      if (beforeScripts) await page.evaluateOnNewDocument(beforeScripts);
      return new EnginePage(page, () => context.close());
    },
    close: () => browser.close(),
  };
}

const kEngines = { chromium: { title: "Chromium", launch: launchChromium } };

// A page of an engine. From the moment it is made, `exceptions` collects the page's
// uncaught exceptions, and `errors` those and every error on its console (a file it
// failed to load among them).
class EnginePage {
  // The driver's page stays inside: a test uses the calls below alone.
  #page;
  #close;

  constructor(page, close) {
    this.#page = page;
    this.#close = close;
    this.exceptions = [];
    this.errors = [];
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
  async open(fileOrUrl) {
    const url = /^[a-z]+:/.test(fileOrUrl) ? fileOrUrl : pathToFileURL(path.resolve(fileOrUrl)).href;
    await this.#page.goto(url);
  }
  // A function run in the page with one argument (or an expression's text).
  evaluate(fn, arg) { return this.#page.evaluate(fn, arg); }
  // Until fn(arg) in the page is true; polling every `polling` ms, else each frame.
  async waitFor(fn, arg, { timeout = 30000, polling = "raf" } = {}) {
    await this.#page.waitForFunction(fn, { timeout, polling }, arg);
  }
  wait(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

  click(selector) { return this.#page.click(selector); }
  // The option of that value chosen in a <select>, as a user chooses it.
  async select(selector, value) { await this.#page.select(selector, value); }
  // A field's value set, as typed: an input event follows.
  fill(selector, value) {
    return this.#page.$eval(selector, (e, v) => {
      e.value = v;
      e.dispatchEvent(new Event("input", { bubbles: true }));
      e.dispatchEvent(new Event("change", { bubbles: true }));
    }, value);
  }
  dispatch(selector, type) {
    return this.#page.$eval(selector, (e, t) => e.dispatchEvent(new Event(t, { bubbles: true })), type);
  }
  text(selector) { return this.#page.$eval(selector, (e) => e.textContent); }
  // Not there, taking no room, or made invisible.
  hidden(selector) {
    return this.#page.evaluate((s) => {
      const e = document.querySelector(s);
      return !e || e.getClientRects().length === 0 || getComputedStyle(e).visibility === "hidden";
    }, selector);
  }
  $eval(selector, fn, arg) { return this.#page.$eval(selector, fn, arg); }
  $$eval(selector, fn, arg) { return this.#page.$$eval(selector, fn, arg); }
  // Files or a folder chosen through a file input, as its picker would.
  async chooseFiles(selector, ...paths) {
    const input = await this.#page.$(selector);
    if (!input) throw new Error(`no ${selector} on the page`);
    await input.uploadFile(...paths.map((p) => path.resolve(p)));
  }
  // The seconds the page's main thread has spent in tasks so far, by the engine's own
  // count, and when it was read (seconds): {taskSec, atSec}; null where the engine
  // keeps no such count.
  async mainThreadTime() {
    const m = await this.#page.metrics();
    return { taskSec: m.TaskDuration, atSec: m.Timestamp };
  }
  screenshot(file, { fullPage = false } = {}) { return this.#page.screenshot({ path: file, fullPage }); }
  close() { return this.#close(); }
}

// The engine BROWSER_ENGINE names, else Chromium; `version` says which build it is,
// `title` and `version` together what a figure line names.
export async function openEngine({ engine = process.env.BROWSER_ENGINE || "chromium", fileAccess = false,
                                   exactPictures = false } = {}) {
  const kind = kEngines[engine];
  if (!kind) throw new Error(`no browser engine "${engine}" (known: ${Object.keys(kEngines).join(", ")})`);
  const opened = await kind.launch({ fileAccess, exactPictures });
  return { name: engine, title: kind.title, ...opened };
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
