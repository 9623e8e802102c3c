// Damaged saves of a real game, loaded through the game's own Load: each fails with its load
// error, nothing of the half-read world survives it or leaks, and games run afterwards. The damage
// is made by saving the fixture game and cutting or patching its bytes where a record is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "GameFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitActionWalkTo.h"
#include "units/Vyn_UnitTaskBuild.h"

using namespace gamefix;

namespace {

using TBytes = std::vector<uint8_t>;

TBytes BytesOf(const std::function<void(TVynMemoryStream&)>& Write) {
    TVynMemoryStream s;
    Write(s);
    return s.Bytes();
}

// Where Part sits in Whole; it must sit there exactly once.
size_t OffsetOf(const TBytes& Whole, const TBytes& Part) {
    const auto at = std::search(Whole.begin(), Whole.end(), Part.begin(), Part.end());
    EXPECT_NE(at, Whole.end()) << "record not found";
    if (at == Whole.end()) return 0;
    EXPECT_EQ(std::search(at + 1, Whole.end(), Part.begin(), Part.end()), Whole.end())
        << "record found twice";
    return size_t(at - Whole.begin());
}

// Whole with Old (found once) overwritten by New of the same length.
TBytes Patched(TBytes Whole, const TBytes& Old, const TBytes& New) {
    EXPECT_EQ(Old.size(), New.size());
    std::copy(New.begin(), New.end(), Whole.begin() + long(OffsetOf(Whole, Old)));
    return Whole;
}

// Whole cut right after Part (found once).
TBytes CutAfter(const TBytes& Whole, const TBytes& Part) {
    return TBytes(Whole.begin(), Whole.begin() + long(OffsetOf(Whole, Part) + Part.size()));
}

TVynUnit* FindUnit(const std::function<bool(const TVynUnit*)>& Fits) {
    for (int32_t i = 0; i < gPlayers->Count(); i++) {
        const TVynUnitsCollection& units = gPlayers->GetPlayer(i).Units;
        for (int32_t j = 0; j < units.Count(); j++)
            if (Fits(units.Items(j))) return units.Items(j);
    }
    return nullptr;
}

TUnitActionWalkTo* WalkOf(const TVynUnit* U) {
    return U && U->UnitAction && U->UnitAction->ActName() == uak_WalkTo
               ? static_cast<TUnitActionWalkTo*>(U->UnitAction)
               : nullptr;
}

bool Fights(const TVynUnit* U) {
    return U->UnitAction && U->UnitAction->ActName() == uak_Fight;
}

TTaskBuildHouseArea* SiteTaskOf(const TVynUnit* U) {
    return U->UnitTask && U->UnitTask->TaskName == utk_BuildHouseArea
               ? static_cast<TTaskBuildHouseArea*>(U->UnitTask)
               : nullptr;
}

// The record a unit writes with Change made to it for the moment.
TBytes RecordWith(TVynUnit* U, const std::function<void()>& Change, const std::function<void()>& Undo) {
    Change();
    TBytes b = BytesOf([&](TVynMemoryStream& S) { U->Save(S); });
    Undo();
    return b;
}

// The fixture game's save and the records the damaged copies are made from, taken at the moment of
// saving: each pair is a section or record as saved and as damaged.
struct TSaved {
    TBytes Save;
    TBytes Walker, WalkerExchanging, WalkerVertexOff, WalkerPositionOff, WalkerUnits;
    TBytes FighterUnits;
    TBytes Deliveries, DeliveriesUnknownHouse;
    TBytes Quarry, QuarryUncounted;
    TBytes Workers, WorkersSerf, WorkersUnknown;
    TBytes Site, SitePastPlans;
};

class GameSaveDamage : public testing::Test {
protected:
    TTempExeDir Exe;
    TRecordingHost Host;
    GameSaveDamage() { Host.RealSaves = true; }

    static std::string SaveFile(const std::string& Name) { return TVynGame::SavePath(Name, "sav", false); }

    // The two towns of the save tests, a store, two enemy swordmen face to face and a sawmill plan,
    // started.
    static std::unique_ptr<TGameWorld> NewWorld() {
        auto w = std::make_unique<TGameWorld>(sm_Single, PondRows32(), 2);
        PopulateTwoTowns(*w);
        w->Player(0).AddHouse(hk_Store, 16, 28, true);
        w->Player(0).AddUnit(uk_Swordman, P(14, 20), false, false);
        w->Player(1).AddUnit(uk_Swordman, P(14, 21), false, false);
        w->Player(0).AddHousePlan(hk_Sawmill, P(10, 20));
        w->Start();
        return w;
    }

