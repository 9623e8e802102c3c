/*
 * Builds the table of house kinds from houses.dat and adds the market from numbers fixed in the
 * code. Init sets kinds and name texts, loads the file, then builds the market, whose record
 * overwrites whatever that entry held. Loading works on local copies, so a file that fails to read
 * changes no house. Animation counts are cut before the records are stored, which lets users of
 * the steps rely on them. The check value comes from the file's stream, so the market's numbers
 * are not part of it.
 */
#include "Vyn_ResourceHouse.h"

#include <cstring>

#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"

namespace {

uint32_t PackWares(const TWareKind (&W)[4]) {
    // The first ware takes the lowest byte: kinds 3, 7, 0, 0 give 0x0703. The result is 0 only
    // when all four entries are 0, which AcceptsWares relies on.
    return uint32_t(W[0]) | uint32_t(W[1]) << 8 | uint32_t(W[2]) << 16 | uint32_t(W[3]) << 24;
}

void SetAnim(TVynAnimation& A, std::initializer_list<int16_t> Steps, int32_t X, int32_t Y) {
    // Clearing first leaves the steps after the list at 0. The list must not exceed
    // ANIM_MAX_STEPS, as the loop does not test it.
    A = TVynAnimation{};
    int i = 0;
    for (int16_t s : Steps) A.Step[i++] = s;
    A.Count = int16_t(i);
    A.MoveX = X;
    A.MoveY = Y;
}

} // namespace

std::string TVynHouseDatClass::DisplayName() const {
    return IsValid() ? ResourceText(NameId) : "N/A";
}

uint32_t TVynHouseDatClass::InputWares() const {
    return PackWares(Row().Input);
}

uint32_t TVynHouseDatClass::OutputWares() const {
    return PackWares(Row().Output);
}

bool TVynHouseDatClass::AcceptsWares() const {
    // The market is named by kind because BuildMarket gives its record no input wares.
    return InputWares() != 0 || Kind == hk_Market;
}

bool TVynHouseDatClass::ProducesWares() const {
    // The first output slot decides alone; the group values for all wares and for warfare do not
    // count as a product.
    TWareKind w = Row().Output[0];
    return w != wk_None && w != wk_All && w != wk_Warfare;
}

TUnitKind TVynHouseDatClass::WorkerKind() const {
    if (!IsValid()) return uk_None; // kinds 0 and 1 have no record
    // The record holds a position in the unit file, not a unit kind, so it goes through
    // UnitFileOrder. The market's -1 falls outside the range and gives no worker.
    int r = Dat.WorkerUnit;
    return r >= 0 && r < UNIT_FILE_RECORDS ? UnitFileOrder[r] : uk_None;
}

TVynHouseDatCollection::TVynHouseDatCollection() {
    Init(ExePath("data\\defines\\houses.dat"));
}

TVynHouseDatCollection::TVynHouseDatCollection(const std::string& FileName) {
    Init(FileName);
}

void TVynHouseDatCollection::Init(const std::string& FileName) {
    for (int k = 0; k < HOUSE_KIND_COUNT; k++) {
        FHouses[k].Kind = THouseKind(k);
        FHouses[k].NameId = HouseTextOrder[k] - 1;
    }
    CRC = LoadHouseDat(FileName);
    BuildMarket();
}

