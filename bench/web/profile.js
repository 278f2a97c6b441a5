// Where the browser build's frame time goes: the page on a phone's viewport, past the loading
// screen and the interlude, tapped 5 times a second with the processor slowed 4x while the
// DevTools profiler samples; prints the functions with the most self time. Build the page with
// -DTAPFIELD_WEB_PROFILING=ON (function names in the .wasm) for names instead of numbers.
//   node bench/web/profile.js [build/web] [SECONDS]
"use strict";
const path = require("path");
const { serve } = require("../../tests/web/serve");
const { launch, PHONE } = require("../../tests/web/browser");

const DIR = process.argv[2] || path.join(__dirname, "../../build/web");
const SECONDS = Number(process.argv[3] || 6);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

(async () => {
  const server = await serve(DIR);
  const { browser } = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.tapfield && window.tapfield.firstFrameAt, { timeout: 60000 });
    for (let i = 0; i < 600; ++i) {
      const d = await page.evaluate(() => window.tapfield.dump());
      if (!d.screens.includes("ZPTLoadingView") && d.screens.length === 1 && d.t > 8) break;
      await page.keyboard.press("Escape");
      await sleep(250);
    }
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
    await cdp.send("Profiler.start");
    const box = await page.evaluate(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    for (let i = 0; i < SECONDS * 5; ++i) {
      await page.touchscreen.tap(box.x + box.w * (0.4 + 0.02 * (i % 10)), box.y + box.h * (0.5 + 0.01 * (i % 7)));
      await sleep(200);
    }
    const { profile } = await cdp.send("Profiler.stop");
    const stats = await page.evaluate(() => window.tapfield.frameStats());
    const self = new Map();
    const dt = profile.timeDeltas;
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    let total = 0;
    profile.samples.forEach((id, i) => {
      const n = byId.get(id);
      const name = n.callFrame.functionName || `(${n.callFrame.url.split("/").pop()}:${n.callFrame.lineNumber})`;
      const t = (dt[i + 1] || 0) / 1000;
      self.set(name, (self.get(name) || 0) + t);
      total += t;
    });
    const rows = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25);
    console.log(`profile: ${(total / 1000).toFixed(1)} s sampled; frame work p50 ${stats.p50.toFixed(2)} ms, p95 ${stats.p95.toFixed(2)} ms`);
    for (const [name, ms] of rows) console.log(`${(100 * ms / total).toFixed(1).padStart(5)}%  ${ms.toFixed(0).padStart(6)} ms  ${name.slice(0, 110)}`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => {
  console.error("profile: " + (e.stack || e));
  process.exit(1);
});
