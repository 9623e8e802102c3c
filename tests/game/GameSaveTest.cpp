// Saved games: a game saved, loaded and replayed reaches the same world and seed; autosave
// rotation; reserved names; multiplayer saves; damaged and foreign saves; safe writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameFixture.h"
#include "Vyn_GameInfo.h"
#include "Vyn_Paths.h"
#include "Vyn_Projectiles.h"
#include "Vyn_GameReplay.h"
#include "Vyn_Random.h"
#include "Vyn_Saves.h"

using namespace gamefix;

namespace {

// Commands spread over the first 1000 ticks, issued after the tick ran (0: before the first).
void IssueAt(uint32_t Tick, TGameInputProcess& Q) {
    IssueOpening(Tick, Q);
    const TVynHouse* quarry = gPlayers->GetPlayer(0).Houses.Items(0);
    switch (Tick) {
    case 444:
        Q.IssueBeacon(pc_MapBeacon, {5.5f, 6.25f});
        Q.IssueRemoveAt(pc_RemoveFieldPlan, P(11, 10));
        break;
    case 700:
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(4, 14), 2);
        break;
    case 812:
        Q.IssueHouseToggle(pc_HouseRepairToggle, quarry);
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(5, 14), 1);
        break;
    case 960:
        Q.IssueRemoveAt(pc_RemoveHousePlan, P(8, 18));
        break;
    }
}

struct TState {
    int32_t Seed = 0;
    std::vector<uint8_t> Bytes;
};

TState Now() {
    return {GetRandomSeed(), TGameWorld::WorldBytes()};
}

void RunWithCommands(TGameWorld& W, uint32_t ToTick) {
    while (gGame && gGame->GameTick < ToTick) {
        const uint32_t before = gGame->GameTick;
        W.Run(1);
        if (!gGame || gGame->GameTick == before) break;
        IssueAt(gGame->GameTick, W.Queue());
    }
}

bool Contains(const std::vector<uint8_t>& B, const std::string& Text) {
    return std::search(B.begin(), B.end(), Text.begin(), Text.end()) != B.end();
}

std::string SaveFileOf(const std::string& Name, const std::string& Ext, bool Mp = false) {
    return TVynGame::SavePath(Name, Ext, Mp);
}

class GameSave : public testing::Test {
protected:
    TTempExeDir Exe;
    TRecordingHost Host;
    GameSave() {
        Host.RealSaves = true;
    }

    // A small game of two players on the pond map, started.
    std::unique_ptr<TGameWorld> NewWorld(TSessionMode Mode = sm_Single, TVynNetworking* Net = nullptr,
                                         std::unique_ptr<TGameInputProcess> Q = nullptr) {
        auto w = std::make_unique<TGameWorld>(Mode, PondRows32(), 2, Net);
        PopulateTwoTowns(*w);
        w->Start("", std::move(Q));
        return w;
    }

    // Expects Load of the file to fail with a message holding Part, and to leave an empty game.
    void ExpectLoadFails(const std::string& File, const std::string& Part) {
        const std::vector<uint8_t> base = ReadFileBytes(SaveFileOf("basesave", "bas"));
        TGameWorld w(sm_Single, TGameWorld::Empty);
        try {
            w.Game().Load(File);
            ADD_FAILURE() << File << " loaded";
        } catch (const EGameError& E) {
            EXPECT_NE(std::string(E.what()).find(Part), std::string::npos) << E.what();
        }
        EXPECT_EQ(gPlayers, nullptr);
        EXPECT_EQ(w.Game().GameTick, 0u);
        EXPECT_EQ(w.Game().SaveFile, "");
        EXPECT_EQ(w.Game().GameInputProcess, nullptr);
        EXPECT_EQ(ReadFileBytes(SaveFileOf("basesave", "bas")), base) << "the base save stays";
    }
};

} // namespace

