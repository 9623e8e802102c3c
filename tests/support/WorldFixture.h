#pragma once
// A small world for the world tests, built in a few readable lines: an ASCII terrain, the demo
// unit and house tables, a game context, a players context that records what the world asks of it,
// and one units and one houses collection per owner.
//
//   TTestWorld w({"....",
//                 ".~~.",
//                 "...."});
//   w.Place({"S...",      // units on the same grid, owner 0 unless said otherwise
//            "....",
//            "..W."});
//   TVynUnit* u = w.Add(uk_Serf, 1, 1);
//
// Unit letters: S serf, W worker, c woodcutter, f farmer, t stone cutter, r recruit, m militia,
// x axeman, s swordman, b bowman, X crossbowman, p pikeman, k cavalry, a wolf, ~ fish; '.' and
// ' ' leave the tile empty.
//
// The world's projectiles are installed as gProjectiles while the world lives.
#include <algorithm>

#include <gtest/gtest.h>
#include <array>
#include <set>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AsciiMap.h"
#include "DataGen_Demo.h"
#include "TestGameContext.h"
#include "TestSupport.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Projectiles.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_HousesCollection.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_UnitsCollection.h"

namespace worldfix {

inline TVynPoint P(uint16_t X, uint16_t Y) {
    return MakePoint(X, Y);
}

// Rows of open grass, W by H tiles.
inline std::vector<std::string> OpenRows(int W, int H) {
    return std::vector<std::string>(size_t(H), std::string(size_t(W), '.'));
}

// A stream holding the first N bytes, at position 0: a section or a cut copy of it.
inline TVynMemoryStream StreamOf(const std::vector<uint8_t>& B, size_t N) {
    TVynMemoryStream s;
    s.Write(B.data(), N);
    s.SetPosition(0);
    return s;
}

// Bytes written over a saved section at At: a damaged copy.
struct TBytePatch {
    size_t At;
    std::vector<uint8_t> Bytes;
    const char* What;
};

// Every copy of Saved cut at a multiple of CutStep, and every patched copy, fails to Load with
// EStreamError and leaves what Saving gives unchanged.
template <typename Load, typename Saving>
void ExpectDamagedCopiesFail(const std::vector<uint8_t>& Saved, size_t CutStep, const std::vector<TBytePatch>& Patches,
                             Load L, Saving Now) {
    for (size_t n = 0; n < Saved.size(); n += CutStep) {
        TVynMemoryStream s = StreamOf(Saved, n);
        EXPECT_THROW(L(s), EStreamError) << "cut at " << n;
        EXPECT_EQ(Now(), Saved) << "cut at " << n;
    }
    for (const TBytePatch& p : Patches) {
        std::vector<uint8_t> bad = Saved;
        ASSERT_LE(p.At + p.Bytes.size(), bad.size()) << p.What;
        std::copy(p.Bytes.begin(), p.Bytes.end(), bad.begin() + long(p.At));
        TVynMemoryStream s = StreamOf(bad, bad.size());
        EXPECT_THROW(L(s), EStreamError) << p.What;
        EXPECT_EQ(Now(), Saved) << p.What;
    }
}

// How many draws of the game random generator led from seed Before to the current seed (at most
// Limit; -1 when more). The generator is left as it is.
inline int DrawsSince(int32_t Before, int Limit = 100) {
    const int32_t now = QorSeed;
    int n = -1;
    SetRandomSeed(Before);
    for (int k = 0; k <= Limit; k++) {
        if (QorSeed == now) {
            n = k;
            break;
        }
        SeededRandomFloat();
    }
    SetRandomSeed(now);
    return n;
}

// The demo tables of the data generator, loaded once through the real loaders.
inline const TVynUnitDatCollection& TestUnitDat() {
    static const TVynUnitDatCollection dat = [] {
        TTempDir dir;
        WriteFileBytes(dir.File("unit.dat"), UnitDatBytes(DemoUnitDat()));
        return TVynUnitDatCollection(dir.File("unit.dat"));
    }();
    return dat;
}

inline const TVynHouseDatCollection& TestHouseDat() {
    static const TVynHouseDatCollection dat = [] {
        TTempDir dir;
        WriteFileBytes(dir.File("houses.dat"), HousesDatBytes(DemoHousesDat()));
        return TVynHouseDatCollection(dir.File("houses.dat"));
    }();
    return dat;
}

inline TUnitKind UnitKindOfLetter(char C) {
    static const std::map<char, TUnitKind> legend = {
        {'S', uk_Serf},    {'W', uk_Worker},  {'c', uk_Woodcutter}, {'f', uk_Farmer}, {'t', uk_StoneCutter},
        {'r', uk_Recruit}, {'m', uk_Militia}, {'b', uk_Bowman},     {'a', uk_Wolf},   {'~', uk_Fish},
        {'x', uk_Axeman},  {'s', uk_Swordman}, {'X', uk_Crossbowman}, {'p', uk_Pikeman}, {'k', uk_Cavalry}};
    auto it = legend.find(C);
    if (it == legend.end())
        throw std::invalid_argument(std::string("WorldFixture: unknown unit letter '") + C + "'");
    return it->second;
}

// What the world asks of the players: answered from the fixture's collections, recorded for tests.
class TTestPlayers : public TVynPlayersContext {
public:
    struct TReveal {
        int32_t Player;
        TVynPoint P;
        uint16_t Amount, Radius;
    };

