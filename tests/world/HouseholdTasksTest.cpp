// A unit's life outside its work: eating at an inn, going home, showing hunger, a pupil's time in
// its school, dying inside a house; the records of the tasks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_HouseKinds.h"
#include "units/Vyn_UnitActionGoInOut.h"
#include "units/Vyn_UnitActionStay.h"
#include "units/Vyn_UnitCitizen.h"
#include "units/Vyn_UnitTaskGoEat.h"
#include "units/Vyn_UnitTaskGoHome.h"
#include "units/Vyn_UnitTaskGoOutShowHungry.h"
#include "units/Vyn_UnitTaskSelfTrain.h"

using namespace worldfix;

namespace {

// A town with short calls for the setup these tests share. The tests mostly update one unit by
// hand while the rest of the world stands still, so the tick counts they check come from that
// unit's task. The last test runs the whole world instead.
struct THousehold : TTownWorld {
    TVynHouseInn* Inn(int32_t X = 6, int32_t Y = 5) {
        return dynamic_cast<TVynHouseInn*>(Me.AddHouse(hk_Inn, X, Y, false));
    }
    TVynUnit* Citizen(int32_t X, int32_t Y) {
        return Me.AddUnit(uk_Woodcutter, P(uint16_t(X), uint16_t(Y)), false, false);
    }
    // A woodcutter inside its own hut.
    TVynUnit* AtHome(TVynHouse*& Home) {
        // Home is handed back to the caller. Paving follows the placing of the house, and the
        // citizen comes last, so it starts with its way ready.
        Home = Me.AddHouse(hk_Woodcutters, 12, 5, false);
        Pave();
        TVynUnit* u = Citizen(12, 9);
        // EXPECT is used here because the ASSERT macros work only in functions that return void.
        EXPECT_TRUE(static_cast<TVynUnitCitizen*>(u)->FindHome());
        u->SetUnitTask(new TTaskGoHome(u));
        // The task is dropped once the unit is home. The limit of 200 ticks keeps a failed walk
        // from looping for ever, and the checks below then report it.
        for (int t = 0; t < 200 && u->UnitTask; t++) u->UpdateState();
        EXPECT_FALSE(u->Visible);
        EXPECT_EQ(u->InHouse, Home);
        return u;
    }
};

// A unit between tasks has a null UnitTask, which counts as not holding the kind. Loops can thus
// use this as their condition and stop when the task ends or gives way to another.
bool Holds(const TVynUnit* U, TTaskKind Kind) {
    return U->UnitTask && U->UnitTask->TaskName == Kind;
}

// Returns null both for a missing action and for one of another kind, so a test of the result also
// guards a following read of UnitAction.
const TUnitActionStay* Stay(const TVynUnit* U) {
    return U->UnitAction && U->UnitAction->IsStay() ? static_cast<const TUnitActionStay*>(U->UnitAction)
                                                    : nullptr;
}

std::vector<uint8_t> TaskBytes(const TUnitTask& T) {
    TVynMemoryStream s;
    T.Save(s);
    return s.Bytes();
}

// The first byte of a record is the kind of the task and decides what is built. On an empty record
// at() throws std::out_of_range rather than EStreamError, so callers pass at least one byte.
std::unique_ptr<TUnitTask> LoadTask(const std::vector<uint8_t>& B, TVynUnit* Owner) {
    return LoadTaskBytes(B.at(0), B, Owner);
}

} // namespace