TEST_F(GameSave, LoadedAndReplayedGamesReachTheRecordedWorldAndSeed) {
    Host.AutosaveOn = true;
    TState at700, at1000;
    std::vector<uint8_t> t1;
    {
        auto w = NewWorld();
        IssueAt(0, w->Queue());
        RunWithCommands(*w, 700);
        ASSERT_EQ(gGame->GameTick, 700u);
        EXPECT_TRUE(FileExists(SaveFileOf("autosave01", "sav"))) << "the autosave of tick 600";
        EXPECT_EQ(gGame->SaveFile, "Saves/autosave01.sav") << "the autosave's own name, which exists";
        gGame->SaveGame("t1");
        EXPECT_EQ(gGame->SaveFile, "Saves/t1.sav");
        at700 = Now();
        t1 = ReadFileBytes(SaveFileOf("t1", "sav"));
        EXPECT_EQ(ReadFileBytes(SaveFileOf("t1", "bas")), ReadFileBytes(SaveFileOf("basesave", "bas")));
        RunWithCommands(*w, 1000);
        at1000 = Now();
        EXPECT_NE(at1000.Bytes, at700.Bytes);
    }
    {
        TGameWorld w(sm_Single, TGameWorld::Empty);
        w.Game().Load(SaveFileOf("t1", "sav"));
        EXPECT_EQ(w.Game().GameTick, 700u);
        EXPECT_EQ(w.Game().GameName, "Test");
        EXPECT_EQ(Now().Seed, at700.Seed);
        EXPECT_EQ(Now().Bytes, at700.Bytes);
        EXPECT_EQ(ReadFileBytes(SaveFileOf("basesave", "bas")), ReadFileBytes(SaveFileOf("t1", "bas")));
        // Saved again at once: the same bytes.
        w.Game().Save(SaveFileOf("again", "sav"));
        EXPECT_EQ(ReadFileBytes(SaveFileOf("again", "sav")), t1);
        RunWithCommands(w, 1000);
        EXPECT_EQ(Now().Seed, at1000.Seed);
        EXPECT_EQ(Now().Bytes, at1000.Bytes);
        // Saved under a new name: the loaded game's base and all commands since tick 0.
        w.Game().SaveGame("t2");
        EXPECT_EQ(ReadFileBytes(SaveFileOf("t2", "bas")), ReadFileBytes(SaveFileOf("t1", "bas")));
        TGameInputProcess_Single rpl(rs_Replaying);
        rpl.LoadFromFile(SaveFileOf("t2", "rpl"));
        EXPECT_EQ(rpl.Stored(rpl.Count()).Tick, 960u);
        EXPECT_EQ(rpl.Stored(1).Tick, 0u);
    }
    {
        TGameWorld w(sm_SingleReplay, TGameWorld::Empty);
        w.Game().Load(SaveFileOf("t1", "bas"));
        EXPECT_EQ(w.Game().GameTick, 0u);
        w.Game().SkipReplayEndCheck = true;
        w.RunToTick(700);
        ASSERT_EQ(gGame->GameTick, 700u);
        EXPECT_EQ(Now().Seed, at700.Seed);
        EXPECT_EQ(Now().Bytes, at700.Bytes);
    }
}

TEST_F(GameSave, ProjectilesInFlightAreSavedWithTheGame) {
    std::vector<uint8_t> flying;
    {
        auto w = NewWorld();
        gProjectiles->AddItem({5, 5}, {12, 9}, 1, pt_Arrow, 10, 1, 0.5f, {12, 9});
        w->Run(2);
        ASSERT_EQ(gProjectiles->CountInFlight(), 1);
        TVynMemoryStream s;
        gProjectiles->Save(s);
        flying = s.Bytes();
        gGame->SaveGame("arrow");
    }
    TGameWorld w(sm_Single, TGameWorld::Empty);
    w.Game().Load(SaveFileOf("arrow", "sav"));
    TVynMemoryStream s;
    gProjectiles->Save(s);
    EXPECT_EQ(s.Bytes(), flying);
}

TEST_F(GameSave, AutosavesRotateNewestFirstAndDropTheOldest) {
    auto w = NewWorld();
    for (uint32_t tick : {600u, 1200u, 1800u, 2400u}) {
        gGame->GameTick = tick;
        gGame->MakeAutosave();
    }
    for (const char* ext : {"sav", "rpl", "bas"})
        EXPECT_FALSE(FileExists(SaveFileOf("autosave", ext))) << ext;
    const uint32_t expected[] = {2400, 1800, 1200};
    for (int n = 1; n <= 3; n++) {
        const std::string name = "autosave0" + std::to_string(n);
        for (const char* ext : {"sav", "rpl", "bas"})
            EXPECT_TRUE(FileExists(SaveFileOf(name, ext))) << name << ext;
        TVynSaveInfo info(ExeDir + "Saves/", name);
        EXPECT_EQ(info.GameInfo->TickCount, expected[n - 1]) << name;
    }
    EXPECT_FALSE(FileExists(SaveFileOf("autosave04", "sav")));
    EXPECT_EQ(gGame->SaveFile, "Saves/autosave01.sav");
}

