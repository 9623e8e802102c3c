/*
 * Supplies the fallback behaviour behind the game's host interfaces, so that a game can run and be
 * saved without a real screen, minimap or host. The null screen and minimap keep the save stream
 * in step: what they skip on loading must be as long as what was written, because the next section
 * is read from where they stop. The host's own methods mostly pass the call on to a global of the
 * running game and do nothing while that global is null. Callers reach the host through
 * GameHost(), which returns the one SetGameHost installed last.
 */
#include "Vyn_GameHost.h"

#include "Vyn_Alerts.h"
#include "Vyn_Errors.h"
#include "Vyn_Events.h"
#include "Vyn_Game.h"
#include "Vyn_GameCommands.h"
#include "Vyn_MessageList.h"
#include "Vyn_MissionLoad.h"
#include "Vyn_Projectiles.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_TextLibrary.h"
#include "players/Vyn_PlayersCollection.h"

namespace {
TVynGameHost gNullHost;
TVynGameHost* gHost = &gNullHost;
} // namespace

const char* GameResultName(TGameResultMsg R) {
    static const char* const Names[] = {"gr_Win",        "gr_Defeat", "gr_Cancel",    "gr_Error",
                                        "gr_Disconnect", "gr_Silent", "gr_ReplayEnd", "gr_MapEdEnd"};
    // The names follow the order of TGameResultMsg, so a new result needs its name at the same
    // place. The enum is unsigned, so the upper bound alone keeps a stray value such as 9 out of
    // the table.
    return R <= gr_MapEdEnd ? Names[R] : "gr_Unknown";
}

void WriteViewportSection(TVynMemoryStream& S, const TViewportSection& V) {
    S.WriteString("Viewport");
    S.WriteWord(V.MapX);
    S.WriteWord(V.MapY);
    S.WritePointF(V.Position);
}

TViewportSection ReadViewportSection(TVynMemoryStream& S) {
    S.ReadAssert("Viewport");
    TViewportSection v;
    v.MapX = S.ReadWord();
    v.MapY = S.ReadWord();
    v.Position = S.ReadPointF();
    if (v.MapX < 1 || v.MapY < 1 || v.MapX > MAX_MAP_SIZE || v.MapY > MAX_MAP_SIZE)
        throw EStreamError("Viewport map size " + std::to_string(v.MapX) + " x " + std::to_string(v.MapY) +
                           " is out of range");
    return v;
}

void TVynGamePlayInterface::SaveViewport(TVynMemoryStream& S) const {
    // Without a terrain the size is written as 1 x 1, the smallest that ReadViewportSection
    // accepts; 0 x 0 would make the save unreadable.
    WriteViewportSection(S, {uint16_t(gTerrain ? gTerrain->MapX : 1), uint16_t(gTerrain ? gTerrain->MapY : 1),
                             ViewPosition()});
}

void TVynGamePlayInterface::LoadViewport(TVynMemoryStream& S) {
    // The saved map size serves only as a check and is then discarded. A size out of range throws
    // before the camera is touched.
    SetViewPosition(ReadViewportSection(S).Position);
}

void TVynGamePlayInterface::Save(TVynMemoryStream& S) const {
    // A section read earlier goes back byte for byte, so loading and saving without a screen loses
    // none of its content.
    if (!FKeptState.empty()) {
        S.Write(FKeptState.data(), FKeptState.size());
        return;
    }
    // The empty section must keep the field order that Load reads.
    S.WriteString("");
    S.WriteByte(0);
    S.WriteByte(0);
    for (int i = 0; i < 10; i++) S.WriteCardinal(0);
    TVynMessageList().Save(S);
}

void TVynGamePlayInterface::Load(TVynMemoryStream& S) {
    // The fields are read only to find where the section ends; the raw bytes from here to there
    // are then kept. FKeptState is assigned last, so a read that throws leaves the earlier state
    // in place.
    const int64_t start = S.Position();
    S.ReadString();
    S.ReadByte();
    S.ReadByte();
    for (int i = 0; i < 10; i++) S.ReadCardinal();
    TVynMessageList().Load(S);
    FKeptState.assign(S.Memory() + start, S.Memory() + S.Position());
}

