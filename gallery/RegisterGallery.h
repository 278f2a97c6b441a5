// The component types of the gallery scene (the toolkit's and the gallery's own glue).
#pragma once

// Safe to call more than once; registers the toolkit's and the engine's types too.
void RegisterGalleryComponents();
