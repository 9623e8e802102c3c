#pragma once
// What the computer players ask of the running game besides its session (tick, replay, local
// player, outcomes): the peacetime, the mission's defeat trigger and the attack alerts. The default
// answers from the running game and does nothing without one; tests install their own.
#include <cstdint>

#include "Vyn_Points.h"
#include "Vyn_SoundHooks.h"

class TVynAIGame {
public:
    virtual ~TVynAIGame() = default;
    virtual bool IsPeacetime() const;
    // The events' defeated trigger for the player.
    virtual void HandleDefeated(int32_t Player);
    // An attacked alert on the map for the owner.
    virtual void AddAttackedAlert(TVynPointF Loc, int8_t Owner, TAttackNotification Asset);
};

// The installed link; the default when none is.
TVynAIGame& AIGame();
// Installs a link (not owned); nullptr installs the default again.
void SetAIGame(TVynAIGame* Game);
