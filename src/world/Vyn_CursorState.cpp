/*
 * Defines the shared cursor record, which starts in cm_Select mode.
 */
#include "Vyn_CursorState.h"

TCursorState CursorState;