    // Runs the fixture until a unit walks, one fights and a worker goes to the sawmill's site, with a
    // stone offer of the quarry and a stone demand of the store queued; then saves it.
    static TSaved SaveFixture() {
        TSaved r;
        auto w = NewWorld();
        TVynPlayer& p0 = gPlayers->GetPlayer(0);
        TVynHouse* quarry = p0.Houses.Items(0);
        TVynHouse* store = p0.Houses.Items(1);
        p0.Deliveries.Queue.AddOffer(quarry, wk_Stone, 2);
        p0.Deliveries.Queue.AddDemand(store, nullptr, wk_Stone, 1, dt_Once, di_Normal);
        for (int32_t i = 0; i < 400 && gGame; i++) {
            if (FindUnit([](const TVynUnit* U) { return WalkOf(U) && U->Owner == 1; }) && FindUnit(Fights) &&
                FindUnit([](const TVynUnit* U) { return SiteTaskOf(U) && SiteTaskOf(U)->BuildID == 0; }))
                break;
            w->Run(1);
        }
        // The walker of player 1: player 0's whole section is read before its units.
        TVynUnit* walker = FindUnit([](const TVynUnit* U) { return WalkOf(U) && U->Owner == 1; });
        TVynUnit* fighter = FindUnit(Fights);
        TVynUnit* digger =
            FindUnit([](const TVynUnit* U) { return SiteTaskOf(U) && SiteTaskOf(U)->BuildID == 0; });
        EXPECT_TRUE(walker && fighter && digger) << "the fixture did not get there";
        if (!walker || !fighter || !digger) return r;
        gGame->Save(SaveFile("good"));
        r.Save = ReadFileBytes(SaveFile("good"));

        TUnitActionWalkTo* walk = WalkOf(walker);
        const TVynPoint vertex = walk->VertexOccupied, at = walker->CurrPosition;
        auto none = [] {};
        r.Walker = RecordWith(walker, none, none);
        r.WalkerExchanging = RecordWith(
            walker, [&] { walk->DoExchange = true; }, [&] { walk->DoExchange = false; });
        r.WalkerVertexOff = RecordWith(
            walker, [&] { walk->VertexOccupied = P(0, 12); }, [&] { walk->VertexOccupied = vertex; });
        r.WalkerPositionOff = RecordWith(
            walker, [&] { walker->CurrPosition = P(40, 3); }, [&] { walker->CurrPosition = at; });
        r.WalkerUnits =
            BytesOf([&](TVynMemoryStream& S) { gPlayers->GetPlayer(walker->Owner).Units.Save(S); });
        r.FighterUnits =
            BytesOf([&](TVynMemoryStream& S) { gPlayers->GetPlayer(fighter->Owner).Units.Save(S); });

        auto deliveries = [&] { return BytesOf([&](TVynMemoryStream& S) { p0.Deliveries.Save(S); }); };
        r.Deliveries = deliveries();
        const int32_t storeID = store->ID;
        store->ID = 999999; // only the demand's copy of the ID is patched in
        r.DeliveriesUnknownHouse = deliveries();
        store->ID = storeID;
        auto houseRecord = [&] { return BytesOf([&](TVynMemoryStream& S) { quarry->Save(S); }); };
        r.Quarry = houseRecord();
        const int32_t count = quarry->ReferenceCount;
        quarry->ReferenceCount = 0; // the offer that holds it is not counted
        r.QuarryUncounted = houseRecord();
        quarry->ReferenceCount = count;

        TVynUnit* worker = p0.BuildList.Workers[0];
        const TVynUnit* serf = FindUnit([](const TVynUnit* U) { return U->UnitType == uk_Serf; });
        const int32_t workerID = worker->ID;
        auto workers = [&] { return BytesOf([&](TVynMemoryStream& S) { p0.BuildList.Workers.Save(S); }); };
        r.Workers = workers();
        worker->ID = serf->ID;
        r.WorkersSerf = workers();
        worker->ID = 999999;
        r.WorkersUnknown = workers();
        worker->ID = workerID;

        TTaskBuildHouseArea* site = SiteTaskOf(digger);
        r.Site = RecordWith(digger, none, none);
        r.SitePastPlans = RecordWith(
            digger, [&] { site->BuildID = 40; }, [&] { site->BuildID = 0; });
        return r;
    }