TEST(HouseholdTasks, EatingCapsTheSatietyAndSkipsWhatIsNotNeeded) {
    THousehold h;
    TVynHouseInn* inn = h.Inn();
    h.Pave();
    inn->AddWareToInput(wk_Bread, 2, false);
    inn->AddWareToInput(wk_Fish, 2, false);
    // Counted before the task exists, so the task's own reference can be told from those of the
    // demands.
    const int32_t held = inn->ReferenceCount; // the inn's demands hold it too
    TVynUnit* u = h.Citizen(3, 10);
    u->Satiety = 20000;
    u->SetUnitTask(new TTaskGoEat(inn, u));
    EXPECT_EQ(inn->ReferenceCount, held + 1);
    int eatTicks = 0, t = 0;
    int32_t satiety = u->Satiety;
    for (; t < 600 && Holds(u, utk_GoEat); t++) {
        // The task is fetched anew on each pass and asked before the update, because the update
        // may end it.
        const auto* task = static_cast<const TTaskGoEat*>(u->UnitTask);
        const bool eating = task->Eating();
        u->UpdateState();
        if (eating) {
            EXPECT_GE(u->Satiety, satiety) << t; // no hunger while in the inn
        }
        satiety = u->Satiety;
        if (Stay(u) && u->UnitAction->ActionType == ua_Eat) eatTicks++;
    }
    // Reaching the limit means the task never ended, and the numbers below would then say nothing.
    ASSERT_LT(t, 600);
    // Bread took it from 20000 to the cap; sausages, wine and fish were not touched.
    EXPECT_EQ(eatTicks, 116);
    EXPECT_EQ(inn->GetInputCount(wk_Bread), 1);
    EXPECT_EQ(inn->GetInputCount(wk_Fish), 2);
    EXPECT_EQ(h.Me.Stats.WareStats(wk_Bread).Consumed, 1u);
    EXPECT_EQ(h.Me.Stats.WareStats(wk_Fish).Consumed, 0u);
    EXPECT_GT(u->Satiety, 26000);
    EXPECT_TRUE(u->Visible);
    EXPECT_EQ(u->CurrPosition.Y, inn->GetEntrance().Y + 1);
    // A unit type of 0 marks a free place, so the eater gave its place back on leaving.
    for (const TInnEater& e : inn->Eaters) EXPECT_EQ(e.UnitType, 0);
    EXPECT_EQ(inn->ReferenceCount, held + 1); // the task's reference gone, the eaten bread asked for again
}

TEST(HouseholdTasks, AFullInnSendsTheUnitStraightOutStillHungry) {
    THousehold h;
    TVynHouseInn* inn = h.Inn();
    h.Pave();
    inn->AddWareToInput(wk_Bread, 5, false);
    // Fills the inn with serfs. Places are numbered from 1, so the result 0 can mean that none was
    // free.
    for (int i = 0; i < INN_PLACES; i++) EXPECT_EQ(inn->EaterGetsInside(uk_Serf), i + 1);
    EXPECT_EQ(inn->EaterGetsInside(uk_Serf), 0);
    EXPECT_FALSE(inn->HasSpace());
    TVynUnit* u = h.Citizen(3, 10);
    u->Satiety = 3000;
    u->SetUnitTask(new TTaskGoEat(inn, u));
    // hungryOnTheWayOut is written again on each tick of the walk out, so it ends with the thought
    // of the last such tick.
    bool wentIn = false, hungryOnTheWayOut = false;
    for (int t = 0; t < 600 && Holds(u, utk_GoEat); t++) {
        u->UpdateState();
        wentIn = wentIn || !u->Visible;
        if (wentIn && u->UnitAction && u->UnitAction->ActName() == uak_GoInOut &&
            static_cast<TUnitActionGoInOut*>(u->UnitAction)->GoDirection == GO_OUTSIDE)
            hungryOnTheWayOut = u->Thought == tb_Hungry;
        EXPECT_FALSE(Stay(u) && u->UnitAction->ActionType == ua_Eat);
    }
    EXPECT_TRUE(wentIn);
    EXPECT_TRUE(hungryOnTheWayOut);
    EXPECT_EQ(inn->GetInputCount(wk_Bread), 5);
    // The unit got no place, so it has none to give back. Freeing one on the way out would throw
    // out a serf who still eats.
    for (const TInnEater& e : inn->Eaters) EXPECT_EQ(e.UnitType, uk_Serf);
}

TEST(HouseholdTasks, AnInnDestroyedOnTheWayOrDuringTheMealEndsTheTask) {
    THousehold h;
    TVynHouseInn* inn = h.Inn();
    TVynHouseInn* second = h.Inn(6, 11);
    h.Pave();
    inn->AddWareToInput(wk_Bread, 2, false);
    const int32_t held = inn->ReferenceCount;
    TVynUnit* u = h.Citizen(3, 10);
    u->Satiety = 3000;
    u->SetUnitTask(new TTaskGoEat(inn, u));
    // Five ticks set the unit walking but do not bring it to the inn, as the next line confirms.
    for (int t = 0; t < 5; t++) u->UpdateState();
    ASSERT_EQ(u->UnitAction->ActName(), uak_WalkTo);
    inn->DemolishHouse(true, false);
    int t = 0;
    while (u->UnitAction && u->UnitAction->ActName() == uak_WalkTo && t++ < 300) u->UpdateState();
    // The walk's end is the next phase: the task ends there, the unit never went in.
    EXPECT_FALSE(Holds(u, utk_GoEat));
    EXPECT_TRUE(u->Visible);
    // The demolished inn has lost holders it had before the task began. It can still be read
    // because just the unit is updated here, and destroyed houses are freed in the update pass of
    // the collection.
    EXPECT_LT(inn->ReferenceCount, held);

    // Destroyed while the unit eats inside: the unit is put outside and its place given back.
    second->AddWareToInput(wk_Sausages, 1, false);
    TVynUnit* v = h.Citizen(12, 11);
    v->Satiety = 3000;
    v->SetUnitTask(new TTaskGoEat(second, v));
    for (t = 0; t < 600 && !(Stay(v) && v->UnitAction->ActionType == ua_Eat); t++) v->UpdateState();
    ASSERT_TRUE(Stay(v) && v->UnitAction->ActionType == ua_Eat);
    // Kept in a local because the task that holds it is gone after the update below. The place
    // counts from 1 and the Eaters array from 0.
    const uint8_t place = static_cast<const TTaskGoEat*>(v->UnitTask)->PlaceID;
    ASSERT_NE(place, 0);
    EXPECT_EQ(second->Eaters[place - 1].FoodKind, wk_Sausages);
    second->DemolishHouse(true, false);
    // One update is enough: the unit does not finish its meal in a house that no longer stands.
    v->UpdateState();
    EXPECT_FALSE(Holds(v, utk_GoEat));
    EXPECT_TRUE(v->Visible);
    EXPECT_EQ(second->Eaters[place - 1].UnitType, 0);
}