    std::vector<const TVynUnitsCollection*> Collections;
    std::vector<TVynHousesCollection*> HouseCollections; // by owner 0..7
    std::array<TVynPlayerStats, 8> Stats;
    std::vector<TReveal> Reveals;
    const void* SelectedObj = nullptr;
    uint8_t Visibility = 255;             // every player sees every tile this well
    std::map<int32_t, TAlliance> Enemy;   // player pairs A * 256 + B that are enemies
    std::map<int32_t, TVynHouse*> Houses; // found by ID besides those of the collections
    std::set<int32_t> Computers;          // computer-controlled owners
    bool BuildAllowed = true;
    int32_t LocalPlayer = 0;
    struct TDemand {
        const TVynHouse* House;
        TWareKind Ware;
        int32_t Count;
        TDemandType Type;
    };
    std::vector<TDemand> Demands;
    std::vector<std::pair<const TVynHouse*, TWareKind>> Offers;
    std::vector<const TVynHouse*> Repairs;
    // The build lists' field and house plans, keyed by PlanKey; and the houses' reach.
    std::map<uint32_t, uint8_t> FieldPlans;
    std::set<uint32_t> HousePlans;
    std::function<bool(const TVynHouse*, TVynPoint, float)> InReach;

    static uint32_t PlanKey(int32_t Owner, TVynPoint P) {
        return uint32_t(Owner & 0xFF) << 24 | uint32_t(P.Y) << 12 | P.X;
    }