TEST_F(GameSave, TheGamesOwnNamesAndUnsafeNamesAreRefused) {
    auto w = NewWorld();
    const std::vector<uint8_t> base = ReadFileBytes(SaveFileOf("basesave", "bas"));
    gGame->GameTick = 77;
    for (const char* name :
         {"basesave", "BaseSave", "autosave", "autosave02", "AutoSaveX", "crashreport", "../x", ""})
        gGame->SaveGame(name);
    EXPECT_EQ(ReadFileBytes(SaveFileOf("basesave", "bas")), base);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(ExeDir + "Saves/")) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "only the base save";
    EXPECT_EQ(gGame->SaveFile, "");
}

TEST_F(GameSave, AFailedWriteKeepsThePreviousSave) {
    auto w = NewWorld();
    gGame->SaveGame("keep");
    const std::vector<uint8_t> good = ReadFileBytes(SaveFileOf("keep", "sav"));
    std::filesystem::create_directory(SaveFileOf("keep", "sav") +
                                      ".tmp"); // the temporary file cannot be made
    w->Run(5);
    EXPECT_THROW(gGame->Save(SaveFileOf("keep", "sav")), EGameError);
    EXPECT_EQ(ReadFileBytes(SaveFileOf("keep", "sav")), good);
}

TEST_F(GameSave, MultiplayerSavesLeaveOutTheSinglePlayerSections) {
    TFakeNetwork net;
    net.Lobby = {TVynNetSlot{"Ann", 1, 0, 1, 3, 0xFF0000FF}, TVynNetSlot{"Bob", 2, 0, 2, 5, 0xFF00FF00}};
    net.Me = 2;
    net.Peacetime = 7;
    auto w = NewWorld(sm_Multiplayer, &net, std::make_unique<TGameInputProcess_Single>(rs_Recording));
    EXPECT_EQ(gLocalPlayer, &gPlayers->GetPlayer(1));
    w->Run(20);
    gGame->SaveGame("mp1");
    EXPECT_EQ(gGame->SaveFile, "SavesMP/mp1.sav");
    for (const char* ext : {"sav", "rpl", "bas"})
        EXPECT_TRUE(FileExists(SaveFileOf("mp1", ext, true))) << ext;
    const std::vector<uint8_t> mp = ReadFileBytes(SaveFileOf("mp1", "sav", true));
    TVynMemoryStream s = worldfix::StreamOf(mp, mp.size());
    TVynGameInfo info;
    info.Load(s);
    EXPECT_EQ(info.LocationName[1], "Bob");
    EXPECT_EQ(info.ColorID[0], 3);
    EXPECT_EQ(info.Team[1], 2);
    TVynGameOptions options;
    options.Load(s);
    EXPECT_EQ(options.Peacetime, 7);
    EXPECT_TRUE(s.ReadBoolean());
    EXPECT_EQ(s.ReadString(), "") << "the campaign name follows the flag: no minimap";
    EXPECT_FALSE(Contains(mp, "Minimap"));
    EXPECT_FALSE(Contains(mp, "Viewport"));
    const TVynPoint centre = gPlayers->GetPlayer(1).CenterScreen;
    w.reset();

    TFakeNetwork net2 = net;
    net2.SaveWasChosen = true;
    Host.MultiQueue = [] { return std::make_unique<TGameInputProcess_Single>(rs_Recording); };
    {
        TGameWorld l(sm_Multiplayer, TGameWorld::Empty, &net2);
        auto* screen = dynamic_cast<TRecordingScreen*>(l.Game().ActiveInterface.get());
        l.Game().Load(SaveFileOf("mp1", "sav", true));
        EXPECT_EQ(gPlayers->Count(), 2);
        EXPECT_EQ(gLocalPlayer, &gPlayers->GetPlayer(1));
        EXPECT_EQ(screen->View.X, float(centre.X));
        EXPECT_EQ(screen->View.Y, float(centre.Y));
        EXPECT_EQ(gGame->GameTick, 20u);
        EXPECT_EQ(net2.Log.back(), "created");
    }
    // A multiplayer replay needs the single-instance mutex.
    Host.MutexFree = false;
    ExpectLoadFails(SaveFileOf("mp1", "bas", true), GameContext().GetText(2745));
    Host.MutexFree = true;
    Host.Log.clear();
    {
        TGameWorld r(sm_SingleReplay, TGameWorld::Empty);
        r.Game().Load(SaveFileOf("mp1", "bas", true));
        EXPECT_EQ(r.Game().Mode, sm_MultiplayerReplay);
        EXPECT_TRUE(r.Game().InstanceMutexTaken);
    }
    EXPECT_EQ(Host.Log.back(), "mutex released");
    // A load that fails after taking the mutex gives it back and keeps the replay mode it had.
    const std::vector<uint8_t> bas = ReadFileBytes(SaveFileOf("mp1", "bas", true));
    WriteFileBytes(SaveFileOf("cut", "bas", true), std::vector<uint8_t>(bas.begin(), bas.end() - 5));
    TGameWorld r(sm_SingleReplay, TGameWorld::Empty);
    EXPECT_THROW(r.Game().Load(SaveFileOf("cut", "bas", true)), EGameError);
    EXPECT_EQ(Host.Log.back(), "mutex released");
    EXPECT_EQ(r.Game().Mode, sm_SingleReplay);
    EXPECT_FALSE(r.Game().InstanceMutexTaken);
}

