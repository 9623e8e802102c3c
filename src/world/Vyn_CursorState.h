#pragma once
// The one map cursor record: written by the screens and the running game, read by the editor brushes.
#include <cstdint>

#include "Vyn_Points.h"

enum TCursorMode : uint8_t {
    cm_Select,
    cm_Erase,
    cm_Road,
    cm_Field,
    cm_Wine,
    cm_Wall,
    cm_Houses,
    cm_Elevate,
    cm_Equalize,
    cm_Tiles,
    cm_Objects,
    cm_Units
};

// Bits of Shift.
constexpr uint8_t SHIFT_LEFT_BUTTON = 1 << 3;
constexpr uint8_t SHIFT_RIGHT_BUTTON = 1 << 4;

struct TCursorState {
    TVynPointF Float;  // map position under the pointer, 0-based vertex units
    TVynPoint Cell;    // tile under the pointer
    uint8_t Shift = 0; // keys and mouse buttons of the last pointer event
    TCursorMode Mode = cm_Select;
    uint8_t Tag1 = 0;       // tile id to paint (and the other modes' kinds)
    uint8_t Tag2 = 0;       // rotation to paint, 4 or more: random
    uint8_t BrushShape = 0; // 0 circle, 1 square
    uint8_t BrushSlope = 0;
    uint8_t BrushSize = 0; // radius in vertices
};

extern TCursorState CursorState;