uint32_t TVynHouseDatCollection::LoadHouseDat(const std::string& FileName) {
    VYN_ASSERT(!FindDataFile(FileName).empty(), "houses.dat not found: " + FileName);
    TVynMemoryStream s;
    LoadDataFile(FileName, HOUSES_DAT_SIZE, s);

    Warnings.clear();
    auto bound = [&](TVynAnimation& A, const std::string& Where) {
        BoundAnimationCount(A, FileName + ": " + Where, Warnings);
    };

    // The beasts stand before the house records in the file: 2 stables, 5 beasts and 3 ages make
    // 30 animations of 70 bytes, 2100 in all.
    TVynAnimation beasts[2][5][3];
    s.ReadBuffer(beasts, sizeof(beasts));
    for (int h = 0; h < 2; h++)
        for (int b = 0; b < 5; b++)
            for (int a = 0; a < 3; a++)
                bound(beasts[h][b][a], "beast " + std::to_string(h + 1) + "/" + std::to_string(b + 1) + "/" +
                                           std::to_string(a + 1));

    THouseDatRecord recs[HOUSE_FILE_RECORDS];
    s.ReadBuffer(recs, sizeof(recs));
    for (int r = 0; r < HOUSE_FILE_RECORDS; r++) {
        THouseKind k = HouseFileOrder[r];
        // A record without a house kind is read to keep the file position, but it is neither
        // bounded nor stored.
        if (k == hk_None) continue;
        for (int a = 0; a < HOUSE_ACTIVITY_COUNT; a++)
            bound(recs[r].Animations[a],
                  "house record " + std::to_string(r + 1) + " activity " + std::to_string(a));
    }
    // Logged once both blocks are bounded; the texts also stay in Warnings until the next load.
    for (const std::string& w : Warnings) LogLine(w);

    // Nothing is kept until the whole file has been read.
    std::memcpy(BeastBlock, beasts, sizeof(beasts));
    for (int r = 0; r < HOUSE_FILE_RECORDS; r++)
        if (HouseFileOrder[r] != hk_None) FHouses[HouseFileOrder[r]].Dat = recs[r];
    return Adler32OfStream(s);
}

void TVynHouseDatCollection::BuildMarket() {
    THouseDatRecord& m = FHouses[hk_Market].Dat;
    // The record starts from zero, so fields and activities not set below stay empty.
    m = THouseDatRecord{};
    m.WorkerUnit = -1;
    m.StoneStagePic = 150;
    m.WoodStagePic = 151;
    // The five pile sprites run from 154 to 158.
    for (int i = 0; i < 5; i++) m.InputPileSprites[0][i] = int16_t(154 + i);
    m.DoorOffsetX = 1;
    m.DoorPixelX = 4;
    m.DoorPixelY = 10;
    m.WoodCost = 5;
    m.StoneCost = 6;
    m.SightRadius = 10;
    const TVynPilePos wood[6] = {{-55, 15}, {-62, 15}, {-81, 15}, {-81, 15}, {-81, 14}, {-81, 11}};
    const TVynPilePos stone[6] = {{28, 20}, {28, 20}, {21, 20}, {21, 16}, {12, 16}, {12, 16}};
    for (int i = 0; i < 6; i++) {
        m.MaterialPiles[0][i] = wood[i];
        m.MaterialPiles[1][i] = stone[i];
    }
    // Activities 8 to 18 get steps. Several lists are one loop begun at different points: slots 8
    // and 9 both run through 1163 to 1167, but slot 8 starts two steps ahead, so the two do not
    // move in unison.
    TVynAnimation* a = m.Animations;
    SetAnim(a[8], {1165, 1166, 1167, 1163, 1164}, -80, -33);
    SetAnim(a[9], {1163, 1164, 1165, 1166, 1167}, -73, -7);
    SetAnim(a[10], {1161, 1162, 1158, 1159, 1160}, 73, -80);
    SetAnim(a[11], {1623, 1624, 1625, 1620, 1621, 1622}, 18, -83);
    SetAnim(a[12], {1637, 1632, 1633, 1634, 1635, 1636}, 78, -67);
    SetAnim(a[13], {1620, 1621, 1622, 1623, 1624, 1625}, -30, -103);
    SetAnim(a[14], {1617, 1618, 1619, 1614, 1615, 1616}, -3, -54);
    SetAnim(a[15], {1632, 1633, 1634, 1635, 1636, 1637}, -12, -38);
    SetAnim(a[16], {1629, 1630, 1631, 1626, 1627, 1628}, 39, -47);
    SetAnim(a[17], {1635, 1636, 1637, 1632, 1633, 1634}, 25, 13);
    SetAnim(a[18], {1621, 1622, 1623, 1624, 1625, 1620}, -82, -40);

    const int16_t beast1[30] = {278, 277, 276, 275, 274, 273, 272, 271, 271, 271, 271, 271, 272, 273, 274,
                                275, 276, 277, 277, 278, 279, 280, 281, 282, 282, 282, 282, 281, 280, 279};
    const int16_t beast2[30] = {266, 265, 264, 263, 262, 261, 260, 259, 258, 257, 258, 259, 260, 261, 262,
                                263, 264, 265, 266, 267, 268, 269, 270, 270, 270, 270, 270, 269, 268, 267};
    // The third animation stays at count 0, since the loops below fill just the first two.
    for (int b = 0; b < 3; b++) MarketBeasts[b] = TVynAnimation{};
    for (int i = 0; i < 30; i++) {
        // The tables hold offsets from 1723: the first step of the first beast is 1723 + 278 =
        // 2001.
        MarketBeasts[0].Step[i] = int16_t(1723 + beast1[i]);
        MarketBeasts[1].Step[i] = int16_t(1723 + beast2[i]);
    }
    for (int b = 0; b < 2; b++) {
        MarketBeasts[b].Count = 30;
        MarketBeasts[b].MoveX = -93;
        MarketBeasts[b].MoveY = -88;
    }
}