TEST(HouseholdTasks, GoingHomeAndShowingHungerFollowTheirTiming) {
    THousehold h;
    TVynHouse* home = nullptr;
    TVynUnit* u = h.AtHome(home);
    EXPECT_EQ(home->GetActionState(), hst_Idle);
    EXPECT_EQ(u->Thought, tb_None);

    // The length of the last stay is a random draw. Drawing once from seed 5 predicts it, and
    // setting the seed again gives the task the same draw. Another draw in between would break the
    // match.
    SetRandomSeed(5);
    const int32_t rest = 20 + SeededRandom(10);
    SetRandomSeed(5);
    u->SetUnitTask(new TTaskGoOutShowHungry(u));
    // The stays the task gives, with where the unit is; the task's own 0-tick stay is left out.
    std::vector<std::pair<int32_t, bool>> stays;
    const TUnitAction* last = nullptr;
    for (int t = 0; t < 300 && Holds(u, utk_GoOutShowHungry); t++) {
        u->UpdateState();
        // A changed action pointer marks the start of a new action. The second look at the task
        // leaves out a stay given after the task has ended.
        if (u->UnitAction != last && Stay(u) && Stay(u)->TimeToStay > 0 && Holds(u, utk_GoOutShowHungry))
            stays.push_back({Stay(u)->TimeToStay, u->Visible});
        // While its owner stands outside the house shows as empty, and it goes back to idle when
        // the owner is in again.
        if (Holds(u, utk_GoOutShowHungry) && u->Visible) {
            EXPECT_EQ(home->GetActionState(), hst_Empty);
        }
        last = u->UnitAction;
    }
    // 20 ticks inside, 4 ticks in view outside, then the predicted rest inside.
    EXPECT_EQ(stays, (std::vector<std::pair<int32_t, bool>>{{20, false}, {4, true}, {rest, false}}));
    EXPECT_EQ(home->GetActionState(), hst_Idle);
    EXPECT_FALSE(u->Visible);
}

TEST(HouseholdTasks, APupilStandsFiveTimes29And9TicksThenWalksOutTrained) {
    THousehold h;
    auto* school = dynamic_cast<TVynHouseSchool*>(h.Me.AddHouse(hk_School, 8, 6, false));
    ASSERT_NE(school, nullptr);
    h.Pave();
    school->AddWareToInput(wk_Gold, 2, false);
    // Two serfs are ordered. The first starts training at once and keeps slot 0 of the queue,
    // while the second waits in slot 1.
    school->AddUnitToQueue(uk_Serf, 2);
    TVynUnit* pupil = school->UnitInTraining;
    ASSERT_NE(pupil, nullptr);
    EXPECT_TRUE(Holds(pupil, utk_SelfTrain));
    EXPECT_FALSE(pupil->Visible);
    EXPECT_EQ(school->Queue[0], uk_Serf);
    EXPECT_EQ(school->Queue[1], uk_Serf);
    // t counts updates from 1. Five stays of 29 ticks after the first update lead to 1 + 145 =
    // 146, where the school turns idle, and 9 more ticks lead to 155, where the pupil starts for
    // the door.
    int t = 1;
    for (; t < 400; t++) {
        pupil->UpdateState();
        if (pupil->UnitAction->ActName() == uak_GoInOut) break;
        EXPECT_FALSE(pupil->Visible) << t;
        if (t > 1 && t < 146) {
            EXPECT_EQ(school->GetActionState(), hst_Work) << t;
        }
        if (t >= 146) {
            EXPECT_EQ(school->GetActionState(), hst_Idle) << t;
        }
    }
    EXPECT_EQ(t, 1 + 5 * 29 + 9);
    // The gold is paid and the next pupil starts at once.
    EXPECT_EQ(school->GetInputCount(wk_Gold), 1);
    EXPECT_EQ(h.Me.Stats.WareStats(wk_Gold).Consumed, 1u);
    EXPECT_EQ(h.Me.Stats.UnitStats(uk_Serf).Trained, 1);
    ASSERT_NE(school->UnitInTraining, nullptr);
    EXPECT_NE(school->UnitInTraining, pupil);
    // The waiting serf has moved up to slot 0, which leaves slot 1 free.
    EXPECT_EQ(school->Queue[1], uk_None);
    for (t = 0; t < 100 && pupil->UnitTask; t++) pupil->UpdateState();
    EXPECT_TRUE(pupil->Visible);
    EXPECT_EQ(pupil->CurrPosition.Y, school->GetEntrance().Y + 1);
}

