// The node programs of the browser build (the test suite, `tapfield sim`): the real file system
// (NODERAWFS) and the real environment, as a desktop program has them.
Module.preRun = (Module.preRun || []).concat(function () {
  Object.assign(ENV, process.env);
});
// node's fetch takes no file paths: the loader reads its .wasm from the disk instead.
delete globalThis.fetch;
// The store's folder is on the real disk already: there is no IndexedDB copy to make.
Module.tapfieldSync = function () {};
