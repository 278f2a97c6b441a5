// The browser build's figures, in headless Chromium on a phone's viewport (412x915 CSS pixels at
// device pixel ratio 2.625, touch), against a loopback static server:
//   - the first visit over an 8 Mbit/s link with a 100 ms round trip and the processor slowed 4x
//     (DevTools throttling): the time to the game's first frame, and the bytes loaded before it;
//   - with the processor slowed 4x, tapping 5 times a second: the frame work's p50 and p95 (step,
//     draw and put on the canvas) over the last 600 frames, against the 60 Hz budget;
//   - the same two without throttling, as the baseline of the same run;
//   - one frame of the game drawn in full by the software renderer at the canvas's size, in
//     Chromium (build/wasm/bench/same_frame.html) and by the desktop build (web_same_frame, from
//     build/release), side by side: the browser's cost of the same work.
//   node bench/web/bench.js [build/web [build/wasm [build/release]]]
"use strict";
const fs = require("fs");
const path = require("path");
const { serve } = require("../../tests/web/serve");
const { launch, PHONE } = require("../../tests/web/browser");

const { execFileSync } = require("child_process");

const DIR = process.argv[2] || path.join(__dirname, "../../build/web");
const WASM = process.argv[3] || path.join(__dirname, "../../build/wasm");
const NATIVE = process.argv[4] || path.join(__dirname, "../../build/release");
const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function firstVisit(base, throttled) {
  const { browser, profile } = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    if (throttled) {
      await cdp.send("Network.emulateNetworkConditions", {
        offline: false, latency: 100, downloadThroughput: (8e6 / 8), uploadThroughput: (8e6 / 8),
      });
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    }
    let bytes = 0, counting = true;
    cdp.on("Network.loadingFinished", (e) => { if (counting) bytes += e.encodedDataLength; });
    await page.goto(base);
    await page.waitForFunction(() => window.tapfield && window.tapfield.firstFrameAt, { timeout: 120000, polling: 50 });
    counting = false;
    const ms = await page.evaluate(() => window.tapfield.firstFrameAt);
    return { ms, bytes, browser, page, cdp, profile };
  } catch (e) {
    await browser.close();
    throw e;
  }
}

async function frameWork(page, cdp, throttled) {
  const dump = () => page.evaluate(() => window.tapfield.dump());
  // Past the loading screen and the interlude (Escape closes it once its close button shows).
  for (let i = 0; i < 600; ++i) {
    const d = await dump();
    if (!d.screens.includes("ZPTLoadingView") && d.screens.length === 1 && i > 0 && d.t > 8) break;
    await page.keyboard.press("Escape");
    await sleep(250);
  }
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttled ? 4 : 1 });
  const box = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  const start = (await page.evaluate(() => window.tapfield.frameStats())).frames;
  // Five taps a second until 600 frames were drawn after the first tap.
  for (let i = 0; i < 200; ++i) {
    await page.touchscreen.tap(box.x + box.w * (0.4 + 0.02 * (i % 10)), box.y + box.h * (0.5 + 0.01 * (i % 7)));
    await sleep(200);
    const s = await page.evaluate(() => window.tapfield.frameStats());
    if (s.frames - start >= 600) break;
  }
  const stats = await page.evaluate(() => window.tapfield.frameStats());
  const d = await dump();
  const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  return { ...stats, score: d.score, xclaim: d.xclaim, size };
}

// The same frame in Chromium and natively, at w x h pixels, n times each.
async function sameFrame(w, h, n) {
  const exe = path.join(NATIVE, "bench", "web_same_frame");
  const page = path.join(WASM, "bench", "same_frame.html");
  if (!fs.existsSync(exe) || !fs.existsSync(page)) {
    throw new Error(`${exe} or ${page} is missing: build the release and web presets (make bench-web does)`);
  }
  const native = JSON.parse(execFileSync(exe, [FONT, String(w), String(h), String(n)], { encoding: "utf8" }).trim());
  const server = await serve(path.dirname(page));
  const { browser, profile } = await launch();
  try {
    const tab = await browser.newPage();
    const line = new Promise((resolve) => tab.on("console", (m) => { if (m.text().startsWith("{")) resolve(m.text()); }));
    await tab.goto(`http://127.0.0.1:${server.address().port}/same_frame.html?${w},${h},${n}`);
    const web = JSON.parse(await Promise.race([line, sleep(120000).then(() => { throw new Error("no result in 120 s"); })]));
    return { native, web };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    server.close();
  }
}

