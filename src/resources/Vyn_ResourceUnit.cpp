/*
 * Holds the per-kind unit data: statistics and animations read from the unit file, combined with
 * fixed tables for actions, passability, fighting, names and map colours. The collection first
 * gives each entry its kind, then reads the serf carry animations and the unit records, using
 * UnitFileOrder to find the entry each record belongs to. Step counts are bounded during loading,
 * and the resulting warnings are kept and logged. Later queries index the fixed tables by kind, so
 * the tables and the kind enumeration must stay in the same order.
 */
#include "Vyn_ResourceUnit.h"

#include <cstring>

#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"

// clang-format off
const TUnitKind UnitFileOrder[UNIT_FILE_RECORDS] = {
    uk_Serf, uk_Woodcutter, uk_Miner, uk_AnimalBreeder, uk_Farmer, uk_Carpenter, uk_Baker, uk_Butcher,
    uk_Fisher, uk_Worker, uk_StoneCutter, uk_Smith, uk_Smelter, uk_Recruit, uk_Militia, uk_Axeman,
    uk_Swordman, uk_Bowman, uk_Crossbowman, uk_Lanceman, uk_Pikeman, uk_Cavalry, uk_HeavyCavalry,
    uk_Barbarian, uk_Rebel, uk_Rogue, uk_Warrior, uk_Vagabond,
    uk_None, uk_None,
    uk_Wolf, uk_Fish, uk_Watersnake, uk_Seastar, uk_Crab, uk_Waterflower, uk_Waterleaf, uk_Duck,
    uk_None, uk_None, uk_None};

// For kinds with a file record this is the record's position counted from 1: serf is 1, and wolf
// is 31 because two skipped records follow vagabond at 28. DisplayName and DisplayDescription add
// it to a text base, so changing a number changes which text is shown.
const uint8_t UnitOldIndex[UNIT_KIND_COUNT] = {
    0, 0,
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,           // serf .. recruit
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  // militia .. vagabond
    31, 32, 33, 34, 35, 36, 37, 38};                         // wolf .. duck
// clang-format on

namespace {

// One bit per animation kind, counted from ua_Walk. Sixteen bits leave room for offsets 0 to 15
// only; the cast would drop a higher one.
constexpr uint16_t M(TAnimKind A) {
    return uint16_t(1u << (A - ua_Walk));
}
constexpr uint16_t mBasic = M(ua_Walk) | M(ua_Die) | M(ua_Eat);
constexpr uint16_t mWarrior = mBasic | M(ua_Work);
// Not every warrior has ua_Spec: lanceman, pikeman, both cavalry kinds, rebel and vagabond use
// mWarrior instead.
constexpr uint16_t mWarriorSpec = mWarrior | M(ua_Spec);

} // namespace

// Indexed by TUnitKind, so a new kind needs its entry at the matching place. The first two kinds
// have no actions at all, and animals can only walk.
const uint16_t UnitActionMask[UNIT_KIND_COUNT] = {
    0,
    0,
    mBasic | M(ua_WalkArm), // serf
    mBasic | M(ua_Work) | M(ua_Work1) | M(ua_WalkArm) | M(ua_WalkTool) | M(ua_WalkBooty) |
        M(ua_WalkTool2), // woodcutter
    mBasic,              // miner
    mBasic,              // animal breeder
    mBasic | M(ua_Work) | M(ua_Work1) | M(ua_Work2) | M(ua_WorkEnd) | M(ua_WalkArm) | M(ua_WalkTool) |
        M(ua_WalkBooty) | M(ua_WalkTool2) | M(ua_WalkBooty2), // farmer
    mBasic,                                                   // carpenter
    mBasic,                                                   // baker
    mBasic,                                                   // butcher
    mBasic | M(ua_Work) | M(ua_Work1) | M(ua_Work2) | M(ua_WorkEnd) | M(ua_WalkArm) | M(ua_WalkTool) |
        M(ua_WalkBooty),                                                                  // fisher
    mBasic | M(ua_Work) | M(ua_Work1) | M(ua_Work2),                                      // worker
    mBasic | M(ua_Work) | M(ua_Work1) | M(ua_WalkArm) | M(ua_WalkTool) | M(ua_WalkBooty), // stone cutter
    mBasic,                                                                               // smith
    mBasic,                                                                               // smelter
    mBasic | M(ua_Spec),                                                                  // recruit
    mWarriorSpec,                                                                         // militia
    mWarriorSpec,                                                                         // axeman
    mWarriorSpec,                                                                         // swordman
    mWarriorSpec,                                                                         // bowman
    mWarriorSpec,                                                                         // crossbowman
    mWarrior,                                                                             // lanceman
    mWarrior,                                                                             // pikeman
    mWarrior,                                                                             // cavalry
    mWarrior,                                                                             // heavy cavalry
    mWarriorSpec,                                                                         // barbarian
    mWarrior,                                                                             // rebel
    mWarriorSpec,                                                                         // rogue
    mWarriorSpec,                                                                         // warrior
    mWarrior,                                                                             // vagabond
    M(ua_Walk),
    M(ua_Walk),
    M(ua_Walk),
    M(ua_Walk),
    M(ua_Walk),
    M(ua_Walk),
    M(ua_Walk),
    M(ua_Walk)}; // animals

