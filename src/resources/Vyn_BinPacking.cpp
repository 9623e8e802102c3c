#include "Vyn_BinPacking.h"

#include <utility>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Utils.h"

TBin::TBin(TBinRect Rect, uint16_t ID, uint8_t Padding) : FID(ID), FRect(Rect), FPadding(Padding) {}

TBin* TBin::Insert(const TIndexSize& Item) {
    const int32_t w = Item.Width + 2 * FPadding;
    const int32_t h = Item.Height + 2 * FPadding;
    if (FRect.Width < w || FRect.Height < h || FID != 0) return nullptr;
    if (FChild1) {
        if (TBin* r = FChild1->Insert(Item)) return r;
        return FChild2->Insert(Item);
    }
    if (FRect.Width == w && FRect.Height == h) {
        FID = Item.ID;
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
    return FChild1->Insert(Item);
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

void BinPack(TIndexSizeArray Items, uint16_t MaxSize, uint8_t Padding, TBinArray& Out) {
    VYN_ASSERT(MaxSize != 0 && (MaxSize & (MaxSize - 1)) == 0, "Bin size must be a power of two");
    // Largest width + height first; this exchange fixes the order of equal sums.
    for (size_t i = 0; i < Items.size(); i++)
        for (size_t j = i + 1; j < Items.size(); j++)
            if (Items[j].Width + Items[j].Height > Items[i].Width + Items[i].Height)
                std::swap(Items[i], Items[j]);
    TBinManager manager(MaxSize, Padding, MaxSize);
    for (const auto& it : Items)
        if (uint32_t(it.Width) * it.Height != 0) manager.Insert(it);
    manager.GetAllItems(Out);
}
