// The page's side of the game (prepended to the generated loader): the store's folder on
// IndexedDB, loaded before the game starts and copied back when the game asks; the loading
// indicator and the notice line; Web Audio pulling the game's mixer; the back button; the
// service worker; and window.tapfield for tests.
var Module = typeof Module !== "undefined" ? Module : {};
(function () {
  var $ = function (id) { return document.getElementById(id); };
  var describe = function (err) {
    if (!err) return "unknown error";
    if (err.message) return err.message;
    if (err.errno !== undefined) return "error " + err.errno;
    return String(err);
  };

  Module.canvas = $("canvas");
  Module.setStatus = function (text) {
    // "Downloading data... (12/34)": the packed content as it arrives.
    var m = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text || "");
    if (m && $("progress")) $("progress").textContent = "Loading… " + Math.round((100 * m[1]) / m[3]) + "%";
  };
  Module.tapfieldNotice = function (line) {
    var n = $("notice");
    n.textContent = line;
    n.style.display = "block";
  };
  Module.tapfieldFailed = function (line) {
    $("loading").innerHTML = "";
    $("loading").textContent = line;
  };
  Module.tapfieldFirstFrame = function () {
    Module.tapfieldFirstFrame = null;
    window.tapfield.firstFrameAt = performance.now();
    $("loading").style.display = "none";
    setTimeout(keepOffline, 1000);
  };
  Module.onAbort = function (what) {
    Module.tapfieldFailed("The game stopped: " + what);
  };

  // --- the store's folder
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.TAPFIELD_CONTENT = "/content";  // the packed content (index.data)
    FS.mkdir("/data");
    var settled = false;
    var settle = function (err) {
      if (settled) return;
      settled = true;
      if (err) Module.tapfieldStorageError = describe(err);
      removeRunDependency("tapfield-storage");
    };
    addRunDependency("tapfield-storage");
    try {
      if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("IndexedDB is not available");
      FS.mount(IDBFS, {}, "/data");
      // A browser that never answers (some private modes) counts as a refusal.
      setTimeout(function () { settle(new Error("IndexedDB did not answer")); }, 8000);
      FS.syncfs(true, settle);
    } catch (e) {
      settle(e);
    }
  });
  var syncing = false, again = false;
  Module.tapfieldSync = function () {
    if (Module.tapfieldStorageError) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) Module.tapfieldSyncError = describe(err);
      if (Module._tapfield_storage_done) Module._tapfield_storage_done(err ? 1 : 0);
      if (again) { again = false; Module.tapfieldSync(); }
    });
  };
  var closing = function () { if (Module._tapfield_closing) Module._tapfield_closing(); };
  window.addEventListener("pagehide", closing);
  document.addEventListener("visibilitychange", function () { if (document.hidden) closing(); });

  // --- sound: the context may start only after a gesture
  Module.tapfieldAudioStart = function () {
    var kinds = ["pointerup", "touchend", "mousedown", "keydown"];
    var start = function () {
      kinds.forEach(function (k) { document.removeEventListener(k, start, true); });
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC || Module.tapfieldAudio) return;
      try {
        var ctx = new AC();
        var node = ctx.createScriptProcessor(2048, 0, 2);
        node.onaudioprocess = function (e) {
          var l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1), n = l.length;
          var ptr = Module._tapfield_audio_block ? Module._tapfield_audio_block(n, ctx.sampleRate) : 0;
          if (!ptr) { l.fill(0); r.fill(0); return; }
          var f = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + 2 * n);
          for (var i = 0; i < n; i++) { l[i] = f[2 * i]; r[i] = f[2 * i + 1]; }
        };
        node.connect(ctx.destination);
        ctx.resume();
        Module.tapfieldAudio = { ctx: ctx, node: node };
      } catch (e) {
        console.warn("tapfield: no sound: " + describe(e));
      }
    };
    kinds.forEach(function (k) { document.addEventListener(k, start, true); });
  };
  Module.tapfieldAudioPause = function (paused) {
    var a = Module.tapfieldAudio;
    if (a) { if (paused) a.ctx.suspend(); else a.ctx.resume(); }
  };

  // --- the browser's back button as the phone's back key: one entry of our own above the first
  Module.tapfieldBackPresses = 0;
  if (window.history && history.pushState) {
    history.replaceState({ tapfield: "base" }, "");
    history.pushState({ tapfield: "game" }, "");
    window.addEventListener("popstate", function () {
      Module.tapfieldBackPresses++;
      history.pushState({ tapfield: "game" }, "");
    });
  }

  // --- offline after the first visit: the copy is made after the first frame, so that it does not
  // share the link with the first load
  var keepOffline = function () {
    if ("serviceWorker" in navigator && window.isSecureContext) {
      navigator.serviceWorker.register("sw.js").catch(function (e) { console.warn("tapfield: no offline copy: " + describe(e)); });
    }
  };

  // --- for tests
  window.tapfield = {
    firstFrameAt: null,
    dump: function () { return Module._tapfield_dump ? JSON.parse(UTF8ToString(Module._tapfield_dump())) : null; },
    frameStats: function () { return Module._tapfield_frame_stats ? JSON.parse(UTF8ToString(Module._tapfield_frame_stats())) : null; },
    buttonAt: function (name) {
      if (!Module._tapfield_button_at) return null;
      var ptr = allocateUTF8(name);
      try { return JSON.parse(UTF8ToString(Module._tapfield_button_at(ptr))); } finally { _free(ptr); }
    },
    notice: function () { var n = $("notice"); return n.style.display === "block" ? n.textContent : ""; },
  };
})();
