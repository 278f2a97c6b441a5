// The game's sound manager.
#include "game/ZPTSoundManagement.h"

void ZPTSoundManagement::Start() { KAVSoundManagement::Start(); }