namespace {

// This and the other two animal tables are indexed by Kind - ANIMAL_MIN and must keep the same
// order, wolf first and duck last.
const TPassability AnimalPassability[8] = {CanWolf, CanFish, CanFish, CanFish,
                                           CanCrab, CanFish, CanFish, CanFish};
// Indexed by Kind - WARRIOR_MIN. Counting from militia at 0, the ranged entries 3, 4 and 11 are
// bowman, crossbowman and rogue.
const TFightType WarriorFightType[14] = {ft_Melee, ft_Melee,  ft_Melee, ft_Ranged, ft_Ranged,
                                         ft_Melee, ft_Melee,  ft_Melee, ft_Melee,  ft_Melee,
                                         ft_Melee, ft_Ranged, ft_Melee, ft_Melee};
const TRGB AnimalMapColour[8] = {{176, 176, 176}, {0, 128, 176},   {0, 128, 176}, {176, 176, 128},
                                 {176, 176, 0},   {176, 128, 176}, {0, 176, 0},   {176, 176, 128}};
const char* const AnimalNames[8] = {"Wolf", "Fish",        "Watersnake", "Seastar",
                                    "Crab", "Waterflower", "Waterleaf",  "Duck"};

} // namespace

// The range test comes first because a shift by a negative or too large amount is undefined. Kind
// 122 then tests bit 2 of the mask. The literals 120 and 135 must agree with ua_Walk, from which M
// counts its bits.
bool TVynUnitDatClass::SupportsAction(uint8_t AnimKind) const {
    if (AnimKind < 120 || AnimKind > 135) return false;
    return (UnitActionMask[Kind] >> (AnimKind - 120) & 1) != 0;
}

TPassability TVynUnitDatClass::BasePassability() const {
    return IsAnimal() ? AnimalPassability[Kind - ANIMAL_MIN] : CanWalk;
}

// The two ranges leave out the worker, which lies between fisher and stone cutter. It gets
// BasePassability like warriors and animals, so it is not held to roads.
TPassability TVynUnitDatClass::PreferredPassability() const {
    if ((Kind >= uk_Serf && Kind <= uk_Fisher) || (Kind >= uk_StoneCutter && Kind <= uk_Recruit))
        return CanWalkRoad;
    return BasePassability();
}

// The assertion keeps the index inside the 14 entries, so callers must check that the kind is a
// warrior before asking.
TFightType TVynUnitDatClass::FightType() const {
    VYN_ASSERT(IsWarriorKind(Kind),
               "Fight type of a unit kind that does not fight: " + std::to_string(int(Kind)));
    return WarriorFightType[Kind - WARRIOR_MIN];
}

// Packed as $AABBGGRR with full alpha: red 0, green 128, blue 176 gives 0xFFB08000. Kinds that are
// not animals give opaque black.
uint32_t TVynUnitDatClass::MapDotColour() const {
    TRGB c = IsAnimal() ? AnimalMapColour[Kind - ANIMAL_MIN] : TRGB{0, 0, 0};
    return 0xFF000000u | uint32_t(c.B) << 16 | uint32_t(c.G) << 8 | c.R;
}

// A kind that starts gathering from the map needs its own case here, or each call logs a report
// and returns 0.
int TVynUnitDatClass::MiningRange() const {
    switch (Kind) {
    case uk_Woodcutter:
    case uk_Farmer:
        return 10;
    case uk_Fisher:
        return 14;
    case uk_StoneCutter:
        return 16;
    default:
        // A broken invariant, but not worth ending the game for: the caller finds nothing in range.
        LogAssertReport(DisplayName() + " has no mining range");
        return 0;
    }
}

// Dir counts from 1 while the array counts from 0, so Dir 1 reads column 0. SupportsAction is not
// consulted: for an action the unit lacks, the result is whatever the file holds in that slot.
TVynAnimation TVynUnitDatClass::ActionAnimation(uint8_t AnimKind, int Dir) const {
    VYN_ASSERT(AnimKind >= ua_Walk && AnimKind <= ua_Unknown,
               "Unit animation kind out of range: " + std::to_string(AnimKind));
    VYN_ASSERT(Dir >= 1 && Dir <= UNIT_DIRS, "Unit animation direction out of range: " + std::to_string(Dir));
    return Animations[AnimKind - ua_Walk][Dir - 1];
}

// Animal names are fixed strings, the others come from the text library: serf, with old index 1,
// uses text 69 and vagabond, with 28, uses text 96. The validity test must come first, since an
// invalid kind has no meaningful index.
std::string TVynUnitDatClass::DisplayName() const {
    if (!IsValid()) return "N/A";
    if (IsAnimal()) return AnimalNames[Kind - ANIMAL_MIN];
    return ResourceText(68 + UnitOldIndex[Kind]);
}

