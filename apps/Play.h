// tapfield play: the game in a desktop window.
#pragma once

namespace apps {
int RunPlay(int argc, char** argv);
}  // namespace apps
