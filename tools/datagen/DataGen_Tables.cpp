/*
 * Turns in-memory tables into the bytes of the palette, map element, house and unit files by
 * appending their members in file order. The order of the append calls is the file format, so it
 * must not change. Callers fill records in through the OfKind lookups before asking for the bytes.
 */
#include "DataGen_Tables.h"

#include "DataGen_Common.h"
#include "Vyn_Errors.h"

std::vector<uint8_t> PaletteBytes(const TGenPalette& P) {
    std::vector<uint8_t> out;
    AppendRaw(out, P.Header);
    AppendRaw(out, P.Colors);
    return out;
}

std::vector<uint8_t> MapElemDatBytes(const TGenMapElements& M) {
    std::vector<uint8_t> out;
    AppendRaw(out, M.Records);
    return out;
}

THouseDatRecord& TGenHousesDat::OfKind(THouseKind Kind) {
    // The order table holds positions counted from 1, so a stored 3 selects Records[2]. The check
    // rejects 0, which would give index -1.
    VYN_ASSERT(Kind < HOUSE_KIND_COUNT && HouseTextOrder[Kind] >= 1 &&
                   HouseTextOrder[Kind] <= HOUSE_FILE_RECORDS,
               "House kind without a houses.dat record: " + std::to_string(int(Kind)));
    return Records[HouseTextOrder[Kind] - 1];
}

std::vector<uint8_t> HousesDatBytes(const TGenHousesDat& H) {
    std::vector<uint8_t> out;
    out.reserve(size_t(HOUSES_DAT_SIZE));
    AppendRaw(out, H.BeastBlock);
    AppendRaw(out, H.Records);
    return out;
}

TGenUnitRecord& TGenUnitDat::OfKind(TUnitKind Kind) {
    VYN_ASSERT(Kind < UNIT_KIND_COUNT && UnitOldIndex[Kind] >= 1, "Unit kind without a unit.dat record");
    return Records[UnitOldIndex[Kind] - 1];
}

std::vector<uint8_t> UnitDatBytes(const TGenUnitDat& U) {
    // Records is a vector that callers can resize, and another count would shift the trailing
    // bytes.
    VYN_ASSERT(U.Records.size() == UNIT_FILE_RECORDS, "unit.dat needs 41 records");
    std::vector<uint8_t> out;
    out.reserve(size_t(UNIT_DAT_SIZE) + U.Trailing.size());
    AppendRaw(out, U.SerfCarry);
    for (const TGenUnitRecord& r : U.Records) {
        AppendRaw(out, r.Stats);
        AppendRaw(out, r.Animations);
        AppendRaw(out, r.Tail);
    }
    out.insert(out.end(), U.Trailing.begin(), U.Trailing.end());
    return out;
}

TVynAnimation GenAnimation(int16_t First, int Count, int32_t MoveX, int32_t MoveY) {
    VYN_ASSERT(Count >= 0 && Count <= ANIM_MAX_STEPS, "Animation step count out of range");
    TVynAnimation a{};
    // First 10 with Count 3 gives steps 10, 11, 12; later steps keep their initial value.
    for (int i = 0; i < Count; i++) a.Step[i] = int16_t(First + i);
    a.Count = int16_t(Count);
    a.MoveX = MoveX;
    a.MoveY = MoveY;
    return a;
}