    TVynUnit* GetUnitByID(int32_t ID) const override {
        if (ID == 0) return nullptr;
        for (const TVynUnitsCollection* c : Collections)
            if (TVynUnit* u = c->GetUnitByID(ID)) return u;
        return nullptr;
    }
    TVynHouse* GetHouseByID(int32_t ID) const override {
        if (ID == 0) return nullptr;
        for (const TVynHousesCollection* c : HouseCollections)
            if (TVynHouse* h = c->GetHouseByID(ID)) return h;
        auto it = Houses.find(ID);
        return it == Houses.end() ? nullptr : it->second;
    }
    bool PlayerExists(int32_t Owner) const override { return Owner >= 0 && Owner < 8; }
    bool IsLocalPlayer(int32_t Owner) const override { return Owner == LocalPlayer; }
    bool IsComputerPlayer(int32_t Owner) const override { return Computers.count(Owner) != 0; }
    bool IsHumanPlayer(int32_t Owner) const override { return PlayerExists(Owner) && !IsComputerPlayer(Owner); }
    bool IsBuildAllowed(int32_t) const override { return BuildAllowed; }
    void RemoveHouse(int32_t Owner, TVynPoint P, bool Silent, bool MapEditor) override {
        if (Owner < 0 || Owner >= int32_t(HouseCollections.size())) return;
        TVynHouse* h = HouseCollections[size_t(Owner)]->HitTest(P.X, P.Y);
        if (!h) return;
        const bool complete = h->IsComplete();
        h->DemolishHouse(Silent, MapEditor);
        if (complete)
            Stats[size_t(Owner)].CountHouseSelfDestruct(h->HouseKind);
        else
            Stats[size_t(Owner)].CountHouseEnded(h->HouseKind);
    }
    void AddOffer(int32_t, TVynHouse* House, TWareKind Ware, int32_t) override {
        Offers.push_back({House, Ware});
    }
    void RemAllOffers(int32_t, TVynHouse* House) override {
        std::erase_if(Offers, [&](const auto& O) { return O.first == House; });
    }
    void AddDemand(int32_t, TVynHouse* House, TVynUnit*, TWareKind Ware, int32_t Count, TDemandType Type,
                   TDemandImportance) override {
        Demands.push_back({House, Ware, Count, Type});
    }
    int32_t TryRemoveDemand(int32_t, TVynHouse* House, TWareKind Ware, int32_t Count) override {
        int32_t n = 0;
        for (auto it = Demands.begin(); it != Demands.end() && n < Count;)
            if (it->House == House && it->Ware == Ware) {
                it = Demands.erase(it);
                n++;
            } else
                ++it;
        return n;
    }
    void RemDemand(int32_t, TVynHouse* House) override {
        std::erase_if(Demands, [&](const TDemand& D) { return D.House == House; });
    }
    void AddHouseRepair(int32_t, TVynHouse* House) override {
        if (std::find(Repairs.begin(), Repairs.end(), House) == Repairs.end()) Repairs.push_back(House);
    }
    TAlliance CheckAlliance(int32_t A, int32_t B) const override {
        return Enemy.count(A * 256 + B) ? at_Enemy : at_Ally;
    }
    void RevealForTeam(int32_t Player, TVynPoint P, uint16_t Amount, uint16_t Radius) override {
        Reveals.push_back({Player, P, Amount, Radius});
    }
    uint8_t LocalTileVisibility(int32_t, int32_t) const override { return Visibility; }
    uint8_t LocalPointVisibility(TVynPointF) const override { return Visibility; }
    uint8_t PlayerTileVisibility(int32_t, int32_t, int32_t) const override { return Visibility; }
    TVynPlayerStats* PlayerStats(int32_t Owner) const override {
        return Owner >= 0 && Owner < 8 ? const_cast<TVynPlayerStats*>(&Stats[size_t(Owner)]) : nullptr;
    }
    const void* Selected() const override { return SelectedObj; }
    void ClearSelected() override { SelectedObj = nullptr; }
    bool HouseInReach(const TVynHouse* House, TVynPoint P, float Distance) const override {
        return InReach && InReach(House, P, Distance);
    }
    uint8_t FieldPlanAt(int32_t Owner, TVynPoint P) const override {
        auto it = FieldPlans.find(PlanKey(Owner, P));
        return it == FieldPlans.end() ? 0 : it->second;
    }
    bool HousePlanAt(int32_t Owner, TVynPoint P) const override { return HousePlans.count(PlanKey(Owner, P)) != 0; }
    TVynHouse* HousesHitTest(int32_t X, int32_t Y) const override {
        for (const TVynHousesCollection* c : HouseCollections)
            if (TVynHouse* h = c->HitTest(X, Y)) return h;
        return nullptr;
    }
};

// Notes every effect and speech played; installed while it lives.
class TSoundRecorder : public TSoundLib {
public:
    TSoundRecorder() { SetSoundLib(this); }
    ~TSoundRecorder() override { SetSoundLib(nullptr); }
    TSoundRecorder(const TSoundRecorder&) = delete;
    TSoundRecorder& operator=(const TSoundRecorder&) = delete;
    std::vector<std::pair<TSoundFX, float>> Played;
    std::vector<std::pair<TUnitKind, TUnitSpeech>> Speech;
    std::vector<TFileSound> FileSounds;
    std::vector<TAttackNotification> AttackNotices;
    void PlayFileSound(TFileSound Sound, bool, float) override { FileSounds.push_back(Sound); }
    void PlayEffectAtTile(TSoundFX Sound, TVynPoint, float Volume, bool) override {
        Played.push_back({Sound, Volume});
    }
    void PlayWarriorSpeechAt(TUnitKind Kind, TUnitSpeech S, TVynPointF) override {
        Speech.push_back({Kind, S});
    }
    void PlayCitizenSpeechAt(TUnitKind Kind, TUnitSpeech S, TVynPointF) override {
        Speech.push_back({Kind, S});
    }
    void PlayAttackNotice(TAttackNotification Notice) override { AttackNotices.push_back(Notice); }
};

// Fish for the terrain's fish searches while it lives: every water area listed in Areas holds the
// given stand-in fish (any unit, or a fake pointer never followed); catches are counted.
class TFishHooks {
public:
    explicit TFishHooks(std::set<uint16_t> AAreas, TVynUnit* AFish = nullptr)
        : Areas(std::move(AAreas)), Fish(AFish ? AFish : reinterpret_cast<TVynUnit*>(&FFakeFish)),
          FOldFind(TTerrain::FishInWaterBody), FOldReduce(TTerrain::ReduceFish) {
        TTerrain::FishInWaterBody = [this](uint16_t Area, bool MostFish) -> TVynUnit* {
            Asked.push_back({Area, MostFish});
            return Areas.count(Area) ? Fish : nullptr;
        };
        TTerrain::ReduceFish = [this](TVynUnit* F) {
            EXPECT_EQ(F, Fish);
            Catches++;
        };
    }
    // The hooks installed before come back.
    ~TFishHooks() {
        TTerrain::FishInWaterBody = FOldFind;
        TTerrain::ReduceFish = FOldReduce;
    }
    TFishHooks(const TFishHooks&) = delete;
    TFishHooks& operator=(const TFishHooks&) = delete;
    std::set<uint16_t> Areas;
    TVynUnit* Fish;
    int Catches = 0;
    std::vector<std::pair<uint16_t, bool>> Asked;

private:
    int FFakeFish = 0;
    std::function<TVynUnit*(uint16_t, bool)> FOldFind;
    std::function<void(TVynUnit*)> FOldReduce;
};

// Trees that stand on their tile's north-west vertex and block only diagonal steps past it, so a
// woodcutter can stand on any tile round a tree; stumps may be planted over (the map's passability is
// computed again).
inline void UseWalkableTrees(TTerrain& T) {
    TTerrainObjectData d = asciimap::TestObjectData();
    for (int o : {89, 90, 99, 100, 104, 105}) d.Flags[o] = of_DiagonalBlocked | of_BlocksPlantingNearby;
    for (int o : {25, 29, 33, 37, 41, 45, 49, 64}) d.Flags[o] = of_CanBeRemoved; // stumps
    T.SetDataTables(asciimap::TestTileData(), d);
    const TVynRect all = MakeRect(1, 1, int16_t(T.MapX), int16_t(T.MapY));
    T.UpdatePassability(all);
    T.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
}

// A record loaded by Load from a stream over Bytes, which must be read to its end.
template <typename TRecord, typename TLoad>
std::unique_ptr<TRecord> LoadRecordBytes(TLoad Load, const std::vector<uint8_t>& Bytes, const char* What) {
    TVynMemoryStream s;
    s.Write(Bytes.data(), Bytes.size());
    s.SetPosition(0);
    std::unique_ptr<TRecord> r(Load(s));
    if (s.BytesLeft() != 0) throw EStreamError(std::string(What) + " record not read to its end");
    return r;
}

// Saved, loaded and saved again the record keeps its bytes, and every shortened copy fails to load
// cleanly. Returns the bytes.
template <typename TRecord, typename TLoadBytes>
std::vector<uint8_t> CheckRecordBytes(const TRecord& R, TLoadBytes LoadBytes) {
    TVynMemoryStream s;
    R.Save(s);
    const std::vector<uint8_t> bytes = s.Bytes();
    TVynMemoryStream again;
    auto loaded = LoadBytes(bytes);
    loaded->ResolveReferences(); // saved IDs back to the world's units and houses, no new references
    loaded->Save(again);
    EXPECT_EQ(again.Bytes(), bytes);
    for (size_t n = 0; n < bytes.size(); n++)
        EXPECT_THROW(LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n))), EStreamError) << n;
    return bytes;
}

