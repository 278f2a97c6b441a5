// The ad layer's component types that content files may name.
#pragma once

namespace ads {
void RegisterAdComponents();
}
