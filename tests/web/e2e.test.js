// The browser build end to end, in headless Chromium on a phone's viewport against a loopback
// static server: start, loading screen and interlude, taps that score up to the x4 multiplier,
// progress kept across a reload and a killed browser, a second tab that waits for the first,
// the remote configuration and a failed download of it, a screen opened from a HUD button and
// closed, a store the browser refuses, and no error on the page.
//   node --test tests/web/   (make test-web builds the page first; TAPFIELD_WEB_DIR names another)
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { serve } = require("./serve");
const { launch, PHONE } = require("./browser");

const DIR = process.env.TAPFIELD_WEB_DIR || path.join(__dirname, "../../build/web");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let server, base;

// Requests of the remote configuration fail while this is set (the server answers 503).
let remoteDown = false;

before(async () => {
  assert.ok(fs.existsSync(path.join(DIR, "index.html")), `${DIR} has no index.html: run make web`);
  server = await serve(DIR, 0, {
    hook: (name, res) => {
      if (!remoteDown || name !== "/RemoteConfig.json") return false;
      res.writeHead(503, { "Content-Type": "text/plain" }).end("down for the test");
      return true;
    },
  });
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server && server.close());

// A page on the phone's viewport, with its errors collected; unless `started` is false, once it
// shows its first frame.
async function open(browser, { before: prepare, started = true } = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("console", (m) => {
    if (m.type() === "error" || /\bERROR\b/.test(m.text())) problems.push("console: " + m.text());
  });
  page.on("requestfailed", (r) => problems.push("request failed: " + r.url()));
  page.warnings = [];
  page.on("console", (m) => { if (m.type() === "warning" || /\bWARN\b/.test(m.text())) page.warnings.push(m.text()); });
  await page.setViewport(PHONE);
  if (prepare) await prepare(page);
  await page.goto(base);
  if (started) await page.waitForFunction(() => window.tapfield && window.tapfield.firstFrameAt, { timeout: 60000 });
  return { page, problems };
}

const dump = (page) => page.evaluate(() => window.tapfield.dump());

async function until(page, what, predicate, timeoutMs, step = 100) {
  const end = Date.now() + timeoutMs;
  let d;
  while (Date.now() < end) {
    d = await dump(page);
    if (predicate(d)) return d;
    await sleep(step);
  }
  assert.fail(`${what} within ${timeoutMs} ms; last dump: ${JSON.stringify(d && { screens: d.screens, score: d.score, xclaim: d.xclaim })}`);
}

// Through the loading screen and the interlude: the back key (Escape) closes the interlude once
// its close button shows.
async function toPlay(page) {
  await until(page, "the loading screen ends", (d) => !d.screens.includes("ZPTLoadingView"), 30000);
  // The HUD (ZPTInGameView) opens first, the interlude over it.
  const over = (d) => d.screens.filter((s) => s !== "ZPTInGameView");
  const interlude = await until(page, "the interlude opens over the HUD", (d) => over(d).length > 0, 15000);
  const name = over(interlude)[0];
  const end = Date.now() + 20000;
  for (;;) {
    await page.keyboard.press("Escape");
    await sleep(300);
    const d = await dump(page);
    if (!d.screens.includes(name)) return name;
    assert.ok(Date.now() < end, `Escape closed the interlude (${name}) within 20 s`);
  }
}

// Taps on the play area (the screen's middle, below the HUD) until the multiplier reaches x4.
async function tapToX4(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  let d;
  for (let i = 0; i < 400; ++i) {
    const x = box.x + box.w * (0.35 + 0.3 * ((i * 7) % 10) / 10);
    const y = box.y + box.h * (0.45 + 0.2 * ((i * 3) % 10) / 10);
    await page.touchscreen.tap(x, y);
    await sleep(40);
    if (i % 10 === 9) {
      d = await dump(page);
      if (d.xclaim >= 4) return d;
    }
  }
  assert.fail(`the multiplier reached x4 after 400 taps; it is x${d && d.xclaim}`);
}

test("the game starts, plays by touch, keeps its score across a reload and a killed browser", { timeout: 240000 }, async () => {
  const { browser, profile } = await launch();
  let second;
  try {
    const { page, problems } = await open(browser);
    const interlude = await toPlay(page);
    const scored = await tapToX4(page);
    assert.ok(scored.score > 0, "taps scored");
    assert.equal(scored.xclaim, 4);
    // The remote configuration came from the file beside the page.
    assert.ok(server.requests("/RemoteConfig.json") >= 1, "RemoteConfig.json was fetched");
    const remote = await until(page, "the remote configuration is ready", (d) => d.remote.ready === true, 10000);
    assert.equal(remote.remote.review, false);

    // Within about a second of the last set the store is on IndexedDB: a reload finds it.
    await sleep(1500);
    const before = await dump(page);
    await page.reload();
    await page.waitForFunction(() => window.tapfield && window.tapfield.firstFrameAt, { timeout: 60000 });
    const reloaded = await dump(page);
    assert.ok(reloaded.score >= Math.floor(before.score) && reloaded.score > 0,
              `score after the reload ${reloaded.score}, before ${before.score}`);
    assert.deepEqual(problems, [], "no errors on the page");
    assert.equal(await page.evaluate(() => window.tapfield.notice()), "", "the reloaded page is not taken for another tab");
    assert.ok(interlude.length > 0);

    // A killed browser: the same profile, started again, has the score too.
    await toPlay(page);
    await tapToX4(page);
    await sleep(1500);
    const beforeKill = await dump(page);
    browser.process().kill("SIGKILL");
    await sleep(500);
    second = await launch(profile);
    const again = await open(second.browser);
    const restarted = await dump(again.page);
    assert.ok(restarted.score >= Math.floor(beforeKill.score) && restarted.score >= reloaded.score,
              `score after the kill ${restarted.score}, before ${beforeKill.score}`);
  } finally {
    await browser.close().catch(() => {});
    if (second) await second.browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test("a second tab of the game waits for the first and starts with its progress when it closes", { timeout: 180000 }, async () => {
  const { browser, profile } = await launch();
  try {
    const a = await open(browser);
    await toPlay(a.page);
    const scored = await tapToX4(a.page);
    await a.page.evaluate(() => window.tapfield.saved());

    const b = await open(browser, { started: false });
    await b.page.waitForFunction(() => window.tapfield && window.tapfield.heldBack() && /open in another tab/.test(window.tapfield.notice()),
                                 { timeout: 60000 })
      .catch(() => assert.fail("the second tab loads, says that the game is open in another tab and waits"));
    assert.equal(await b.page.evaluate(() => window.tapfield.firstFrameAt), null, "the second tab has not started");

    await a.page.close();
    await b.page.bringToFront();
    await b.page.waitForFunction(() => window.tapfield.firstFrameAt, { timeout: 60000 });
    const d = await dump(b.page);
    assert.ok(d.score >= Math.floor(scored.score) && d.score > 0, `score in the second tab ${d.score}, in the first ${scored.score}`);
    assert.equal(await b.page.evaluate(() => window.tapfield.notice()), "");
    assert.deepEqual([...a.problems, ...b.problems], [], "no errors on the pages");
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test("a browser that refuses the store shows one line and the game plays without saving", { timeout: 120000 }, async () => {
  const { browser, profile } = await launch();
  try {
    const { page } = await open(browser, {
      before: (p) => p.evaluateOnNewDocument(() => Object.defineProperty(window, "indexedDB", { value: undefined })),
    });
    const notice = await page.evaluate(() => window.tapfield.notice());
    assert.match(notice, /refuses to store the game .*progress is not saved/);
    await toPlay(page);
    const d = await tapToX4(page);
    assert.ok(d.score > 0);
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test("after the first visit the game starts offline", { timeout: 120000 }, async () => {
  const { browser, profile } = await launch();
  try {
    const { page } = await open(browser);
    // The offline copy is made after the first frame.
    await page.waitForFunction(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.active && r.active.state === "activated");
    }, { timeout: 60000, polling: 250 });
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => window.tapfield && window.tapfield.firstFrameAt, { timeout: 60000 });
    const d = await dump(page);
    assert.equal(d.net, false, "the game sees the network gone");
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

// The desktop's remote settings after a failed download: tapfield sim (the browser build's, under
// node, which the cross-check holds to the desktop's bytes) with a document that cannot be read.
function desktopFallback() {
  const tapfield = path.join(__dirname, "../../build/wasm/apps/web/tapfield.js");
  const data = fs.mkdtempSync(path.join(require("os").tmpdir(), "tapfield-e2e-"));
  try {
    const out = execFileSync("node", [tapfield, "sim", "--data-dir", data, "--remote-config", "file:///nonexistent/RemoteConfig.json", "-"],
                             { input: "wait 8\ndump\n", encoding: "utf8", stdio: ["pipe", "pipe", "ignore"] });
    const d = JSON.parse(out.trim().split("\n").pop());
    return { remote: d.remote, adInterval: d.ads.adInterval };
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

test("a failed download of the remote configuration falls back as on the desktop", { timeout: 120000 }, async () => {
  const expected = desktopFallback();
  const { browser, profile } = await launch();
  remoteDown = true;
  try {
    const { page, problems } = await open(browser);
    const d = await until(page, "the remote configuration settles", (x) => x.remote.ready !== undefined && x.t > 8, 20000);
    assert.deepEqual({ remote: d.remote, adInterval: d.ads.adInterval }, expected);
    assert.ok(page.warnings.some((w) => /Remote Config fetch failed/.test(w)), `a warning says the fetch failed: ${page.warnings}`);
    await toPlay(page);
    assert.ok((await tapToX4(page)).score > 0, "the game plays on");
    // The browser reports the failed request itself; nothing else went wrong.
    assert.deepEqual(problems.filter((p) => !/status of 503/.test(p)), [], "no other errors on the page");
  } finally {
    remoteDown = false;
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test("a screen opened from a HUD button closes again", { timeout: 120000 }, async () => {
  const { browser, profile } = await launch();
  try {
    const { page, problems } = await open(browser);
    await toPlay(page);
    const box = await page.evaluate(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return { x: r.left, y: r.top };
    });
    const tapButton = async (name) => {
      const at = await page.evaluate((n) => window.tapfield.buttonAt(n), name);
      assert.ok(at, `${name} is on the screen`);
      await page.touchscreen.tap(box.x + at[0], box.y + at[1]);
    };
    await tapButton("btn_Setting");
    const opened = await until(page, "the settings screen opens over the HUD", (d) => d.screens.length > 1, 10000);
    const screen = opened.screens[opened.screens.length - 1];
    // Its close button, as a finger would press it (once its opening animation lets it).
    const end = Date.now() + 10000;
    for (;;) {
      const at = await page.evaluate(() => window.tapfield.buttonAt("btn_Close") || window.tapfield.buttonAt("btn_Back"));
      if (at) {
        await page.touchscreen.tap(box.x + at[0], box.y + at[1]);
        await sleep(300);
        if (!(await dump(page)).screens.includes(screen)) break;
      }
      assert.ok(Date.now() < end, `${screen} closed by its close button within 10 s`);
      await sleep(200);
    }
    assert.deepEqual((await dump(page)).screens, ["ZPTInGameView"]);
    assert.deepEqual(problems, [], "no errors on the page");
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