TEST(HouseholdTasks, KilledInsideAHouseItWalksOutAndThenDies) {
    THousehold h;
    TVynHouse* home = nullptr;
    TVynUnit* u = h.AtHome(home);
    // Sets a state other than empty, so that the change made when the unit leaves can be seen.
    home->SetActionState(hst_Work);
    // KillUnit just hands out the dying task. The task first sends the unit through the door, and
    // the dying animation plays outside, one cell below the entrance.
    u->KillUnit();
    ASSERT_TRUE(Holds(u, utk_Die));
    u->UpdateState();
    ASSERT_EQ(u->UnitAction->ActName(), uak_GoInOut);
    EXPECT_EQ(home->GetActionState(), hst_Empty);
    bool sawDying = false;
    for (int t = 0; t < 200 && !u->IsDead; t++) {
        u->UpdateState();
        if (Stay(u) && u->UnitAction->ActionType == ua_Die) {
            sawDying = true;
            EXPECT_TRUE(u->Visible);
            EXPECT_EQ(u->CurrPosition.Y, home->GetEntrance().Y + 1);
        }
    }
    EXPECT_TRUE(sawDying);
    EXPECT_TRUE(u->IsDead);

    // An animal dies in place, without a death animation.
    TVynUnit* wolf = h.W.Players->PlayerAnimals().AddUnit(uk_Wolf, P(3, 3), false);
    // The wolf gets a stay of 0 ticks with the walking action, so a single update completes its
    // death.
    wolf->KillUnit();
    ASSERT_TRUE(Stay(wolf));
    EXPECT_EQ(wolf->UnitAction->ActionType, ua_Walk);
    EXPECT_EQ(Stay(wolf)->TimeToStay, 0);
    wolf->UpdateState();
    EXPECT_TRUE(wolf->IsDead);
}

TEST(HouseholdTasks, RecordsSaveLoadSaveAndDamagedCopiesFail) {
    THousehold h;
    TVynHouseInn* inn = h.Inn();
    TVynUnit* u = h.Citizen(3, 10);
    auto* eat = new TTaskGoEat(inn, u);
    u->SetUnitTask(eat);
    // Phase and place are set by hand so that the record holds values other than zero. No unit is
    // updated in this test, so they stay as set.
    eat->Phase = 4;
    eat->PlaceID = 3;
    auto* school = dynamic_cast<TVynHouseSchool*>(h.Me.AddHouse(hk_School, 12, 6, false));
    TVynUnit* pupil = h.Citizen(12, 10);
    pupil->TrainInHouse(school);

    TVynUnit* walker = h.Citizen(3, 3);
    TVynUnit* shower = h.Citizen(5, 3);
    walker->SetUnitTask(new TTaskGoHome(walker));
    walker->UnitTask->Phase = 2;
    shower->SetUnitTask(new TTaskGoOutShowHungry(shower));
    shower->UnitTask->Phase = 5;

    for (const TUnitTask* task :
         std::vector<const TUnitTask*>{eat, pupil->UnitTask, walker->UnitTask, shower->UnitTask}) {
        const std::vector<uint8_t> bytes = TaskBytes(*task);
        std::unique_ptr<TUnitTask> back = LoadTask(bytes, task->Unit);
        // A loaded task knows its house by ID until this call looks it up. Saving afterwards must
        // write the same ID again.
        back->ResolveReferences();
        EXPECT_EQ(TaskBytes(*back), bytes);
        // n is the number of bytes kept. It starts at 1 because LoadTask needs the kind byte.
        for (size_t n = 1; n < bytes.size(); n++)
            EXPECT_THROW(LoadTask(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), task->Unit),
                         EStreamError)
                << n;
    }
    // The eat record is the base, the inn's ID and the place.
    std::vector<uint8_t> bad = TaskBytes(*eat);
    // 7 bytes of base, the inn's ID at offsets 7 to 10 and the place at offset 11.
    ASSERT_EQ(bad.size(), 12u);
    bad[11] = 7;
    EXPECT_THROW(LoadTask(bad, u), EStreamError);
    // An ID that names a house of another kind is refused when references are resolved.
    bad = TaskBytes(*eat);
    const int32_t schoolID = school->ID;
    std::memcpy(&bad[7], &schoolID, 4);
    std::unique_ptr<TUnitTask> wrong = LoadTask(bad, u);
    EXPECT_THROW(wrong->ResolveReferences(), EStreamError);
    // A pupil's task always names its school.
    bad = TaskBytes(*pupil->UnitTask);
    // With an ID of 0 the pupil's record already fails in the load, while the wrong kind of house
    // above was found only when references were resolved.
    std::memset(&bad[7], 0, 4);
    EXPECT_THROW(LoadTask(bad, pupil), EStreamError);
}

