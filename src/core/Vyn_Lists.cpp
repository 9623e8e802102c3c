/*
 * Implements growable lists of points, of points with two tags and of points with directions, and
 * the text form of a room info. In the lists Count is the number of live entries, while the length
 * of Items is only capacity, so slots from Count on hold leftovers and must not be read. The tag
 * list keeps two arrays parallel to the points and calls the base for the point part, with the
 * order of the steps depending on when the base changes Count. Loading reads into local variables
 * first, so a read that throws leaves the old contents in place.
 */
#include "Vyn_Lists.h"

#include <algorithm>

#include "Vyn_CommonUtils.h"
#include "Vyn_Math.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"

static constexpr int32_t LIST_GROW = 32;

// Only the count drops; the storage stays and is reused by later additions.
void TVynPointList::Clear() {
    Count = 0;
}

int32_t TVynPointList::AddEntry(TVynPoint P) {
    // Storage grows by 32 slots at a time: with Count and capacity both 32 it becomes 64. After a
    // load the capacity equals Count, so the next addition grows it.
    if (Count >= Capacity()) Items.resize(size_t(Count) + LIST_GROW);
    Items[size_t(Count)] = P;
    return Count++;
}

void TVynPointList::InsertEntry(int32_t Index, TVynPoint P) {
    VYN_ASSERT(Index >= 0 && Index <= Count, "");
    if (Count >= Capacity()) Items.resize(size_t(Count) + LIST_GROW);
    // The tail moves one slot up, copied from its end because source and target overlap. Inserting
    // at 1 into A, B, C moves C to slot 3, then B to slot 2, and frees slot 1.
    std::move_backward(Items.begin() + Index, Items.begin() + Count, Items.begin() + Count + 1);
    Items[size_t(Index)] = P;
    Count++;
}

void TVynPointList::DeleteEntry(int32_t Index) {
    // An index outside the list is ignored here, whereas GetItem and SetItem throw ERangeError for
    // it.
    if (Index < 0 || Index >= Count) return;
    std::move(Items.begin() + Index + 1, Items.begin() + Count, Items.begin() + Index);
    Count--;
}

// Searches from the end, so of several equal points the last one goes. Returns the index it had,
// or -1 when there is none. DeleteEntry is virtual, which lets a derived list drop its parallel
// data too.
int32_t TVynPointList::RemoveEntry(TVynPoint P) {
    for (int32_t i = Count - 1; i >= 0; i--)
        if (Items[size_t(i)] == P) {
            DeleteEntry(i);
            return i;
        }
    return -1;
}

bool TVynPointList::Contains(TVynPoint P) const {
    for (int32_t i = 0; i < Count; i++)
        if (Items[size_t(i)] == P) return true;
    return false;
}

// Checked against Count: slots beyond it hold stale points.
TVynPoint TVynPointList::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count) throw ERangeError();
    return Items[size_t(Index)];
}

void TVynPointList::SetItem(int32_t Index, TVynPoint P) {
    if (Index < 0 || Index >= Count) throw ERangeError();
    Items[size_t(Index)] = P;
}

bool TVynPointList::GetRandom(TVynPoint& P) const {
    // An empty list returns before SeededRandom is called, so it draws no number, and P keeps its
    // value.
    if (Count == 0) return false;
    P = Items[size_t(SeededRandom(Count))];
    return true;
}

bool TVynPointList::GetClosest(TVynPoint Target, TVynPoint& P) const {
    if (Count == 0) return false;
    float best = PointDistance(Items[0], Target);
    P = Items[0];
    for (int32_t i = 1; i < Count; i++) {
        float d = PointDistance(Items[size_t(i)], Target);
        // Strictly less, so among equally near points the one with the lowest index wins.
        if (d < best) {
            best = d;
            P = Items[size_t(i)];
        }
    }
    return true;
}

void TVynPointList::Reverse() {
    std::reverse(Items.begin(), Items.begin() + Count);
}

