#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "Vyn_DedicatedServer.h"
#include "Vyn_MasterServer.h"
#include "Vyn_ServerQuery.h"

namespace {

// A finished request adds to one list or the other. Waiting on Count() therefore ends on success
// and on failure alike, and a wrong outcome shows in the next check instead of as a timeout.
struct THTTPResult {
    std::vector<std::string> Replies;
    std::vector<std::string> Errors;
    size_t Count() const { return Replies.size() + Errors.size(); }
};

// R is captured by reference, so it has to stay alive while requests can still finish.
void Bind(TVynHTTPClient& Client, THTTPResult& R) {
    Client.OnReceive = [&R](const std::string& T) { R.Replies.push_back(T); };
    Client.OnError = [&R](const std::string& T) { R.Errors.push_back(T); };
}

} // namespace

TEST(HTTPClient, RepliesErrorsAndAborts) {
    TStandInMaster master;
    master.SetReply("/empty", "");
    master.SetReply("/one", "first");
    master.SetReply("/two", "second");
    TVynHTTPClient client;
    THTTPResult r;
    Bind(client, r);

    client.GetURL(master.Address() + "empty");
    ASSERT_TRUE(PumpUntil([&] { return r.Count() == 1; }));
    // An empty body is a reply like any other, not an error.
    EXPECT_EQ(r.Replies, std::vector<std::string>({""}));

    client.GetURL(master.Address() + "missing");
    ASSERT_TRUE(PumpUntil([&] { return r.Count() == 2; }));
    // A path without a set reply is answered with 404, which arrives as an error carrying the
    // status line and the code; its body is not passed on as a reply.
    EXPECT_EQ(r.Errors, std::vector<std::string>({"404 Not Found (#404)"}));

    // A second request aborts the first: only its reply arrives.
    client.GetURL(master.Address() + "one");
    client.GetURL(master.Address() + "two");
    ASSERT_TRUE(PumpUntil([&] { return r.Count() == 3; }));
    // Gives the aborted request time to deliver, in case it still would.
    PumpFor(100);
    EXPECT_EQ(r.Replies, std::vector<std::string>({"", "second"}));

    // Nobody listening.
    client.GetURL("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x");
    ASSERT_TRUE(PumpUntil([&] { return r.Count() == 4; }));
    // One error from the 404 and one from this request: the aborted request reported none.
    ASSERT_EQ(r.Errors.size(), 2u);
    // Without an HTTP answer the status is 0, and 7 is libcurl's code for a failed connection.
    EXPECT_EQ(r.Errors[1].rfind("0 ", 0), 0u) << r.Errors[1];
    EXPECT_NE(r.Errors[1].find("(#7)"), std::string::npos) << r.Errors[1];

    // Only http and https are fetched.
    client.GetURL("file:///etc/hostname");
    ASSERT_TRUE(PumpUntil([&] { return r.Count() == 5; }));
    // Five results with still two replies means the file request ended as an error.
    EXPECT_EQ(r.Replies.size(), 2u);
}

TEST(HTTPClient, OversizedReplyIsAnError) {
    TStandInMaster master;
    // One byte over the limit, the smallest reply that must be refused.
    master.SetReply("/big", std::string(TVynHTTPClientSocket::MAX_REPLY_SIZE + 1, 'x'));
    TVynHTTPClient client;
    THTTPResult r;
    Bind(client, r);
    client.GetURL(master.Address() + "big");
    ASSERT_TRUE(PumpUntil([&] { return r.Count() == 1; }, 10000));
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_NE(r.Errors[0].find("Reply too large"), std::string::npos);
}

TEST(MasterServer, RequestsCarryEncodedValues) {
    TStandInMaster master;
    master.SetReply("/serverquery.php", "list");
    master.SetReply("/announcements.php", "news");
    TVynMasterServer ms(master.Address());
    std::string list, news;
    ms.OnServerList = [&](const std::string& T) { list = T; };
    ms.OnAnnouncements = [&](const std::string& T) { news = T; };
    ms.QueryServerList();
    ms.FetchAnnouncements("eng");
    // Both requests are under way together and both must answer, although a second request on one
    // TVynHTTPClient aborts the first.
    ASSERT_TRUE(PumpUntil([&] { return !list.empty() && !news.empty(); }));
    EXPECT_EQ(list, "list");
    EXPECT_EQ(news, "news");
    ms.SendMapInfo("Two Rivers-2", 0);
    // No callback is set for this call, so its arrival is watched at the master's end.
    ASSERT_TRUE(PumpUntil([&] { return master.RequestCount() == 3; }));
    std::vector<std::string> t = master.Targets();
    // Requests that overlap may arrive in either order, so the targets are compared sorted. The
    // expected values show a space sent as %20 and a hyphen as %2D.
    std::sort(t.begin(), t.end());
    EXPECT_EQ(
        t, std::vector<std::string>({"/announcements.php?lang=eng&rev=r4001&coderev=r4001",
                                     "/maps.php?map=Two%20Rivers%2D2&playercount=0&rev=r4001&coderev=r4001",
                                     "/serverquery.php?rev=r4001&coderev=r4001"}));
}