    // The file fails to load with the load error naming Part, and leaves no world behind; then a
    // fresh game starts and runs, and so does the good save.
    void ExpectLoadFails(const TBytes& Bytes, const std::string& Part) {
        WriteFileBytes(SaveFile("bad"), Bytes);
        {
            TGameWorld w(sm_Single, TGameWorld::Empty);
            try {
                w.Game().Load(SaveFile("bad"));
                ADD_FAILURE() << "loaded";
                w.Run(2);
            } catch (const EGameError& E) {
                const std::string what = E.what();
                EXPECT_NE(what.find("Savegame \"Saves/bad.sav\" could not be loaded: "), std::string::npos)
                    << what;
                EXPECT_NE(what.find(Part), std::string::npos) << what;
            }
            EXPECT_EQ(gPlayers, nullptr);
            EXPECT_EQ(w.Game().GameTick, 0u);
        }
        {
            auto w = NewWorld();
            w->Run(20);
            EXPECT_EQ(gGame->GameTick, 20u) << "a fresh game runs";
        }
        TGameWorld w(sm_Single, TGameWorld::Empty);
        w.Game().Load(SaveFile("good"));
        const uint32_t tick = gGame->GameTick;
        w.Run(20);
        EXPECT_EQ(gGame->GameTick, tick + 20) << "the good save runs";
    }
};

struct TCase {
    const char* What;
    TBytes Bytes;
    std::string Error;
};

} // namespace

TEST_F(GameSaveDamage, APlayersSectionCutAfterMovingOrFightingUnitsFails) {
    const TSaved s = SaveFixture();
    ASSERT_FALSE(s.Save.empty());
    // Each cut lands right after the units of the unit's owner: the units are read, the rest of the
    // player is not, and freeing them must not touch the loaded terrain.
    const TCase cases[] = {
        {"walking", CutAfter(s.Save, s.WalkerUnits), "TVynMemoryStream"},
        {"exchanging",
         CutAfter(Patched(s.Save, s.Walker, s.WalkerExchanging),
                  Patched(s.WalkerUnits, s.Walker, s.WalkerExchanging)),
         "TVynMemoryStream"},
        {"fighting", CutAfter(s.Save, s.FighterUnits), "TVynMemoryStream"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ExpectLoadFails(c.Bytes, c.Error);
    }
}

TEST_F(GameSaveDamage, AUnitOffTheLoadedMapIsRefusedWhenRead) {
    const TSaved s = SaveFixture();
    ASSERT_FALSE(s.Save.empty());
    const TCase cases[] = {
        {"vertex", Patched(s.Save, s.Walker, s.WalkerVertexOff), "Walk: vertex (0;12) lies outside the map"},
        {"vertex, cut after its units",
         CutAfter(Patched(s.Save, s.Walker, s.WalkerVertexOff),
                  Patched(s.WalkerUnits, s.Walker, s.WalkerVertexOff)),
         "Walk: vertex (0;12) lies outside the map"},
        {"position", Patched(s.Save, s.Walker, s.WalkerPositionOff), "position (40;3) lies outside the map"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ExpectLoadFails(c.Bytes, c.Error);
    }
}

TEST_F(GameSaveDamage, ReferencesThatDoNotResolveFailTheLoad) {
    const TSaved s = SaveFixture();
    ASSERT_FALSE(s.Save.empty());
    const TBytes unknownHouse = Patched(s.Save, s.Deliveries, s.DeliveriesUnknownHouse);
    const TCase cases[] = {
        {"delivery to an unknown house", unknownHouse, "Deliveries: unknown house ID 999999"},
        // The quarry's offer resolved before the demand failed, and the quarry's count does not hold it.
        {"after a reference never counted", Patched(unknownHouse, s.Quarry, s.QuarryUncounted),
         "Deliveries: unknown house ID 999999"},
        {"a serf in the build list", Patched(s.Save, s.Workers, s.WorkersSerf), "Non-worker in build list"},
        {"an unknown unit in the build list", Patched(s.Save, s.Workers, s.WorkersUnknown),
         "Non-worker in build list"},
        {"a site task past the plans", Patched(s.Save, s.Site, s.SitePastPlans),
         "House site task: job 40 is not in its owner's list of 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ExpectLoadFails(c.Bytes, c.Error);
    }
}
