// Headless Chromium for the tests and the benchmark: Debian's chromium driven by puppeteer-core,
// with a fresh profile in a temporary folder, and the sandbox off only when running as root
// (where Chromium refuses to start with it).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const CHROMIUM = process.env.TAPFIELD_CHROMIUM || "/usr/bin/chromium";

// Starts a browser on `profile` (a new temporary folder when not given); returns {browser, profile}.
async function launch(profile) {
  if (!fs.existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing: run scripts/setup --web`);
  profile = profile || fs.mkdtempSync(path.join(os.tmpdir(), "tapfield-chromium-"));
  const args = [
    "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required",
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, protocolTimeout: 120000 });
  return { browser, profile };
}

// A phone's viewport: 412x915 CSS pixels at device pixel ratio 2.625, touch.
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

module.exports = { launch, PHONE };
