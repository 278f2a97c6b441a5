// Registers every component type of the toolkit and the game with the content loader.
#pragma once

namespace game {
void RegisterGameComponents();
}
