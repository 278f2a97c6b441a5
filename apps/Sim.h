// tapfield sim: the real game scene, headless and deterministic, driven by a script.
#pragma once

namespace apps {
int RunSim(int argc, char** argv);
int RunCheckContent(int argc, char** argv);
}  // namespace apps
