// The page of bench/web/same_frame.cpp: the packed content at /content, the packed font as the
// first argument and the rest from the address (same_frame.html?W,H,N); the result is printed
// on the console.
Module.preRun = (Module.preRun || []).concat(function () {
  ENV.TAPFIELD_CONTENT = "/content";
});
Module.arguments = ["/fonts/DejaVuSans-Bold.ttf"].concat(location.search.slice(1).split(",").filter(Boolean));
