/*
 * Builds, stores and streams the messages: the list writes its count and then each message oldest
 * first, and loading reads the same fields back in that order.
 */
#include "Vyn_MessageList.h"

#include "Vyn_Errors.h"
#include "Vyn_Stream.h"

namespace {
// Indexed by the kind's number, so the order must follow TGameMessageKind: gmk_Warning is 3 and
// gives 495.
constexpr uint16_t MESSAGE_ICONS[4] = {491, 492, 493, 495};
// Location, an empty text and the kind.
constexpr int64_t MESSAGE_MIN_BYTES = 4 + 2 + 1;
} // namespace

TVynMessage::TVynMessage(TGameMessageKind AKind, TVynPoint ALoc, const std::string& AText)
    : Kind(AKind), Loc(ALoc), Text(AText) {}

std::unique_ptr<TVynMessage> TVynMessage::CreateFromStream(TVynMemoryStream& S) {
    const TVynPoint loc = S.ReadPoint();
    std::string text = S.ReadString();
    const uint8_t kind = S.ReadByte();
    // Checked before the cast, so that a number read from a stream cannot index past the four
    // icons.
    if (kind > gmk_Warning) throw EStreamError("Unknown message kind " + std::to_string(kind));
    return std::make_unique<TVynMessage>(TGameMessageKind(kind), loc, text);
}

void TVynMessage::Save(TVynMemoryStream& S) const {
    S.WritePoint(Loc);
    S.WriteString(Text);
    S.WriteByte(Kind);
}

uint16_t TVynMessage::GetIcon() const {
    VYN_ASSERT(Kind <= gmk_Warning, "Unknown message kind");
    return MESSAGE_ICONS[Kind];
}

TVynMessage* TVynMessageList::GetMessage(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Assertion failure");
    return FMessages[size_t(Index)].get();
}

void TVynMessageList::AddEntry(TGameMessageKind Kind, const std::string& Text, TVynPoint Loc) {
    FMessages.push_back(std::make_unique<TVynMessage>(Kind, Loc, Text));
}

void TVynMessageList::RemoveEntry(int32_t Index) {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Assertion failure");
    // Later messages move down by one, so an index kept from before the call then means another
    // message.
    FMessages.erase(FMessages.begin() + Index);
}

void TVynMessageList::Save(TVynMemoryStream& S) const {
    S.WriteInteger(Count());
    for (const auto& m : FMessages) m->Save(S);
}

void TVynMessageList::Load(TVynMemoryStream& S) {
    const int32_t n = S.ReadCount(MESSAGE_MIN_BYTES);
    std::vector<std::unique_ptr<TVynMessage>> list;
    list.reserve(size_t(n));
    // Messages gather in a local list; an exception here drops it before FMessages is touched.
    for (int32_t i = 0; i < n; i++) list.push_back(TVynMessage::CreateFromStream(S));
    FMessages = std::move(list);
}