void TVynGameMinimap::Save(TVynMemoryStream& S) const {
    S.WriteString("Minimap");
    S.WriteWord(0);
    S.WriteWord(0);
    S.WriteCardinal(0);
    for (int32_t i = 0; i < 8; i++) {
        S.WriteCardinal(0);
        S.WritePoint({0, 0});
    }
}

void TVynGameMinimap::Load(TVynMemoryStream& S) {
    S.ReadAssert("Minimap");
    const uint16_t x = S.ReadWord(), y = S.ReadWord();
    const uint32_t n = S.ReadCardinal();
    // Save's 0 x 0 with 0 colours passes. A 64 x 32 map must give 2048 colours, and 2048 * 4 + 64
    // = 8256 bytes are then skipped.
    if (x > MAX_MAP_SIZE - 1 || y > MAX_MAP_SIZE - 1 || n != uint32_t(x) * y)
        throw EStreamError("Minimap section of " + std::to_string(x) + " x " + std::to_string(y) + " with " +
                           std::to_string(n) + " colours");
    if (uint64_t(S.BytesLeft()) < uint64_t(n) * 4 + 8 * 8) throw EStreamError("Minimap section is cut short");
    S.SetPosition(S.Position() + int64_t(n) * 4 + 8 * 8);
}

void TVynGameHost::SaveGame(const std::string& Name) {
    if (gGame) gGame->SaveGame(Name);
}

void TVynGameHost::MakeAutosave() {
    if (gGame) gGame->MakeAutosave();
}

int32_t TVynNetworking::PlayerOfSlot(int32_t Slot) const {
    // SlotOfPlayer answers 0 for an unbound player, so without this test slot 0 would match the
    // first of them.
    if (Slot < 1) return -1;
    for (int32_t p = 0; p < MAX_PLAYERS; p++)
        if (SlotOfPlayer(p) == Slot) return p;
    return -1;
}

std::unique_ptr<TGameInputProcess> TVynGameHost::CreateMultiplayerQueue(TVynNetworking*) {
    return nullptr;
}

void TVynGameHost::SaveEvents(TVynMemoryStream& S) {
    if (gEvents)
        gEvents->Save(S);
    else
        S.WriteInteger(0);
}

void TVynGameHost::LoadEvents(TVynMemoryStream& S) {
    if (gEvents) {
        gEvents->Load(S);
        return;
    }
    // A trigger and an action of 13 bytes each.
    const int32_t n = S.ReadCount(26);
    // A saved count of 3 moves the position on by 78 bytes, past the events.
    S.SetPosition(S.Position() + int64_t(n) * 26);
}

void TVynGameHost::LoadMissionStrings(const std::string& RelativePattern) {
    if (gTextLibrary && !RelativePattern.empty()) gTextLibrary->LoadMissionStringsFromSave(RelativePattern);
}

void TVynGameHost::SaveEditorMission(const std::string& DatPath) {
    TMissionParserStandard(mpm_MapEditor, false).SaveDATFile(DatPath);
}

void TVynGameHost::HandleTime(uint32_t Tick) {
    if (gEvents) gEvents->HandleTime(Tick);
}

void TVynGameHost::HandleHouseBuilt(uint8_t Kind, int8_t Owner) {
    if (gEvents) gEvents->HandleHouseBuilt(Kind, Owner);
}

void TVynGameHost::UpdateAlerts() {
    if (gGame && gGame->Alerts) gGame->Alerts->UpdateState();
}

void TVynGameHost::AddBeacon(TVynPointF Loc, int8_t Owner) {
    if (gGame && gGame->Alerts) gGame->Alerts->AddBeacon(Loc, Owner);
}

void TVynGameHost::UpdateTerrain() {
    if (gTerrain) gTerrain->UpdateState();
}

void TVynGameHost::UpdatePlayers(uint32_t Tick) {
    if (gPlayers) gPlayers->UpdateState(Tick);
}

void TVynGameHost::UpdateProjectiles() {
    if (gProjectiles) gProjectiles->UpdateState();
}

TVynGameHost& GameHost() {
    return *gHost;
}

void SetGameHost(TVynGameHost* Host) {
    // Only the pointer is kept, so a host has to be replaced here before it is destroyed.
    gHost = Host ? Host : &gNullHost;
}
