/*
 * Compares the bytes written for a campaign's description and progress with hand-laid ones, low
 * byte first in numbers of several bytes.
 */
#include <gtest/gtest.h>

#include "DataGen_Campaigns.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"

TEST(CampaignFiles, DescriptionAndProgressAreLaidOutByteForByte) {
    TGenCampaign c;
    c.ShortTitle = "ABC";
    TGenCampaignMap m;
    m.FlagX = 10;
    m.FlagY = 20;
    m.Nodes = {{5, 6}};
    m.TextPos = 2;
    c.Maps = {m, TGenCampaignMap{}};
    EXPECT_EQ(CampaignInfoBytes(c), HexBytes("03 00 41 42 43  02"
                                             "  0A 00 14 00  01  05 00 06 00  02"
                                             "  00 00 00 00  00  00"));
    c.NodeCountOverride = 21;
    // Two length bytes, three letters, the map count and four flag bytes put the node count at
    // index 10.
    EXPECT_EQ(CampaignInfoBytes(c)[10], 21);

    EXPECT_EQ(CampaignProgressBytes({{"ABC", 1}, {"", 0}}),
              HexBytes("ED FE 00 00  02 00 00 00  03 00 41 42 43 01  00 00 00"));
    // The map count is one byte, so 256 maps do not fit.
    c.Maps.resize(256);
    EXPECT_THROW(CampaignInfoBytes(c), EGameError);
}