// An action's record loaded through its kind byte (throws as the loader does).
inline std::unique_ptr<TUnitAction> LoadActionBytes(uint8_t Kind, const std::vector<uint8_t>& Bytes, TVynUnit* Owner) {
    return LoadRecordBytes<TUnitAction>([&](TVynMemoryStream& S) { return LoadUnitAction(Kind, S, Owner); }, Bytes,
                                        "action");
}

inline std::vector<uint8_t> CheckActionRecord(const TUnitAction& A, TVynUnit* Owner) {
    return CheckRecordBytes(A, [&](const std::vector<uint8_t>& B) { return LoadActionBytes(A.ActName(), B, Owner); });
}

// A task's record loaded through its kind byte (throws as the loader does).
inline std::unique_ptr<TUnitTask> LoadTaskBytes(uint8_t Kind, const std::vector<uint8_t>& Bytes, TVynUnit* Owner) {
    return LoadRecordBytes<TUnitTask>([&](TVynMemoryStream& S) { return LoadUnitTask(Kind, S, Owner); }, Bytes,
                                      "task");
}

// The loaded copy is freed without retiring.
inline std::vector<uint8_t> CheckTaskRecord(const TUnitTask& T, TVynUnit* Owner) {
    return CheckRecordBytes(T, [&](const std::vector<uint8_t>& B) { return LoadTaskBytes(T.TaskName, B, Owner); });
}

