#pragma once
// A gallery of every interface control in its states, drawn into the current frame. The caller
// has started the frame (2D projection of Width x Height pixels) and loaded the menu resources,
// whose sprites and fonts the controls draw with.
#include <cstdint>

void DrawControlGallery(int32_t Width, int32_t Height);