bool TVynPointList::GetBounds(TVynRect& R) const {
    if (Count == 0) return false;
    // The starting values are inverted so that the first point replaces all four. Points (3,5) and
    // (7,2) give left 3, top 2, right 7, bottom 5; both edges are inclusive.
    uint16_t l = 65535, t = 65535, r = 0, b = 0;
    for (int32_t i = 0; i < Count; i++) {
        const TVynPoint& p = Items[size_t(i)];
        l = std::min(l, p.X);
        t = std::min(t, p.Y);
        r = std::max(r, p.X);
        b = std::max(b, p.Y);
    }
    R = {CheckedCast<int16_t>(l), CheckedCast<int16_t>(t), CheckedCast<int16_t>(r), CheckedCast<int16_t>(b)};
    return true;
}

void TVynPointList::SaveToStream(TVynMemoryStream& S) const {
    S.WriteInteger(Count);
    for (int32_t i = 0; i < Count; i++) S.WritePoint(Items[size_t(i)]);
}

void TVynPointList::LoadFromStream(TVynMemoryStream& S) {
    // The 4 corresponds to the two 16-bit coordinates of one point. The matching calls below pass
    // 12 for a point with two 32-bit tags and 5 for a point with a direction byte.
    int32_t n = S.ReadCount(4);
    std::vector<TVynPoint> items(static_cast<size_t>(n));
    for (auto& p : items) p = S.ReadPoint();
    Items = std::move(items);
    Count = n;
}

void TVynPointTagList::Clear() {
    TVynPointList::Clear();
}

// Has to run after the base has grown Items and before a tag is written at the new index. It only
// lengthens the arrays, so existing tags stay.
void TVynPointTagList::MatchCapacity() {
    if (Tag.size() < Items.size()) Tag.resize(Items.size());
    if (Tag2.size() < Items.size()) Tag2.resize(Items.size());
}

int32_t TVynPointTagList::AddEntry(TVynPoint P, uint32_t ATag, uint32_t ATag2) {
    int32_t i = TVynPointList::AddEntry(P);
    MatchCapacity();
    Tag[size_t(i)] = ATag;
    Tag2[size_t(i)] = ATag2;
    return i;
}

void TVynPointTagList::InsertEntry(int32_t Index, TVynPoint P, uint32_t ATag, uint32_t ATag2) {
    TVynPointList::InsertEntry(Index, P);
    MatchCapacity();
    // The base has already raised Count, so the old tags end at Count - 1. Inserting at 1 into
    // three entries makes Count 4 and moves tags 1 and 2 to slots 2 and 3.
    std::move_backward(Tag.begin() + Index, Tag.begin() + Count - 1, Tag.begin() + Count);
    std::move_backward(Tag2.begin() + Index, Tag2.begin() + Count - 1, Tag2.begin() + Count);
    Tag[size_t(Index)] = ATag;
    Tag2[size_t(Index)] = ATag2;
}

void TVynPointTagList::DeleteEntry(int32_t Index) {
    // The range test is repeated because the tags move before the base makes its own.
    if (Index < 0 || Index >= Count) return;
    // The tags go first, while Count still includes the deleted entry; the base lowers it.
    std::move(Tag.begin() + Index + 1, Tag.begin() + Count, Tag.begin() + Index);
    std::move(Tag2.begin() + Index + 1, Tag2.begin() + Count, Tag2.begin() + Index);
    TVynPointList::DeleteEntry(Index);
}

void TVynPointTagList::SetItem(int32_t Index, TVynPoint P, uint32_t ATag, uint32_t ATag2) {
    // Throws on a bad index before either tag is touched.
    TVynPointList::SetItem(Index, P);
    Tag[size_t(Index)] = ATag;
    Tag2[size_t(Index)] = ATag2;
}

// The base finds the entry and deletes it through DeleteEntry, which moves the tags.
int32_t TVynPointTagList::RemoveEntry(TVynPoint P) {
    return TVynPointList::RemoveEntry(P);
}

// Sorts ascending, but not stably: tags 2 (A), 2 (B), 1 (C) become C, B, A, because C changes
// places with A. A library sort could order equal tags differently. The time grows with the square
// of Count.
void TVynPointTagList::SortByTag() {
    // Exchange sort: the order of equal tags follows from it and is part of the game's results.
    for (int32_t i = 0; i < Count; i++)
        for (int32_t j = i + 1; j < Count; j++)
            if (Tag[size_t(j)] < Tag[size_t(i)]) {
                std::swap(Items[size_t(i)], Items[size_t(j)]);
                std::swap(Tag[size_t(i)], Tag[size_t(j)]);
                std::swap(Tag2[size_t(i)], Tag2[size_t(j)]);
            }
}

