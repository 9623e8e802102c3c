#include "Vyn_GameReplay.h"

#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_Log.h"
#include "Vyn_Random.h"

void TGameInputProcess_Single::AcceptCommand(const TGameInputCommand& C) {
    if (gGame && gGame->IsReplayMode()) return; // the viewer of a replay changes nothing
    std::string why;
    if (!CommandIsValid(C, &why)) {
        LogLine("Command dropped: " + why);
        return;
    }
    StoreCommand(C);
    ExecuteCommand(C);
}

void TGameInputProcess_Single::PlayStep(uint32_t Tick) {
    // Keeps the generator in step with ReplayStep's draw of every replayed tick.
    SeededRandom(2147483647);
}

void TGameInputProcess_Single::ReplayStep(uint32_t Tick) {
    SeededRandom(2147483647);
    if (fReplayCursor > fCount) return;
    // Entries of earlier ticks (those of a tick whose check failed) never run.
    while (fReplayCursor <= fCount && fQueue[size_t(fReplayCursor)].Tick < Tick) fReplayCursor++;
    ReplayTickCommands(Tick);
}

void TGameInputProcess_Single::ReplayStart() {
    ReplayTickCommands(0);
}

bool TGameInputProcess_Single::ReplayTickCommands(uint32_t Tick) {
    while (fReplayCursor <= fCount && fQueue[size_t(fReplayCursor)].Tick == Tick) {
        const TStoredCommand& e = fQueue[size_t(fReplayCursor)];
        std::string why;
        // A damaged entry is dropped before it draws: the recorded game never stored such a command.
        if (!CommandIsValid(e.Command, &why)) {
            LogLine("Replayed command dropped: " + why);
            fReplayCursor++;
            continue;
        }
        const uint32_t draw = uint32_t(SeededRandom(2147483647));
        ExecuteCommand(e.Command);
        if (SW_REPLAY_RANDOM_CHECK && draw != e.RandomCheck) {
            // The game may be freed in there: nothing of this queue is touched after it.
            if (gGame) gGame->ReplayInconsistent();
            return false;
        }
        fReplayCursor++;
    }
    return true;
}