TEST(HouseholdTasks, ATownSavedMidwayGoesOnAsBefore) {
    // Set before the town is built, so that the random draws of the setup and of the first 90
    // ticks are the same in each run.
    SetRandomSeed(2468);
    THousehold h;
    TVynHouseInn* inn = h.Inn(6, 5);
    auto* school = dynamic_cast<TVynHouseSchool*>(h.Me.AddHouse(hk_School, 12, 5, false));
    TVynHouse* hut = h.Me.AddHouse(hk_Woodcutters, 6, 10, false);
    h.Me.AddHouse(hk_Store, 12, 10, false);
    h.Pave();
    inn->AddWareToInput(wk_Bread, 3, true);
    inn->AddWareToInput(wk_Wine, 2, true);
    school->AddWareToInput(wk_Gold, 2, true);
    school->AddUnitToQueue(uk_Baker, 1); // no new IDs after the save: the game keeps its ID counter itself
    // The satiety goes from 3400 to 3580 in steps of 60, so the four citizens do not grow hungry
    // at the same moment.
    for (int i = 0; i < 4; i++) h.Citizen(2 + 3 * i, 12)->Satiety = 3400 + 60 * i;
    TVynUnit* home = h.Inside(h.Citizen(15, 12), hut);
    home->Satiety = 3000;
    // Both sections are compared as bytes, so a difference in either one fails the test without a
    // check for each field.
    auto sections = [&] {
        TVynMemoryStream p, t;
        h.W.Players->Save(p, false);
        h.W.Terrain.Save(t);
        return std::vector<std::vector<uint8_t>>{p.Bytes(), t.Bytes()};
    };
    h.W.Tick(1, 90);
    // Counts the eaters to make sure that the save falls in the middle of running tasks. A town at
    // rest would prove little.
    int eating = 0;
    for (int32_t i = 0; i < h.Me.Units.Count(); i++)
        if (const TVynUnit* u = h.Me.Units.GetUnit(i); u->UnitTask && u->UnitTask->IsEating()) eating++;
    EXPECT_GT(eating, 0) << "saved while some eat";
    ASSERT_NE(school->UnitInTraining, nullptr) << "and a pupil trains";
    const auto midway = sections();
    // The loads below do not bring the random seed back, so it is kept here and set again before
    // the second run.
    const int32_t seed = GetRandomSeed();
    h.W.Tick(91, 500);
    const auto end = sections();

    TVynMemoryStream p = StreamOf(midway[0], midway[0].size());
    TVynMemoryStream t = StreamOf(midway[1], midway[1].size());
    // The players are loaded before the terrain's references are resolved, because the terrain
    // names units by ID and the lookup goes through the players. Pointers taken before this point,
    // such as inn and school, are not used after it.
    h.W.Players->Load(p);
    h.W.Terrain.Load(t);
    h.W.Terrain.ResolveReferences([&](int32_t ID) { return h.W.Players->GetUnitByID(ID); });
    h.W.Players->ResolveReferences();
    // The loaded town must first save to the midway bytes. If the ends then differ, the cause lies
    // in something the sections do not hold.
    EXPECT_EQ(sections(), midway);
    SetRandomSeed(seed);
    h.W.Tick(91, 500);
    EXPECT_EQ(sections(), end);
}