const TVynHouseDatClass& TVynHouseDatCollection::GetHouseDat(THouseKind Kind) const {
    // This tests the range alone, so a kind without a record passes too; IsValid tells such
    // entries apart.
    VYN_ASSERT(Kind < HOUSE_KIND_COUNT, "House kind out of range: " + std::to_string(int(Kind)));
    return FHouses[Kind];
}

TVynAnimation TVynHouseDatCollection::BeastAnimation(THouseKind Kind, int Beast, int Age) const {
    VYN_ASSERT(Kind == hk_Market || Kind == hk_HorseStable || Kind == hk_SwineStable,
               "House kind without beasts: " + std::to_string(int(Kind)));
    VYN_ASSERT(Beast >= 1 && Beast <= 5, "Beast out of range: " + std::to_string(Beast));
    VYN_ASSERT(Age >= 1 && Age <= 3, "Beast age out of range: " + std::to_string(Age));
    // Market beasts have no ages, so Age is checked but makes no difference. Beasts 4 and 5 pass
    // the range test for the stables' sake and give an empty animation here.
    if (Kind == hk_Market) return Beast <= 3 ? MarketBeasts[Beast - 1] : TVynAnimation{};
    // The swine block comes first in the file and the horses second. Beast and age count from 1:
    // beast 2 of age 3 in the horse stable is BeastBlock[1][1][2].
    return BeastBlock[Kind == hk_SwineStable ? 0 : 1][Beast - 1][Age - 1];
}

std::string TVynHouseDatCollection::ExportCSVText() const {
    std::string t = "House name;WoodCost;StoneCost;ResProductionX";
    t += sLineBreak;
    // Each kind gives one line of values, four lines of its build area and an empty line; kinds
    // that are not valid appear as "N/A".
    for (const TVynHouseDatClass& h : FHouses) {
        t += h.DisplayName() + ";" + std::to_string(h.Dat.WoodCost) + ";" + std::to_string(h.Dat.StoneCost) +
             ";" + std::to_string(h.Dat.ResProductionX) + ";" + sLineBreak;
        for (int row = 0; row < 4; row++) {
            for (int col = 0; col < 4; col++) t += std::to_string(h.BuildArea()[row][col]) + ";";
            t += sLineBreak;
        }
        t += sLineBreak;
    }
    return t;
}

void TVynHouseDatCollection::ExportCSV(const std::string& FileName) const {
    // The text is complete before the file is touched, so the write gets it in one piece.
    std::string t = ExportCSVText();
    WriteFileAtomicInFolder(FileName, t.data(), t.size());
}