void TVynPointTagList::SaveToStream(TVynMemoryStream& S) const {
    TVynPointList::SaveToStream(S);
    if (Count == 0) return;
    // The tags follow as two whole columns after the points, not point by point, and
    // LoadFromStream reads them in that order.
    for (int32_t i = 0; i < Count; i++) S.WriteCardinal(Tag[size_t(i)]);
    for (int32_t i = 0; i < Count; i++) S.WriteCardinal(Tag2[size_t(i)]);
}

void TVynPointTagList::LoadFromStream(TVynMemoryStream& S) {
    int32_t n = S.ReadCount(12);
    std::vector<TVynPoint> items(static_cast<size_t>(n));
    std::vector<uint32_t> tag(static_cast<size_t>(n)), tag2(static_cast<size_t>(n));
    for (auto& p : items) p = S.ReadPoint();
    for (auto& t : tag) t = S.ReadCardinal();
    for (auto& t : tag2) t = S.ReadCardinal();
    Items = std::move(items);
    Tag = std::move(tag);
    Tag2 = std::move(tag2);
    Count = n;
}

void TVynPointDirList::AddItem(const TVynPointDir& PD) {
    if (Count >= int32_t(Items.size())) Items.resize(size_t(Count) + LIST_GROW);
    Items[size_t(Count++)] = PD;
}

TVynPointDir TVynPointDirList::GetItem(int32_t Index) const {
    // Index 0 of an empty list fails too, as Count - 1 is then -1.
    VYN_ASSERT(Index >= 0 && Index <= Count - 1, "");
    return Items[size_t(Index)];
}

bool TVynPointDirList::GetRandom(TVynPointDir& PD) const {
    if (Count < 1) return false;
    PD = Items[size_t(SeededRandom(Count))];
    return true;
}

void TVynPointDirList::SaveToStream(TVynMemoryStream& S) const {
    S.WriteInteger(Count);
    for (int32_t i = 0; i < Count; i++) S.WritePointDir(Items[size_t(i)]);
}

void TVynPointDirList::LoadFromStream(TVynMemoryStream& S) {
    int32_t n = S.ReadCount(5);
    std::vector<TVynPointDir> items(static_cast<size_t>(n));
    for (auto& p : items) p = S.ReadPointDir();
    // Every direction is checked before the list is replaced, so one bad value rejects the whole
    // load.
    for (int32_t i = 0; i < n; i++)
        if (items[size_t(i)].Dir > dir_NW)
            throw EStreamError("Bad direction " + std::to_string(items[size_t(i)].Dir) + " in point " +
                               std::to_string(i) + " of a direction list");
    Items = std::move(items);
    Count = n;
}

// The order and types of the fields are the format that LoadFromText reads; change both together.
std::string TMPGameInfo::GetAsText() const {
    TVynMemoryStream s;
    s.WriteByte(GameState);
    s.WriteByte(PlayerCount);
    s.WriteString(Players);
    s.WriteString(Map);
    s.WriteDouble(GameTime);
    return s.ReadAsText();
}

void TMPGameInfo::LoadFromText(const std::string& Text) {
    TVynMemoryStream s;
    s.WriteAsText(Text);
    uint8_t state = s.ReadByte();
    // Rejects values above 3 before the cast, so GameState holds only named states.
    if (state > mgs_Game) throw EStreamError("Bad game state " + std::to_string(state) + " in room info");
    uint8_t count = s.ReadByte();
    std::string players = s.ReadString();
    std::string map = s.ReadString();
    double time = s.ReadDouble();
    GameState = TMPGameState(state);
    PlayerCount = count;
    Players = players;
    Map = map;
    GameTime = time;
}

std::string TMPGameInfo::GetFormattedTime() const {
    // Zero counts as a running game and is formatted; only a negative time gives an empty text.
    return GameTime >= 0 ? FormatDuration(GameTime) : "";
}