// Runs the unit's updates until its action is done and let go (at most Limit ticks), calling Each
// after every update; the number of updates.
template <typename TEach> int RunActionToEnd(TVynUnit* U, int Limit, TEach Each) {
    int n = 0;
    while (U->UnitAction && n < Limit) {
        U->UpdateState();
        n++;
        Each(n);
    }
    return n;
}

class TTestWorld {
public:
    // Owners 0..7 and the animals (index 8) each get a units collection.
    static constexpr int COLLECTIONS = 9;

    explicit TTestWorld(std::initializer_list<const char*> Rows, uint8_t Height = 30)
        : TTestWorld(std::vector<std::string>(Rows.begin(), Rows.end()), Height) {}
    explicit TTestWorld(const std::vector<std::string>& Rows, uint8_t Height = 30) {
        Game.UnitData = &TestUnitDat();
        Game.HouseData = &TestHouseDat();
        SetPlayersContext(&Players);
        asciimap::Build(Terrain, Rows, Height);
        FOldTerrain = gTerrain;
        gTerrain = &Terrain;
        for (auto& c : FUnits) Players.Collections.push_back(&c);
        for (int i = 0; i < 8; i++) Players.HouseCollections.push_back(&FHouses[size_t(i)]);
        FOldProjectiles = gProjectiles;
        gProjectiles = &Projectiles;
    }
    ~TTestWorld() {
        // As a game is torn down: references are dropped without counting.
        Game.Exiting = true;
        for (auto& c : FUnits) c.Clear();
        for (auto& c : FHouses) c.Clear();
        gTerrain = FOldTerrain;
        gProjectiles = FOldProjectiles;
        SetPlayersContext(nullptr);
    }
    TTestWorld(const TTestWorld&) = delete;
    TTestWorld& operator=(const TTestWorld&) = delete;

