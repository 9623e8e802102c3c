/*
 * Holds the active sound library, falling back to a silent one.
 */
#include "Vyn_SoundHooks.h"

static TSoundLibNull gNullSoundLib;
TSoundLib* gSoundLib = &gNullSoundLib;

void SetSoundLib(TSoundLib* Lib) {
    gSoundLib = Lib ? Lib : &gNullSoundLib;
}
