#include "Vyn_BinPacking.h"

#include <algorithm>
#include <utility>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Utils.h"

TBin::TBin(TBinRect Rect, uint16_t ID, uint8_t Padding)
    : FID(ID), FRect(Rect), FPadding(Padding), FFreeW(ID == 0 ? Rect.Width : 0),
      FFreeH(ID == 0 ? Rect.Height : 0) {}

void TBin::UpdateFree() {
    if (FChild1) {
        FFreeW = std::max(FChild1->FFreeW, FChild2->FFreeW);
        FFreeH = std::max(FChild1->FFreeH, FChild2->FFreeH);
    } else {
        FFreeW = FID == 0 ? FRect.Width : 0;
        FFreeH = FID == 0 ? FRect.Height : 0;
    }
}

TBin* TBin::Insert(const TIndexSize& Item) {
    const int32_t w = Item.Width + 2 * FPadding;
    const int32_t h = Item.Height + 2 * FPadding;
    if (FFreeW < w || FFreeH < h) return nullptr; // no free leaf below could take it
    if (FRect.Width < w || FRect.Height < h || FID != 0) return nullptr;
    if (FChild1) {
        TBin* r = FChild1->Insert(Item);
        if (!r) r = FChild2->Insert(Item);
        UpdateFree();
        return r;
    }
    if (FRect.Width == w && FRect.Height == h) {
        FID = Item.ID;
        UpdateFree();
        return this;
    }
    const int32_t dw = FRect.Width - w;
    const int32_t dh = FRect.Height - h;
    const uint16_t X = FRect.X, Y = FRect.Y, W = FRect.Width, H = FRect.Height;
    // Split along the side that leaves the larger free strip.
    if (int64_t(dh) * W < int64_t(dw) * H) {
        FChild1 = std::make_unique<TBin>(TBinRect{X, Y, uint16_t(w), H}, 0, FPadding);
        FChild2 = std::make_unique<TBin>(TBinRect{uint16_t(X + w), Y, uint16_t(dw), H}, 0, FPadding);
    } else {
        FChild1 = std::make_unique<TBin>(TBinRect{X, Y, W, uint16_t(h)}, 0, FPadding);
        FChild2 = std::make_unique<TBin>(TBinRect{X, uint16_t(Y + h), W, uint16_t(dh)}, 0, FPadding);
    }
    TBin* r = FChild1->Insert(Item);
    UpdateFree();
    return r;
}

void TBin::CollectItems(TBinItem& Out) const {
    if (FID != 0) Out.Sprites.push_back({FID, uint16_t(FRect.X + FPadding), uint16_t(FRect.Y + FPadding)});
    if (FChild1) FChild1->CollectItems(Out);
    if (FChild2) FChild2->CollectItems(Out);
}

TBinManager::TBinManager(uint16_t Width, uint8_t Padding, uint16_t Height)
    : FWidth(Width), FHeight(Height), FPadding(Padding) {
    VYN_ASSERT(Width != 0 && Height != 0, "Bin size must not be 0");
}

TBin* TBinManager::CreateBin(uint16_t Width, uint16_t Height) {
    FBins.push_back(std::make_unique<TBin>(TBinRect{0, 0, Width, Height}, 0, FPadding));
    return FBins.back().get();
}

void TBinManager::Insert(const TIndexSize& Item) {
    const uint32_t area = uint32_t(Item.Width) * Item.Height;
    for (auto& b : FBins) {
        if (!b->MayFit(area)) continue;
        if (b->Insert(Item)) return;
        b->NoteFailure(area);
    }
    const int32_t w = Item.Width + 2 * FPadding;
    const int32_t h = Item.Height + 2 * FPadding;
    TBin* bin;
    if (w <= FWidth && h <= FHeight)
        bin = CreateBin(FWidth, FHeight);
    else
        bin = CreateBin(CheckedCast<uint16_t>(NextPowerOfTwo(w)), CheckedCast<uint16_t>(NextPowerOfTwo(h)));
    bin->Insert(Item);
}

void TBinManager::GetAllItems(TBinArray& Out) const {
    Out.clear();
    for (const auto& b : FBins) {
        TBinItem item{b->Rect().Width, b->Rect().Height, {}};
        b->CollectItems(item);
        Out.push_back(std::move(item));
    }
}

