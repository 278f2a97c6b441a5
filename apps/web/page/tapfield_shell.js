// The page's side of the game (prepended to the generated loader): the store's folder on
// IndexedDB, held by one tab at a time, loaded before the game starts and copied back when the
// game asks; the loading indicator and the notice line; Web Audio pulling the game's mixer; the
// back button; the service worker; and window.tapfield for tests.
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
    if (m && $("progress") && !storeLock.waiting) $("progress").textContent = "Loading… " + Math.round((100 * m[1]) / m[3]) + "%";
  };
  Module.tapfieldNotice = function (line) {
    var n = $("notice");
    n.textContent = line || "";
    n.style.display = line ? "block" : "none";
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

  // --- one tab at a time: the tab that holds the lock loads the store's folder and writes it;
  // another tab of the game waits, loads nothing and writes nothing, and starts by itself when
  // the lock comes free, loading the folder as the last tab left it. Without this, each tab
  // would keep its own copy in memory and the last one to save would overwrite the other's
  // progress (the desktop refuses a second game on the same folder for the same reason).
  //
  // The lock is asked for at once, while the loader and the content download, and is held as
  // long as the page lives: the browser releases it when the page goes away (closed, reloaded,
  // navigated, discarded; a page that holds a lock is kept out of the back/forward cache, so
  // leaving it does not keep the lock frozen). Ordering with the next tab's load: a copy to
  // IndexedDB is one read-write transaction, and IndexedDB runs a read-write transaction before
  // any transaction on the same store that was created after it, whichever connection created
  // it. Every copy this page begins is created before its lock is released, and the next tab
  // creates its first transaction only after it is granted the lock; so the next tab reads this
  // page's last copy whole, or (when the closing page's copy was cut short and aborted) the one
  // before it, never an older or a half-written folder. A page that is hidden before it closes (switching tabs,
  // which is how a phone's player gets to the other tab) begins its last copy then, while alive,
  // and it takes milliseconds; what a page closed in mid-play loses is at most the last second,
  // as with a killed tab.
  //
  // Where navigator.locks is missing (an old browser; plain HTTP from another host than the
  // loopback one, as locks are offered only to secure contexts) or refuses, the page starts at
  // once as before: two tabs then each keep their own copy and the last to save wins.
  var storeLock = { held: false, waiting: false, ready: [] };
  (function () {
    var NAME = "tapfield-store";  // per origin, as the IndexedDB database it guards
    var forever = function () { return new Promise(function () {}); };
    var granted = function () {
      storeLock.held = true;
      if (storeLock.waiting) {
        storeLock.waiting = false;
        $("loading").classList.remove("waiting");
        $("progress").textContent = "Loading…";
        Module.tapfieldNotice("");
      }
      var ready = storeLock.ready;
      storeLock.ready = [];
      ready.forEach(function (f) { f(); });
    };
    var without = function (e) {
      if (storeLock.held) return;
      console.info("tapfield: two tabs of the game are not kept apart here (" + describe(e) + ")");
      granted();
    };
    var locks = typeof navigator !== "undefined" && navigator.locks;
    if (!locks || typeof locks.request !== "function") return without(new Error("no navigator.locks"));
    try {
      locks.request(NAME, { ifAvailable: true }, function (lock) {
        if (lock) { granted(); return forever(); }
        // A reload's old page may let go a moment after the new one asks: say nothing for that.
        var tell = setTimeout(function () {
          if (storeLock.held) return;
          storeLock.waiting = true;
          $("loading").classList.add("waiting");
          $("progress").textContent = "Open in another tab";
          Module.tapfieldNotice("Tapfield is open in another tab. Close it there and the game starts here by itself, " +
                                "with all your progress.");
        }, 500);
        locks.request(NAME, function () {
          clearTimeout(tell);
          granted();
          return forever();
        }).catch(without);
      }).catch(without);
    } catch (e) {
      without(e);
    }
  })();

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
    var load = function () {
      try {
        if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("IndexedDB is not available");
        FS.mount(IDBFS, {}, "/data");
        // A browser that never answers (some private modes) counts as a refusal.
        setTimeout(function () { settle(new Error("IndexedDB did not answer")); }, 8000);
        FS.syncfs(true, settle);
      } catch (e) {
        settle(e);
      }
    };
    if (storeLock.held) load(); else storeLock.ready.push(load);
  });
  var syncing = false, again = false, whenCopied = [];
  Module.tapfieldSync = function () {
    if (Module.tapfieldStorageError) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) Module.tapfieldSyncError = describe(err);
      if (Module._tapfield_storage_done) Module._tapfield_storage_done(err ? 1 : 0);
      if (again) {
        again = false;
        Module.tapfieldSync();
      } else {
        var waiting = whenCopied;
        whenCopied = [];
        waiting.forEach(function (f) { f(); });
      }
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
    // True while the game is loaded and only another tab's hold on the store keeps it from starting.
    heldBack: function () { return storeLock.ready.length > 0; },
    // Resolves once every write of the store so far is in IndexedDB, or its copy failed (the copy
    // starts now).
    saved: function () {
      return new Promise(function (resolve) {
        if (Module._tapfield_closing) Module._tapfield_closing();
        if (syncing) whenCopied.push(resolve); else resolve();
      });
    },
  };
})();
