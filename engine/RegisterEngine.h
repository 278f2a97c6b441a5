// Registers the engine's own component types with the content loader.
#pragma once

namespace engine {
void RegisterEngineComponents();
}