namespace {

// Counts over positions 0..Size-1: add, count before a position, and find the k-th counted one.
class TCountTree {
public:
    // Every position counted once when All, else none.
    TCountTree(size_t Size, bool All) : FTree(Size + 1, 0) {
        if (All)
            for (size_t p = 1; p <= Size; p++) FTree[p] = p & (~p + 1); // the range node p covers
        while (FTop * 2 <= Size) FTop *= 2;
    }
    void Add(size_t Pos, int32_t Delta) {
        for (size_t p = Pos + 1; p < FTree.size(); p += p & (~p + 1)) FTree[p] += Delta;
    }
    // How many are counted at positions below Pos.
    int32_t Before(size_t Pos) const {
        int32_t r = 0;
        for (size_t p = Pos; p > 0; p -= p & (~p + 1)) r += FTree[p];
        return r;
    }
    // The position of the counted one with K counted before it (K below the total).
    size_t Select(int32_t K) const {
        size_t p = 0;
        for (size_t step = FTop; step > 0; step /= 2)
            if (p + step < FTree.size() && FTree[p + step] <= K) {
                p += step;
                K -= FTree[p];
            }
        return p;
    }

private:
    std::vector<int32_t> FTree;
    size_t FTop = 1;
};

} // namespace

// Largest width + height first, in the order of the exchange sort that fixes how equal sums
// fall: for each i, every later j whose sum beats the one at i is exchanged with i at once.
// That order is reached without making the exchanges (which number n² / 2 for rising sums):
// - Seen through the items of sum v or more alone, the loop does to them what it would do to
//   that shorter list, where the sum-v items are the smallest. One of them moves only when it
//   stands first: it goes to the slot of the first larger sum, behind the sum-v items that
//   follow it, and that larger sum leaves the list for good.
// - So, walking the input, each sum-v item joins the back of a queue and each larger sum moves
//   the queue's front to its back; the queue at the end is the sum-v items' final order.
// - Each item's slot in that queue is found backwards from the end, picking from the slots
//   still free in a count tree: n log n in all, whatever the input.
void SortBySumDescending(TIndexSizeArray& Items) {
    const size_t n = Items.size();
    if (n < 2) return;
    auto sum = [&](size_t I) { return size_t(Items[I].Width) + Items[I].Height; };
    size_t top = 0;
    for (size_t i = 0; i < n; i++) top = std::max(top, sum(i));
    // larger[i]: items before i with a larger sum; first[v]: where sum v starts in the result.
    std::vector<int32_t> larger(n);
    std::vector<size_t> first(top + 1, 0);
    TCountTree seen(top + 1, false);
    for (size_t i = 0; i < n; i++) {
        larger[i] = int32_t(i) - seen.Before(sum(i) + 1);
        seen.Add(sum(i), 1);
        first[sum(i)]++;
    }
    size_t at = 0;
    for (size_t v = top + 1; v-- > 0;) {
        const size_t count = first[v];
        first[v] = at;
        at += count;
    }
    // Each sum's items in input order, laid out where the sum starts in the result.
    std::vector<size_t> group(n);
    std::vector<size_t> fill = first;
    for (size_t i = 0; i < n; i++) group[fill[sum(i)]++] = i;

    TIndexSizeArray out(n);
    for (size_t begin = 0; begin < n;) {
        const size_t v = sum(group[begin]);
        const size_t* member = &group[begin];
        const int32_t m = int32_t(fill[v] - begin);
        // Worked back from the end: while the queue holds j + 1 items, the one at p takes the free
        // slot (front + p) mod (j + 1), free slots counted in order.
        TCountTree slots(size_t(m), true);
        const int32_t after = int32_t(begin) - larger[member[m - 1]]; // larger sums after the last
        int32_t front = (m - after % m) % m;
        for (int32_t j = m - 1;; j--) {
            const size_t slot = slots.Select((front + j) % (j + 1));
            slots.Add(slot, -1);
            out[begin + slot] = Items[member[j]];
            if (j == 0) break;
            // Undo the join (the freed slot stood just before the front), then the moves.
            front = std::max(front - 1, 0);
            const int32_t moves = larger[member[j]] - larger[member[j - 1]];
            front = (front + j - moves % j) % j;
        }
        begin += size_t(m);
    }
    Items = std::move(out);
}

void BinPack(TIndexSizeArray Items, uint16_t MaxSize, uint8_t Padding, TBinArray& Out) {
    VYN_ASSERT(MaxSize != 0 && (MaxSize & (MaxSize - 1)) == 0, "Bin size must be a power of two");
    SortBySumDescending(Items);
    TBinManager manager(MaxSize, Padding, MaxSize);
    for (const auto& it : Items)
        if (uint32_t(it.Width) * it.Height != 0) manager.Insert(it);
    manager.GetAllItems(Out);
}