    TVynUnitsCollection& Units(int8_t Owner = 0) {
        return FUnits[size_t(Owner == OWNER_ANIMALS ? 8 : Owner)];
    }
    TVynHousesCollection& Houses(int8_t Owner = 0) { return FHouses.at(size_t(Owner)); }
    // A unit on exactly that tile.
    TVynUnit* Add(TUnitKind Kind, int32_t X, int32_t Y, int8_t Owner = -3) {
        if (Owner == -3) Owner = IsAnimalKind(Kind) ? OWNER_ANIMALS : 0;
        return Units(Owner).AddUnit(Owner, Kind, X, Y, false);
    }
    // A unit of the base class on exactly that tile: it runs its action and task and none of its
    // kind's own logic (no idle stays), for tests of the unit base.
    TVynUnit* AddBase(TUnitKind Kind, int32_t X, int32_t Y, int8_t Owner = 0) {
        auto* u = new TVynUnit(GameContext().NextID(), Owner, X, Y, Kind);
        Units(Owner).Add(u);
        return u;
    }
    // One unit per letter, rows from the top, columns from the left, both from 1.
    std::vector<TVynUnit*> Place(std::initializer_list<const char*> Rows, int8_t Owner = -3) {
        std::vector<TVynUnit*> made;
        int32_t y = 1;
        for (const char* row : Rows) {
            for (int32_t x = 1; row[x - 1]; x++)
                if (row[x - 1] != '.' && row[x - 1] != ' ')
                    made.push_back(Add(UnitKindOfLetter(row[x - 1]), x, y, Owner));
            y++;
        }
        return made;
    }
    // A scan of the terrain: every living unit outside the houses and their doorways is recorded on
    // exactly one tile (and a tile holds at most one unit by its make).
    void ExpectOneUnitPerTile() const {
        std::map<const TVynUnit*, int> seen;
        for (int32_t y = 1; y <= Terrain.MapY; y++)
            for (int32_t x = 1; x <= Terrain.MapX; x++)
                if (const TVynUnit* u = Terrain.Land(y, x).IsUnit) seen[u]++;
        for (const auto& c : FUnits)
            for (int32_t i = 0; i < c.Count(); i++) {
                const TVynUnit* u = c.Items(i);
                if (u->IsDead || u->InHouse || (u->UnitAction && u->UnitAction->ActName() == uak_GoInOut))
                    continue;
                EXPECT_EQ(seen[u], 1) << "unit " << u->ID << " at " << PointToStr(u->CurrPosition);
            }
    }
    // Updates every collection once, as the players do in a tick.
    void Tick(int32_t Count = 1) {
        for (int32_t i = 0; i < Count; i++) {
            for (auto& c : FUnits) c.UpdateState();
            for (auto& c : FHouses) c.UpdateState();
        }
    }

    // Enemies both ways.
    void SetEnemies(int32_t A, int32_t B) {
        Players.Enemy[A * 256 + B] = at_Enemy;
        Players.Enemy[B * 256 + A] = at_Enemy;
    }

    TTestGameContext Game;
    TTestPlayers Players;
    TTerrain Terrain;
    TVynProjectiles Projectiles;

private:
    TTerrain* FOldTerrain = nullptr;
    TVynProjectiles* FOldProjectiles = nullptr;
    std::array<TVynHousesCollection, 8> FHouses;
    std::array<TVynUnitsCollection, COLLECTIONS> FUnits;
};

// A world with real players: an ASCII terrain, the demo tables, a game context, a players
// collection with Count players, installed as gPlayers and as the players context, and the
// projectiles.
//
//   TPlayersWorld w({"....", "...."}, 2);
//   w.Player(1).AddUnit(uk_Serf, P(2, 1), false, false);
class TPlayersWorld {
public:
    explicit TPlayersWorld(std::initializer_list<const char*> Rows, int32_t Count, uint8_t Height = 30)
        : TPlayersWorld(std::vector<std::string>(Rows.begin(), Rows.end()), Count, Height) {}
    explicit TPlayersWorld(const std::vector<std::string>& Rows, int32_t Count, uint8_t Height = 30) {
        Game.UnitData = &TestUnitDat();
        Game.HouseData = &TestHouseDat();
        asciimap::Build(Terrain, Rows, Height);
        FOldTerrain = gTerrain;
        gTerrain = &Terrain;
        NewPlayers();
        Players->AddPlayers(Count);
        FOldProjectiles = gProjectiles;
        gProjectiles = &Projectiles;
    }
    ~TPlayersWorld() {
        // As a game is torn down: references are dropped without counting.
        Game.Exiting = true;
        DropPlayers();
        gTerrain = FOldTerrain;
        gProjectiles = FOldProjectiles;
    }
    TPlayersWorld(const TPlayersWorld&) = delete;
    TPlayersWorld& operator=(const TPlayersWorld&) = delete;

