#pragma once
// The local player's stack of messages on the gameplay screen: mission texts, house and unit
// notices, and the mission script's warnings.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_Points.h"

class TVynMemoryStream;

enum TGameMessageKind : uint8_t {
    gmk_Text,
    gmk_House,
    gmk_Unit,
    gmk_Warning
};

class TVynMessage {
public:
    TVynMessage(TGameMessageKind AKind, TVynPoint ALoc, const std::string& AText);
    // Reads location, text and kind; an unknown kind raises EStreamError.
    static std::unique_ptr<TVynMessage> CreateFromStream(TVynMemoryStream& S);
    void Save(TVynMemoryStream& S) const;

    // House and unit messages let the view jump to their location.
    bool IsGoto() const { return Kind == gmk_House || Kind == gmk_Unit; }
    // The GUI sprite of the kind's icon.
    uint16_t GetIcon() const;

    TGameMessageKind Kind;
    TVynPoint Loc;
    std::string Text; // "|" breaks lines when shown
};

class TVynMessageList {
public:
    int32_t Count() const { return int32_t(FMessages.size()); }
    TVynMessage* GetMessage(int32_t Index) const;
    void AddEntry(TGameMessageKind Kind, const std::string& Text, TVynPoint Loc);
    void RemoveEntry(int32_t Index);

    void Save(TVynMemoryStream& S) const;
    // Replaces the list; a damaged list raises EStreamError and leaves the list as it was.
    void Load(TVynMemoryStream& S);

private:
    std::vector<std::unique_ptr<TVynMessage>> FMessages; // oldest first
};
