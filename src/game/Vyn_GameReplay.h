#pragma once
// The command queue of every game that is not a live multiplayer game: a command runs the moment
// it is issued and is recorded on the way; a replay feeds the recorded commands back at their ticks
// and checks each one's draw of the game random generator.
#include "Vyn_GameCommands.h"

class TGameInputProcess_Single : public TGameInputProcess {
public:
    explicit TGameInputProcess_Single(TReplayState State) : TGameInputProcess(State) {}

    void AcceptCommand(const TGameInputCommand& C) override;
    void ReplayStep(uint32_t Tick) override;
    void PlayStep(uint32_t Tick) override;
    // Before the first replayed tick: the commands recorded at tick 0, each with its draw, as they
    // ran in the recorded game.
    void ReplayStart();

private:
    // The entries of the tick at the cursor; false when the game was told of a mismatch.
    bool ReplayTickCommands(uint32_t Tick);
};