// Uses the same numbering as the names with another base, so serf to vagabond take texts 99 to
// 126. Animals have no description.
std::string TVynUnitDatClass::DisplayDescription() const {
    if (!IsValid() || IsAnimal()) return "N/A";
    return ResourceText(98 + UnitOldIndex[Kind]);
}

// Copies one record straight into the members, so their sizes and layout must match the file and
// together make up UNIT_DAT_RECORD_SIZE, the distance the loader moves for a skipped record. The
// result is the total reported by BoundAnimationCount, 0 when nothing had to be cut. Kind is not
// part of the record.
int TVynUnitDatClass::LoadFromStream(TVynMemoryStream& S) {
    S.ReadBuffer(&Stats, sizeof(Stats));
    S.ReadBuffer(Animations, sizeof(Animations));
    S.ReadBuffer(Unused, sizeof(Unused));
    int bounded = 0;
    for (auto& byDir : Animations)
        for (TVynAnimation& a : byDir) bounded += BoundAnimationCount(a);
    return bounded;
}

TVynUnitDatCollection::TVynUnitDatCollection() {
    Init(ExePath("data\\defines\\unit.dat"));
}

TVynUnitDatCollection::TVynUnitDatCollection(const std::string& FileName) {
    Init(FileName);
}

// Kinds are set before loading because the file does not supply them, and the lookups of each
// entry depend on Kind. An entry without a file record still knows its kind.
void TVynUnitDatCollection::Init(const std::string& FileName) {
    FUnits.resize(UNIT_KIND_COUNT);
    for (int k = 0; k < UNIT_KIND_COUNT; k++) FUnits[k].Kind = TUnitKind(k);
    CRC = LoadUnitDat(FileName);
}

// Reads strictly in file order, the serf carry block and then the unit records, since each read
// starts where the last one ended. Returns the checksum that Init stores in CRC.
uint32_t TVynUnitDatCollection::LoadUnitDat(const std::string& FileName) {
    VYN_ASSERT(!FindDataFile(FileName).empty(), "unit.dat not found: " + FileName);
    TVynMemoryStream s;
    LoadDataFile(FileName, UNIT_DAT_SIZE, s);

    Warnings.clear();
    // Used for the carry animations, where each warning can name the ware and direction. Unit
    // records get one summary line each instead.
    auto bound = [&](TVynAnimation& A, const std::string& Where) {
        BoundAnimationCount(A, FileName + ": " + Where, Warnings);
    };

    s.ReadBuffer(SerfCarry, sizeof(SerfCarry));
    for (int w = 0; w < SERF_CARRY_WARES; w++)
        for (int d = 0; d < UNIT_DIRS; d++)
            bound(SerfCarry[w][d],
                  "serf carry ware " + std::to_string(w + 1) + " dir " + std::to_string(d + 1));

    for (int r = 0; r < UNIT_FILE_RECORDS; r++) {
        TUnitKind k = UnitFileOrder[r];
        if (k == uk_None) {
            // Unused records still occupy their full size in the file; without this move the next
            // kind would be filled from the wrong bytes.
            s.SetPosition(s.Position() + UNIT_DAT_RECORD_SIZE);
            continue;
        }
        // Record r goes to the entry of its kind, not to entry r: r = 30 fills the wolf, and a
        // warning about it says record 31.
        if (int n = FUnits[k].LoadFromStream(s))
            Warnings.push_back(FileName + ": unit record " + std::to_string(r + 1) + ": " +
                               std::to_string(n) + " step counts cut to 0..30");
    }
    for (const std::string& w : Warnings) LogLine(w);
    // Taken from the stream rather than the parsed members, so cutting step counts does not change
    // the checksum.
    return Adler32OfStream(s);
}

// The reference points into FUnits and must not outlive the collection. Kinds without a file
// record are accepted too and return an entry with no loaded data.
const TVynUnitDatClass& TVynUnitDatCollection::GetUnitDat(TUnitKind Kind) const {
    VYN_ASSERT(Kind < UNIT_KIND_COUNT, "Unit kind out of range: " + std::to_string(int(Kind)));
    return FUnits[Kind];
}

// Only wares from wk_Trunk to wk_Fish have carry animations, so callers must not pass other ware
// kinds. Both indices drop by one, which relies on wk_Trunk being 1: ware 1 with direction 8 reads
// SerfCarry[0][7].
TVynAnimation TVynUnitDatCollection::GetSerfCarryAnim(TWareKind Ware, int Dir) const {
    VYN_ASSERT(Ware >= wk_Trunk && Ware <= wk_Fish,
               "Serf carry ware out of range: " + std::to_string(int(Ware)));
    VYN_ASSERT(Dir >= 1 && Dir <= UNIT_DIRS, "Serf carry direction out of range: " + std::to_string(Dir));
    return SerfCarry[Ware - 1][Dir - 1];
}
