#pragma once
// Owning object lists, point lists with their stream forms, location errors and room infos.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Errors.h"
#include "Vyn_Points.h"

class TVynMemoryStream;

// A world check that failed at a map point.
class ELocError : public EGameError {
public:
    ELocError(const std::string& Msg, TVynPoint ALoc) : EGameError(Msg), Loc(ALoc) {}
    TVynPoint Loc;
};

// A list that owns and frees its objects; base of the units and houses collections.
template <typename T> class TVynList {
public:
    TVynList() = default;
    TVynList(const TVynList&) = delete;
    TVynList& operator=(const TVynList&) = delete;
    virtual ~TVynList() { Clear(); }

    int32_t Count() const { return int32_t(FItems.size()); }
    T* operator[](int32_t Index) const { return FItems[Checked(Index)]; }
    T* Items(int32_t Index) const { return FItems[Checked(Index)]; }
    int32_t Add(T* Item) {
        FItems.push_back(Item);
        return Count() - 1;
    }
    void Insert(int32_t Index, T* Item) {
        VYN_ASSERT(Index >= 0 && Index <= Count(), "TVynList.Insert index out of range");
        FItems.insert(FItems.begin() + Index, Item);
    }
    int32_t IndexOf(const T* Item) const {
        for (size_t i = 0; i < FItems.size(); i++)
            if (FItems[i] == Item) return int32_t(i);
        return -1;
    }
    // Frees the item and removes its slot.
    void Delete(int32_t Index) {
        T* item = FItems[Checked(Index)];
        FItems.erase(FItems.begin() + Index);
        delete item;
    }
    // Removes the item without freeing it.
    T* Extract(int32_t Index) {
        T* item = FItems[Checked(Index)];
        FItems.erase(FItems.begin() + Index);
        return item;
    }
    virtual void Clear() {
        for (auto& item : FItems) {
            delete item;
            item = nullptr;
        }
        FItems.clear();
    }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    std::vector<T*> FItems;

private:
    // The game's own range error, which the error pages catch, rather than the library's.
    size_t Checked(int32_t Index) const {
        if (Index < 0 || Index >= Count())
            throw ERangeError("List index " + std::to_string(Index) + " out of range 0.." +
                              std::to_string(Count() - 1));
        return size_t(Index);
    }
};

class TVynPointList {
public:
    TVynPointList() = default;
    virtual ~TVynPointList() = default;

    int32_t Count = 0;
    std::vector<TVynPoint> Items; // its length is the capacity

    virtual void Clear();
    virtual int32_t RemoveEntry(TVynPoint P);
    virtual void SaveToStream(TVynMemoryStream& S) const;
    virtual void LoadFromStream(TVynMemoryStream& S);
    // Virtual so that a derived list with arrays beside the points keeps them in step.
    virtual int32_t AddEntry(TVynPoint P);
    virtual void InsertEntry(int32_t Index, TVynPoint P);
    virtual void DeleteEntry(int32_t Index);

    bool Contains(TVynPoint P) const;
    TVynPoint GetItem(int32_t Index) const;
    void SetItem(int32_t Index, TVynPoint P);
    bool GetRandom(TVynPoint& P) const;
    bool GetClosest(TVynPoint Target, TVynPoint& P) const;
    void Reverse();
    bool GetBounds(TVynRect& R) const;
    int32_t Capacity() const { return int32_t(Items.size()); }
};

class TVynPointTagList : public TVynPointList {
public:
    std::vector<uint32_t> Tag;
    std::vector<uint32_t> Tag2;

    void Clear() override;
    int32_t RemoveEntry(TVynPoint P) override;
    void SaveToStream(TVynMemoryStream& S) const override;
    void LoadFromStream(TVynMemoryStream& S) override;

    // The point-only forms give the new entry the tags 0 and 0.
    int32_t AddEntry(TVynPoint P) override { return AddEntry(P, 0, 0); }
    void InsertEntry(int32_t Index, TVynPoint P) override { InsertEntry(Index, P, 0, 0); }
    void DeleteEntry(int32_t Index) override;
    int32_t AddEntry(TVynPoint P, uint32_t ATag, uint32_t ATag2);
    void InsertEntry(int32_t Index, TVynPoint P, uint32_t ATag, uint32_t ATag2);
    using TVynPointList::SetItem;
    void SetItem(int32_t Index, TVynPoint P, uint32_t ATag, uint32_t ATag2);
    void SortByTag();

private:
    // Both tag arrays as long as the point array.
    void MatchCapacity();
};

class TVynPointDirList {
public:
    TVynPointDirList() = default;
    virtual ~TVynPointDirList() = default;

    int32_t Count = 0;
    std::vector<TVynPointDir> Items;

    virtual void LoadFromStream(TVynMemoryStream& S);
    virtual void SaveToStream(TVynMemoryStream& S) const;

    void Clear() { Count = 0; }
    void AddItem(const TVynPointDir& PD);
    TVynPointDir GetItem(int32_t Index) const;
    bool GetRandom(TVynPointDir& PD) const;
};

enum TMPGameState : uint8_t {
    mgs_None,
    mgs_Lobby,
    mgs_Loading,
    mgs_Game
};

// One multiplayer room in server listings.
class TMPGameInfo {
public:
    TMPGameState GameState = mgs_None;
    uint8_t PlayerCount = 0;
    std::string Players; // nicknames joined by "|"
    std::string Map;
    double GameTime = -1; // days; negative when no game runs

    std::string GetAsText() const;
    // Raises EStreamError on a damaged text and leaves the fields unchanged then.
    void LoadFromText(const std::string& Text);
    std::string GetFormattedTime() const;
};
