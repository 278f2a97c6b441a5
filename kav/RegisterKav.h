// Registers the toolkit's component types with the content loader.
#pragma once

// Safe to call more than once; registers the engine's types too.
void RegisterKavComponents();
