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

// Largest width + height first, in the order of the exchange sort that fixes how equal sums
// fall: for each i, every later j whose sum beats the one at i is exchanged with i at once. The
// items a pass exchanges are the chain of first larger sums after i, so only they are visited,
// found through a tree of the largest sum in each range of positions: n log n plus log n per
// exchange, where the plain loop always takes n² / 2 steps. Should the exchanges pile up (sizes
// in rising order), the remaining passes run as the plain loop, so no set sorts slower than that.
void SortBySumDescending(TIndexSizeArray& Items) {
    const size_t n = Items.size();
    size_t leaves = 1;
    while (leaves < n) leaves *= 2;
    constexpr int32_t done = -1; // sums are never negative
    std::vector<int32_t> tree(2 * leaves, done);
    auto sum = [&](size_t I) { return int32_t(Items[I].Width) + Items[I].Height; };
    auto set = [&](size_t I, int32_t V) {
        size_t k = leaves + I;
        tree[k] = V;
        for (k /= 2; k >= 1; k /= 2) tree[k] = std::max(tree[2 * k], tree[2 * k + 1]);
    };
    for (size_t i = 0; i < n; i++) tree[leaves + i] = sum(i);
    for (size_t k = leaves - 1; k >= 1; k--) tree[k] = std::max(tree[2 * k], tree[2 * k + 1]);
    // The first position at or after From whose sum is above V, or n.
    auto firstAbove = [&](size_t From, int32_t V) {
        size_t k = leaves + From;
        if (From >= n) return n;
        if (tree[k] > V) return From;
        // Up until a right sibling holds a larger sum, then down to its leftmost such leaf.
        while (true) {
            if (k == 1) return n;
            if (k % 2 == 0 && tree[k + 1] > V) {
                k++;
                break;
            }
            k /= 2;
        }
        while (k < leaves) k = tree[2 * k] > V ? 2 * k : 2 * k + 1;
        return k - leaves;
    };
    const size_t budget = 32 * n;
    size_t exchanges = 0;
    for (size_t i = 0; i < n; i++) {
        if (exchanges > budget) {
            for (; i < n; i++)
                for (size_t j = i + 1; j < n; j++)
                    if (sum(j) > sum(i)) std::swap(Items[i], Items[j]);
            return;
        }
        int32_t held = sum(i);
        for (size_t j = firstAbove(i + 1, held); j < n; j = firstAbove(j + 1, held)) {
            std::swap(Items[i], Items[j]);
            set(j, held);
            held = sum(i);
            exchanges++;
        }
        set(i, done);
    }
}

void BinPack(TIndexSizeArray Items, uint16_t MaxSize, uint8_t Padding, TBinArray& Out) {
    VYN_ASSERT(MaxSize != 0 && (MaxSize & (MaxSize - 1)) == 0, "Bin size must be a power of two");
    SortBySumDescending(Items);
    TBinManager manager(MaxSize, Padding, MaxSize);
    for (const auto& it : Items)
        if (uint32_t(it.Width) * it.Height != 0) manager.Insert(it);
    manager.GetAllItems(Out);
}
