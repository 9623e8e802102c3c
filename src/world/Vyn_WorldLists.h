#pragma once
// Loading a saved list of world objects (units, houses) as a whole.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Vyn_Errors.h"
#include "Vyn_Lists.h"
#include "Vyn_Stream.h"

// Reads N objects, each after its kind byte, with ReadOne (kind, stream); each object's own kind
// (KindOf) must match the byte before it and its ID must be unique. Only when all are read do they
// take the place of the list's items: a bad object raises and leaves the list as it was.
template <typename T, typename TRead, typename TKindOf>
void LoadWorldList(TVynList<T>& List, TVynMemoryStream& S, int32_t N, const std::string& What, TRead ReadOne,
                   TKindOf KindOf) {
    std::vector<std::unique_ptr<T>> loaded;
    std::set<int32_t> ids;
    for (int32_t i = 0; i < N; i++) {
        const uint8_t kind = S.ReadByte();
        std::unique_ptr<T> item(ReadOne(kind, S));
        if (KindOf(*item) != kind)
            throw EStreamError(What + ": an object of kind " + std::to_string(kind) +
                               " holds a record of kind " + std::to_string(int(KindOf(*item))));
        if (!ids.insert(item->ID).second)
            throw EStreamError(What + ": ID " + std::to_string(item->ID) + " is used twice");
        loaded.push_back(std::move(item));
    }
    List.Clear();
    for (auto& item : loaded) List.Add(item.release());
}