    TVynPlayer& Player(int32_t Index) { return Players->GetPlayer(Index); }
    // An empty collection in place of the current one (which goes as in a torn-down game).
    void NewPlayers() {
        DropPlayers();
        Players = std::make_unique<TVynPlayersCollection>();
        gPlayers = Players.get();
        SetPlayersContext(gPlayers);
    }
    void Tick(uint32_t From, uint32_t To) {
        for (uint32_t t = From; t <= To; t++) Players->UpdateState(t);
    }
    std::vector<uint8_t> Saved(bool Multiplayer = false) const {
        TVynMemoryStream s;
        Players->Save(s, Multiplayer);
        return s.Bytes();
    }
    // The players, the terrain and the random seed: the whole state a headless run changes.
    std::vector<uint8_t> State() const {
        TVynMemoryStream s;
        Players->Save(s, false);
        Terrain.Save(s);
        s.WriteInteger(GetRandomSeed());
        return s.Bytes();
    }
    // Replaces the players, terrain and seed with a state State gave.
    void Restore(const std::vector<uint8_t>& Bytes) {
        TVynMemoryStream s = StreamOf(Bytes, Bytes.size());
        Players->Load(s);
        Terrain.Load(s);
        Terrain.ResolveReferences([&](int32_t ID) { return Players->GetUnitByID(ID); });
        Players->ResolveReferences();
        SetRandomSeed(s.ReadInteger());
    }

    TTestGameContext Game;
    TTerrain Terrain;
    std::unique_ptr<TVynPlayersCollection> Players;
    TVynProjectiles Projectiles; // installed as gProjectiles while the world lives

private:
    TTerrain* FOldTerrain = nullptr;
    TVynProjectiles* FOldProjectiles = nullptr;
    void DropPlayers() {
        if (!Players) return;
        const bool exiting = Game.Exiting;
        Game.Exiting = true;
        SetPlayersContext(nullptr);
        gPlayers = nullptr;
        Players.reset();
        Game.Exiting = exiting;
    }
};

// A town of one player on an open, fully paved map of 16 x 12 tiles (citizens keep to roads), with
// a hand to put units inside houses.
//
//   TTownWorld t;
//   TVynHouse* hut = t.Me.AddHouse(hk_Woodcutters, 12, 5, false);
//   t.Pave();
//   TVynUnit* u = t.Inside(t.Me.AddUnit(uk_Woodcutter, P(3, 3), false, false), hut);
class TTownWorld {
public:
    explicit TTownWorld(int32_t Players = 1)
        : W({"................", "................", "................", "................", "................",
             "................", "................", "................", "................", "................",
             "................", "................"},
            Players) {}

    TPlayersWorld W;
    TVynPlayer& Me = W.Player(0); // player 0 as made: a load of the players replaces it

    // Every tile no house stands on becomes road; call after adding the houses.
    void Pave() {
        TVynPointList road;
        for (uint16_t y = 1; y <= W.Terrain.MapY; y++)
            for (uint16_t x = 1; x <= W.Terrain.MapX; x++)
                if (!W.Players->HousesHitTest(x, y)) road.AddEntry(P(x, y));
        W.Terrain.SetRoads(road, 0, true);
    }
    // Moves the unit into the house as walking in leaves it: on the entrance, off the map's tiles,
    // unseen, its home when it has none.
    TVynUnit* Inside(TVynUnit* U, TVynHouse* House) {
        const TVynPoint door = House->GetEntrance();
        W.Terrain.UnitRem(U->CurrPosition);
        U->CurrPosition = U->PrevPosition = U->NextPosition = door;
        U->PositionF = PointToPointF(door);
        U->Visible = false;
        U->SetInHouse(House);
        if (!U->Home) {
            U->Home = House->GetHousePointer();
            House->HasWorker = true;
        }
        return U;
    }
};

} // namespace worldfix
