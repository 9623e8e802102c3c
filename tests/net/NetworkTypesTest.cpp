/*
 * Pins the byte layout of messages and packets, the rules for which kinds a state accepts and
 * which recipients are valid, and the helpers for buffering, URL encoding and digests. Each test
 * calls plain functions or one local object, so no socket or server is needed. The literal bytes
 * and names are the contract: a change in the layout or in the order of the kinds shows here
 * first.
 */
#include <gtest/gtest.h>

#include "URLUtils.h"
#include "Vyn_Networking.h"
#include "Vyn_Sha256.h"
#include "Vyn_NetworkTypes.h"

TEST(NetworkTypes, PayloadSizesByParameterForm) {
    // A kind without a parameter is its kind byte alone, and both arguments are ignored.
    EXPECT_EQ(EncodeMessage(mk_Ping, 99, "ignored").size(), 1u);
    // A number follows the kind as four bytes, lowest first, so 7 becomes 7, 0, 0, 0.
    EXPECT_EQ(EncodeMessage(mk_JoinRoom, 7, "ignored"), std::vector<uint8_t>({mk_JoinRoom, 7, 0, 0, 0}));
    // A text is led by its length in two bytes, lowest first: "abc" gives 3, 0 and then the
    // letters.
    EXPECT_EQ(EncodeMessage(mk_Text, 5, "abc"), std::vector<uint8_t>({mk_Text, 3, 0, 'a', 'b', 'c'}));
    // A packet starts with sender, recipient and payload length, four bytes each and lowest first.
    // -4 is written as FC FF FF FF and -2 as FE FF FF FF.
    EXPECT_EQ(BuildPacket(-4, -2, "x", 1),
              std::vector<uint8_t>({0xFC, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'x'}));
}

// Every kind: encode, decode and encode again give the same bytes; every cut copy is refused.
TEST(NetworkTypes, EveryKindRoundTripsAndCutCopiesFail) {
    for (int k = 0; k < MESSAGE_KIND_COUNT; ++k) {
        const auto kind = TVynMessageKind(k);
        // The explicit length 5 keeps the zero byte inside the text, where a plain literal would
        // end after "te". The negative number tests the sign on the way back.
        std::vector<uint8_t> bytes = EncodeMessage(kind, -123456, std::string("te\0xt", 5));
        TVynNetMessage m;
        std::string error;
        ASSERT_TRUE(DecodeMessage(bytes.data(), bytes.size(), m, error)) << MessageKindName(kind);
        EXPECT_EQ(m.Kind, kind);
        EXPECT_EQ(EncodeMessage(m.Kind, m.Int, m.Text), bytes) << MessageKindName(kind);
        // Every length from 0 to one short of the whole is tried. A refusal must give a reason and
        // leave the target message untouched.
        for (size_t n = 0; n < bytes.size(); ++n) {
            TVynNetMessage cut;
            cut.Text = "unchanged";
            EXPECT_FALSE(DecodeMessage(bytes.data(), n, cut, error))
                << MessageKindName(kind) << " cut at " << n;
            EXPECT_EQ(cut.Text, "unchanged");
            EXPECT_FALSE(error.empty());
        }
    }
    TVynNetMessage m;
    std::string error;
    // 44 has to lie outside the known kinds, so adding kinds up to that number means choosing
    // another one here.
    const uint8_t unknown[] = {44};
    EXPECT_FALSE(DecodeMessage(unknown, 1, m, error));
    EXPECT_EQ(error, "unknown message kind 44");
    // A text whose length runs past the payload.
    const uint8_t longText[] = {mk_Text, 0xFF, 0xFF, 'a'};
    // The length bytes say 65535 while a single letter follows.
    EXPECT_FALSE(DecodeMessage(longText, sizeof(longText), m, error));
}

TEST(NetworkTypes, StatesAcceptTheirKinds) {
    EXPECT_TRUE(IsPacketAllowed(lgs_Lobby, mk_ServerName));
    EXPECT_FALSE(IsPacketAllowed(lgs_Loading, mk_GameOptions));
    EXPECT_TRUE(IsPacketAllowed(lgs_Query, mk_GameCRC));
    EXPECT_FALSE(IsPacketAllowed(lgs_Lobby, mk_Commands));
    EXPECT_TRUE(IsPacketAllowed(lgs_Reconnecting, mk_PlayersList));
    for (int s = 0; s < NET_GAME_STATE_COUNT; ++s) {
        // A kick is taken in every state but lgs_None.
        EXPECT_EQ(IsPacketAllowed(TNetGameState(s), mk_Kicked), s != lgs_None);
        // Kinds that go to the server only are acted on in no state.
        for (TVynMessageKind k :
             {mk_JoinRoom, mk_SetGameInfo, mk_KickPlayer, mk_GetServerInfo, mk_ServerInfo, mk_Pong})
            EXPECT_FALSE(IsPacketAllowed(TNetGameState(s), k));
    }
    EXPECT_EQ(MessageKindName(mk_Start), "mk_Start");
    EXPECT_EQ(MessageKindName(mk_Text), "mk_Text");
    EXPECT_EQ(NetGameStateName(lgs_Lobby), "lgs_Lobby");
    EXPECT_EQ(NetGameStateName(lgs_Reconnecting), "lgs_Reconnecting");
}

TEST(NetworkTypes, ValidRecipients) {
    // Valid are the four negative addresses from -4 to -1 and handles from 15 up. The numbers 0 to
    // 14 belong to nobody.
    for (int32_t r : {-4, -3, -2, -1, 15, 16, INT32_MAX}) EXPECT_TRUE(IsValidRecipient(r)) << r;
    for (int32_t r : {-5, 0, 1, 14, INT32_MIN}) EXPECT_FALSE(IsValidRecipient(r)) << r;
}

TEST(NetworkTypes, PacketBufferKeepsWhatWaits) {
    TVynPacketBuffer b;
    b.Append("abcdef", 6);
    // Consuming 4 of "abcdef" leaves "ef", and the append makes it "efgh". Compact must not change
    // what is waiting, and consuming 10 of the 4 left just empties the buffer.
    b.Consume(4);
    EXPECT_EQ(b.Count(), 2u);
    b.Append("gh", 2);
    b.Compact();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), b.Count()), "efgh");
    b.Consume(10);
    EXPECT_EQ(b.Count(), 0u);
}

TEST(UrlEncode, KeepsOnlyLettersAndDigits) {
    EXPECT_EQ(UrlEncode("My Server #1"), "My%20Server%20%231");
    EXPECT_EQ(UrlEncode("a-b"), "a%2Db");
    // A byte above 127 is negative where char is signed; it must still come out as two hex digits.
    EXPECT_EQ(UrlEncode("\xE9"), "%E9");
    EXPECT_EQ(UrlEncode("r4001"), "r4001");
    EXPECT_EQ(UrlEncode("56789"), "56789");
    EXPECT_EQ(UrlEncode(""), "");
}

// The digest the reconnection keys are kept as: the standard's own test vectors, one of them over
// two blocks, and a key's digest that is not the key's.
TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    const std::string a = NewReconnectKey(), b = NewReconnectKey();
    EXPECT_EQ(a.size(), RECONNECT_KEY_LENGTH);
    // Keys hold lowercase hex digits only, so they can never contain the "|" that parts nickname
    // and key in a reconnection request.
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_EQ(ReconnectKeyDigest(a).size(), RECONNECT_DIGEST_LENGTH);
    EXPECT_NE(ReconnectKeyDigest(a), ReconnectKeyDigest(b));
}
