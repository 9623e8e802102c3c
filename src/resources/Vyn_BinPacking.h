#pragma once
// Rectangle bin packing of sprites into power-of-two atlases.
#include <cstdint>
#include <memory>
#include <vector>

struct TIndexSize {
    uint16_t ID, Width, Height;
};
using TIndexSizeArray = std::vector<TIndexSize>;

struct TBinPlacedItem {
    uint16_t ID, X, Y;
};
struct TBinItem {
    uint16_t Width, Height;
    std::vector<TBinPlacedItem> Sprites;
};
using TBinArray = std::vector<TBinItem>;

struct TBinRect {
    uint16_t X, Y, Width, Height;
};

// A node of the packing tree: either a leaf (free or holding one item) or split in two.
class TBin {
public:
    TBin(TBinRect Rect, uint16_t ID, uint8_t Padding);
    // The node that took the item, or null.
    TBin* Insert(const TIndexSize& Item);
    // An item of this area or larger has already failed here.
    bool MayFit(uint32_t Area) const { return Area < FFailedArea; }
    void NoteFailure(uint32_t Area) {
        if (Area < FFailedArea) FFailedArea = Area;
    }
    void CollectItems(TBinItem& Out) const;
    const TBinRect& Rect() const { return FRect; }

private:
    std::unique_ptr<TBin> FChild1, FChild2;
    uint16_t FID;
    TBinRect FRect;
    uint8_t FPadding;
    uint32_t FFailedArea = 4294967295u;
    // The widest and the tallest free leaf below this node (not always the same leaf): a subtree
    // whose free leaves are all too narrow or too low is skipped without changing the result.
    uint16_t FFreeW, FFreeH;
    void UpdateFree();
};

class TBinManager {
public:
    TBinManager(uint16_t Width, uint8_t Padding, uint16_t Height);
    void Insert(const TIndexSize& Item);
    void GetAllItems(TBinArray& Out) const;
    TBin* CreateBin(uint16_t Width, uint16_t Height);

private:
    uint16_t FWidth, FHeight;
    uint8_t FPadding;
    std::vector<std::unique_ptr<TBin>> FBins;
};

// Largest width + height first; equal sums fall as an exchange sort leaves them.
void SortBySumDescending(TIndexSizeArray& Items);
void BinPack(TIndexSizeArray Items, uint16_t MaxSize, uint8_t Padding, TBinArray& Out);
