#pragma once
// A multiplayer save as the lobby reads it: the game info and the game options at the head of
// SavesMP/<Name>.sav, below ExeDir; nothing after them.
#include <gtest/gtest.h>

#include <string>

#include "Vyn_GameInfo.h"
#include "Vyn_GameOptions.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

inline void WriteMPSaveHead(const std::string& Name, const TVynGameInfo& Info, uint16_t Peacetime) {
    TVynMemoryStream s;
    Info.Save(s);
    TVynGameOptions options;
    options.Peacetime = Peacetime;
    options.Save(s);
    ASSERT_TRUE(ForceDirectories(ExeDir + "SavesMP"));
    s.SaveToFile(ExeDir + "SavesMP/" + Name + ".sav");
}
