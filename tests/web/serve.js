// A static file server on the loopback address for a folder (the browser build's build/web):
// what any static web host does, no more (gzip for a browser that accepts it, as GitHub Pages,
// Netlify, Cloudflare or nginx with gzip_types do). Used by make play-web, the end-to-end tests
// and the benchmark.
//   node tests/web/serve.js DIR [PORT]   (PORT 0 or absent: any free port; the address is printed)
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".png": "image/png",
  ".data": "application/octet-stream",
};

// What is worth compressing (PNGs inside index.data gain little, its JSON and sounds much).
const COMPRESSIBLE = new Set([".html", ".js", ".wasm", ".json", ".webmanifest", ".data"]);

// Serves `root` on 127.0.0.1:`port`; resolves with the server once it listens.
// `hook(name, res)` may answer a request itself (returning true), for tests of failures;
// `compress: false` serves every file as it is.
function serve(root, port = 0, { log = false, hook = null, compress = true } = {}) {
  root = path.resolve(root);
  const counts = new Map();
  const gzipped = new Map();  // file -> {mtime, body}
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end("bad path");
      return;
    }
    counts.set(name, (counts.get(name) || 0) + 1);
    if (hook && hook(name, res)) return;
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    // Nothing outside the folder, whatever the path says.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end("outside the folder");
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found: " + name);
        if (log) console.log("404 " + name);
        return;
      }
      const headers = { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" };
      if (compress && COMPRESSIBLE.has(path.extname(file)) && /\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
        let z = gzipped.get(file);
        if (!z || z.mtime !== st.mtimeMs) {
          z = { mtime: st.mtimeMs, body: zlib.gzipSync(fs.readFileSync(file), { level: 9 }) };
          gzipped.set(file, z);
        }
        res.writeHead(200, { ...headers, "Content-Encoding": "gzip", "Content-Length": z.body.length, Vary: "Accept-Encoding" });
        return res.end(req.method === "HEAD" ? undefined : z.body);
      }
      res.writeHead(200, { ...headers, "Content-Length": st.size });
      if (req.method === "HEAD") return res.end();
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.requests = (name) => counts.get(name) || 0;
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const dir = process.argv[2];
  const port = Number(process.argv[3] || 0);
  if (!dir || !fs.existsSync(path.join(dir, "index.html"))) {
    console.error(`serve: ${dir || "(no folder given)"} has no index.html; build the page first (make web)`);
    process.exit(2);
  }
  serve(dir, port, { log: true }).then(
    (s) => console.log(`Tapfield is served at http://127.0.0.1:${s.address().port}/ (Ctrl-C stops it)`),
    (e) => {
      console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
      process.exit(1);
    });
}