TEST(MasterServer, NoAddressMeansNoRequest) {
    TVynMasterServer ms("");
    EXPECT_FALSE(ms.HasAddress());
    bool called = false;
    ms.OnServerList = [&](const std::string&) { called = true; };
    ms.OnError = [&](const std::string&) { called = true; };
    ms.QueryServerList();
    ms.AnnounceServer("A", "1", 0, 200);
    ms.FetchAnnouncements("eng");
    ms.SendMapInfo("m", 1);
    PumpFor(50);
    EXPECT_FALSE(called);

    // The server list says so at once and stays empty; a direct connection needs none of it.
    TVynServerQuery query("");
    int updates = 0;
    query.OnListUpdated = [&](TVynServerQuery*) { ++updates; };
    query.RefreshList();
    // Checked without pumping, so the update has to come from within RefreshList.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(query.NoMasterServer());
    EXPECT_EQ(query.Servers().Count(), 0);
    EXPECT_STREQ(NO_MASTER_SERVER_TEXT, "No master server is set");
}

TEST(DedicatedServer, PublicServerAnnouncesEvery180Seconds) {
    TFakeClock clock(1000000);
    TStandInMaster master;
    // The announcement contains the port, so the number is chosen beforehand instead of letting
    // the system pick one with "0".
    const std::string port = std::to_string(ClosedPort());
    std::vector<std::string> messages;
    {
        TVynDedicatedServer ds(1, 20, 1000, 60, master.Address(), "", "");
        ds.OnMessage = [&](const std::string& T) { messages.push_back(T); };
        // The constructor is given 60, yet the interval is 180 seconds. The announced ttl of 200
        // outlasts it by 20.
        EXPECT_EQ(ds.AnnounceInterval(), 180);
        ds.Start("My Server #1", port, true);
        const std::string expected = "/serveradd.php?name=My%20Server%20%231&port=" + port +
                                     "&playercount=0&ttl=200&rev=r4001&coderev=r4001";
        // The first update announces at once, without waiting for an interval to pass.
        ds.UpdateState();
        ASSERT_TRUE(PumpUntil([&] { return master.RequestCount() == 1; }));
        EXPECT_EQ(master.Targets()[0], expected);

        TTestPeer player;
        ASSERT_TRUE(player.ConnectAndJoin(ds.Server().Port(), 0));
        // One millisecond short of 180 seconds. Pumping afterwards would bring in a premature
        // request; the single millisecond added next completes the interval and triggers the
        // second one.
        clock.Advance(179999);
        ds.UpdateState();
        PumpFor(100);
        EXPECT_EQ(master.RequestCount(), 1u);
        clock.Advance(1);
        ds.UpdateState();
        ASSERT_TRUE(PumpUntil([&] { return master.RequestCount() == 2; }));
        EXPECT_EQ(master.Targets()[1], "/serveradd.php?name=My%20Server%20%231&port=" + port +
                                           "&playercount=1&ttl=200&rev=r4001&coderev=r4001");

        ds.Stop();
        EXPECT_EQ(messages.back(), "Stopped listening");
        EXPECT_EQ(ds.Server().Clients().Count(), 0);
        // The server has already dropped the client, but the player learns of it through its
        // socket, which takes pumping.
        ASSERT_TRUE(PumpUntil([&] { return player.Lost; }));
    }
    // The destructor sends this last message, which is why the server lives in an inner block and
    // messages outside it.
    EXPECT_EQ(messages.back(), "Server destroyed");
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Server: Listening on port " + port),
              messages.end());
    // The master server answers 404 to the announcements: reported, the server ran on.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "HTTP Master Server: 404 Not Found (#404)"),
              messages.end());
}

TEST(DedicatedServer, PrivateServerNeverCallsTheMasterServer) {
    TFakeClock clock(1000000);
    TStandInMaster master;
    TVynDedicatedServer ds(1, 5, 1000, 180, master.Address(), "", "");
    ds.Start("Private", "0", false);
    TTestPeer player;
    player.AnswerPings = false;
    ASSERT_TRUE(player.ConnectAndJoin(ds.Server().Port(), 0));
    // Up to 400 seconds of fake time in steps of one second, with 2 ms of real pumping in each so
    // that pings and the disconnect can travel. The loop ends early once the player is removed.
    for (int s = 0; s < 400 && !player.Lost; ++s) {
        clock.Advance(1000);
        ds.UpdateState();
        PumpFor(2);
    }
    // Pings ran: the silent player was removed after the kick timeout.
    EXPECT_TRUE(player.Lost);
    EXPECT_GT(player.Of(mk_Ping).size(), 0u);
    PumpFor(100);
    // A master address is set, so it is the false passed to Start that keeps the server from
    // announcing. A public server would have done so at the first update.
    EXPECT_EQ(master.RequestCount(), 0u);
}

TEST(DedicatedServer, PortInUseReachesTheCaller) {
    TVynDedicatedServer first(1, 20, 1000, 180, "", "", "");
    first.Start("A", "0", false);
    TVynDedicatedServer second(1, 20, 1000, 180, "", "", "");
    // The failure has to leave Start itself as an exception, not arrive later as a message.
    EXPECT_THROW(second.Start("B", std::to_string(first.Server().Port()), false), EGameError);
}