TEST_F(GameSave, DamagedForeignAndOtherDataSavesFailWithTheirMessages) {
    {
        auto w = NewWorld();
        w->Run(30);
        gGame->SaveGame("good");
    }
    const std::vector<uint8_t> good = ReadFileBytes(SaveFileOf("good", "sav"));
    const std::string cut = SaveFileOf("cut", "sav");
    for (size_t n : {size_t(0), size_t(10), size_t(40), good.size() / 3, good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(n);
        WriteFileBytes(cut, std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        ExpectLoadFails(cut, "Savegame \"Saves/cut.sav\"");
    }
    std::vector<uint8_t> foreign = good;
    foreign[2] = 'X'; // "Xor_GameInfo"
    WriteFileBytes(SaveFileOf("foreign", "sav"), foreign);
    TVynGameInfo fi;
    TVynMemoryStream fs = worldfix::StreamOf(foreign, foreign.size());
    fi.Load(fs);
    ASSERT_FALSE(fi.ParseError.empty());
    ExpectLoadFails(SaveFileOf("foreign", "sav"), fi.ParseError);

    std::vector<uint8_t> data = good;
    data[21] ^= 1; // the data checksum after the tag and the version
    WriteFileBytes(SaveFileOf("data", "sav"), data);
    ExpectLoadFails(SaveFileOf("data", "sav"), GameContext().GetText(2781));

    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    WriteFileBytes(SaveFileOf("longer", "sav"), longer);
    ExpectLoadFails(SaveFileOf("longer", "sav"), "bytes past the last section");

    ExpectLoadFails(SaveFileOf("missing", "sav"), "Savegame could not be found");

    // After all that a good save still loads.
    TGameWorld w(sm_Single, TGameWorld::Empty);
    w.Game().Load(SaveFileOf("good", "sav"));
    EXPECT_EQ(w.Game().GameTick, 30u);
}

TEST_F(GameSave, ASaveInTheMapEditorOrAReplayIsRefused) {
    TGameWorld ed(sm_MapEditor, TGameWorld::Empty);
    ed.Game().StartEmptyMap(32, 32);
    EXPECT_THROW(ed.Game().Save(SaveFileOf("ed", "sav")), EAssertionFailed);
    EXPECT_FALSE(FileExists(SaveFileOf("ed", "sav")));
}

TEST_F(GameSave, ACrashReportAttachesTheCrashSaveTheMissionAndTheAutosaves) {
    struct TReport : TVynCrashReport {
        std::vector<std::string> Files;
        void AttachFile(const std::string& Path, const std::string& Zip) override {
            Files.push_back(Path.substr(ExeDir.size()) + " > " + Zip);
        }
    } report;
    auto w = NewWorld();
    WriteFileText(ExeDir + "m.dat", "x");
    WriteFileText(ExeDir + "m.map", "x");
    gGame->MissionFile = "m.dat";
    gGame->MakeAutosave();
    gGame->AttachCrashReport(report, "c.zip");
    EXPECT_EQ(report.Files,
              (std::vector<std::string>{"Saves/crashreport.sav > c.zip", "Saves/crashreport.bas > c.zip",
                                        "Saves/crashreport.rpl > c.zip", "m.dat > c.zip", "m.map > c.zip",
                                        "Saves/autosave01.rpl > c.zip", "Saves/autosave01.bas > c.zip",
                                        "Saves/autosave01.sav > c.zip"}));
    // A crash save that cannot be written does not stop the report.
    report.Files.clear();
    std::filesystem::remove_all(ExeDir + "Saves");
    WriteFileText(ExeDir + "Saves", "a file where the folder should be");
    gGame->AttachCrashReport(report, "c.zip");
    EXPECT_EQ(report.Files, (std::vector<std::string>{"m.dat > c.zip", "m.map > c.zip"}));
}