(async () => {
  if (!fs.existsSync(path.join(DIR, "index.html"))) {
    console.error(`bench-web: ${DIR} has no index.html: run make web`);
    process.exit(2);
  }
  const server = await serve(DIR);
  // TAPFIELD_PIXEL_RATIO measures the page at another number of device pixels per CSS pixel.
  const query = process.env.TAPFIELD_PIXEL_RATIO ? `?pixelRatio=${process.env.TAPFIELD_PIXEL_RATIO}` : "";
  const base = `http://127.0.0.1:${server.address().port}/${query}`;
  const rows = {};
  for (const throttled of [false, true]) {
    const v = await firstVisit(base, throttled);
    const f = await frameWork(v.page, v.cdp, throttled);
    await v.browser.close();
    fs.rmSync(v.profile, { recursive: true, force: true });
    rows[throttled ? "throttled" : "baseline"] = { first: v.ms, bytes: v.bytes, ...f };
  }
  server.close();
  // The same first visit from a host that compresses nothing.
  const plain = await serve(DIR, 0, { compress: false });
  const raw = await firstVisit(`http://127.0.0.1:${plain.address().port}/`, true);
  await raw.browser.close();
  fs.rmSync(raw.profile, { recursive: true, force: true });
  plain.close();
  const b = rows.baseline, t = rows.throttled;
  const mb = (n) => (n / 1e6).toFixed(2) + " MB";
  console.log(`bench-web: canvas ${t.size[0]}x${t.size[1]} pixels for a ${PHONE.width}x${PHONE.height} viewport at ${PHONE.deviceScaleFactor}x`);
  console.log(`bench-web: first visit (gzip), 8 Mbit/s, 100 ms RTT, CPU 4x: first frame after ${(t.first / 1000).toFixed(2)} s ` +
              `(target 8 s), ${mb(t.bytes)} loaded before it; unthrottled ${(b.first / 1000).toFixed(2)} s ` +
              `(ratio ${(t.first / b.first).toFixed(2)}); from a host that compresses nothing ` +
              `${(raw.ms / 1000).toFixed(2)} s, ${mb(raw.bytes)}`);
  console.log(`bench-web: frame work, CPU 4x, tapping 5/s, ${t.window} frames: p50 ${t.p50.toFixed(2)} ms, ` +
              `p95 ${t.p95.toFixed(2)} ms (target 16.7 ms, ${(t.p95 / 16.7).toFixed(2)} of it); ` +
              `unthrottled p50 ${b.p50.toFixed(2)} ms, p95 ${b.p95.toFixed(2)} ms (ratio ${(t.p95 / b.p95).toFixed(2)})`);
  const sizes = [[t.size[0], t.size[1]], [1080, 1920]];
  let sameOk = true;
  for (const [w, h] of sizes) {
    const { native, web } = await sameFrame(w, h, 100);
    const ratio = web.median / native.median;
    sameOk = sameOk && ratio <= 1.5 && web.checksum === native.checksum;
    console.log(`bench-web: the same frame at ${w}x${h}, drawn in full: Chromium ${web.median.toFixed(2)} ms, ` +
                `native ${native.median.toFixed(2)} ms (ratio ${ratio.toFixed(2)}, target 1.5; ` +
                `${web.checksum === native.checksum ? "the same pixels" : "DIFFERENT pixels"})`);
  }
  const ok = t.first <= 8000 && t.p95 <= 16.7 && sameOk;
  console.log(`bench-web: ${ok ? "within" : "OUTSIDE"} the targets`);
  // The figures are printed: the same-frame pages' two-minute guards need not run out.
  process.exit(0);
})().catch((e) => {
  console.error("bench-web: " + (e.stack || e));
  process.exit(1);
});
