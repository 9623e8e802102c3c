#pragma once
// The multiplayer side of one player's program: it hosts through a local server or joins one, sets
// up the lobby (map or save, slots, locations, teams, colours, readiness) with chat and a console,
// and tests every message that arrives against the state and its sender before acting on it. The
// started game is loaded and set going on every computer at once, command packs, chat and pings
// flow during the game, players leave, are dropped or lose their connection, hosting rights pass,
// and a player whose connection broke rejoins the running game with its own key and gets the
// commands it missed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vyn_DedicatedServer.h"
#include "Vyn_GameHost.h"
#include "Vyn_GameOptions.h"
#include "Vyn_Maps.h"
#include "Vyn_NetClient.h"
#include "Vyn_NetPlayersList.h"
#include "Vyn_Stream.h"
#include "Vyn_NetworkTypes.h"
#include "Vyn_Saves.h"
#include "Vyn_ServerQuery.h"

class TVynMemoryStream;

enum TNetPlayerKind : uint8_t {
    nkHost,
    nkJoiner
};

enum TLobbySelectKind : uint8_t {
    lskNone,
    lskMap,
    lskSave
};

// The connection the networking object talks through. The null one is never connected, so every
// message is ignored and nothing is sent; the real one is a network client.
class TVynNetConnection {
public:
    virtual ~TVynNetConnection() = default;
    virtual bool IsConnected() const { return false; }
    virtual void Connect(const std::string& Address, const std::string& Port) {}
    // Raises no event, now or later.
    virtual void Disconnect() {}
    virtual void Send(int32_t Sender, int32_t Recipient, const std::vector<uint8_t>& Payload) {}
    // This side's end of the connection; false while there is none.
    virtual bool LocalEndpoint(asio::ip::tcp::endpoint& E) const { return false; }

    // Bound by the networking object.
    std::function<void()> OnConnected;
    std::function<void(int32_t Sender, const uint8_t* Data, uint32_t Length)> OnReceive;
    std::function<void(const std::string&)> OnConnectFailed;
    std::function<void(const std::string&)> OnLost;
};

// The network client as the connection.
class TVynNetClientConnection : public TVynNetConnection {
public:
    TVynNetClientConnection();
    bool IsConnected() const override { return FClient.Connected; }
    void Connect(const std::string& Address, const std::string& Port) override;
    void Disconnect() override { FClient.Disconnect(); }
    void Send(int32_t Sender, int32_t Recipient, const std::vector<uint8_t>& Payload) override;
    bool LocalEndpoint(asio::ip::tcp::endpoint& E) const override { return FClient.LocalEndpoint(E); }

private:
    TVynNetClient FClient;
};


// The timings and the master server of the local server the host runs.
struct TVynNetSettings {
    std::string MasterServer;
    uint16_t KickTimeout = 20;        // seconds
    uint16_t PingInterval = 1000;     // ms
    uint16_t AnnounceInterval = 180;  // seconds
};

// The longest peacetime a lobby sets, in minutes; more from a peer is damage.
constexpr uint16_t MAX_PEACETIME = 300;

// What a lobby row lets this side change: the rules the lobby page enables its lists by.
struct TVynSlotRights {
    bool Location = false;
    bool Team = false;
    bool Color = false;
    bool SlotType = false; // a computer or closed slot the host may reopen or change
    bool operator==(const TVynSlotRights&) const = default;
};

// A reconnection key: random, given to one slot's computer alone at the start. Every side keeps
// only its digest (in the players list), so whoever hosts later can check it without being able to
// make one.
constexpr size_t RECONNECT_KEY_LENGTH = 32;
std::string NewReconnectKey();
std::string ReconnectKeyDigest(const std::string& Key);

class TVynNetworkingTCP : public TVynNetworking {
public:
    // A null connection when none is given.
    explicit TVynNetworkingTCP(const std::string& LangCode,
                               std::unique_ptr<TVynNetConnection> Connection = nullptr,
                               const TVynNetSettings& Settings = {});
    ~TVynNetworkingTCP() override;
    TVynNetworkingTCP(const TVynNetworkingTCP&) = delete;
    TVynNetworkingTCP& operator=(const TVynNetworkingTCP&) = delete;

    TNetPlayerKind PlayerKind = nkJoiner;
    TNetGameState NetGameState = lgs_None;
    std::string ServerAddress;
    std::string ServerPort;
    int32_t RoomToJoin = 0;
    uint32_t GameTick = 0;
    uint32_t ReconnectRequested = 0; // the clock when a reconnection was scheduled; 0 for none
    std::string MyLang;
    std::string MyNickname;
    std::string WelcomeMessage;
    std::string ServerName;
    int32_t MyIndexOnServer = -1;
    int32_t IgnorePings = 0; // -1: reports are ignored; n > 0: the next n are skipped
    uint32_t JoinTimeout = 0;
    TVynPlayersList NetPlayers;
    std::unique_ptr<TVynMapInfo> MapInfo;
    std::unique_ptr<TVynSaveInfo> SaveInfo;
    TLobbySelectKind SelectKind = lskNone;
    TVynGameOptions NetGameOptions;

    // The events of the lobby and the game beyond those the running game knows.
    std::function<void()> OnGameOptions, OnMPGameInfoChanged;
    std::function<void(const std::string&)> OnMapName, OnStartMap, OnStartSave, OnHostFailed;
    // The chat-arrive sound; silent while unbound.
    std::function<void()> OnChatSound;

    TVynNetConnection& Connection() { return *FConnection; }
    TVynDedicatedServer& LocalServer() { return *FLocalServer; }
    TVynServerQuery& ServerQuery() { return *FServerQuery; }
    static uint32_t GetNetworkCRC();
    bool IsReconnecting() const { return NetGameState == lgs_Reconnecting; }
    // The chosen map's or save's game info; null when nothing is chosen.
    const TVynGameInfo* GetGameInfo() const { return ChosenGameInfo(); }
    // The handle of the room's host as this side knows it; -1 before the first answer.
    int32_t HostHandle() const { return FHostHandle; }

    // Starts the local server on the port ("0": one the system picks) and joins it.
    void Host(const std::string& Nickname, const std::string& ServerName, const std::string& Port,
              bool Announce);
    void AnnounceDisconnect() override;
    // The master server's count of games played on a map.
    void SendMapInfo(const std::string& MapName, int32_t PlayerCount) override {
        FServerQuery->SendMapInfo(MapName, PlayerCount);
    }
    void UpdateState(uint32_t Tick) override;
    // Every frame: the sockets, the local server's pings and announcements, the server browser.
    void UpdateStateIdle() override;

    // The lobby set-up. Host only: the choice of map or save, matching slots to a save, the start.
    void SelectNoMap(const std::string& Text);
    void SelectMap(const std::string& Name);
    void SelectSave(const std::string& Name);
    void MatchPlayersToSave(int32_t Slot);
    void SelectStartingLoc(int32_t Location, int32_t Slot);
    void SelectTeam(int32_t Team, int32_t Slot);
    void SelectFlagColor(int32_t ColorID, int32_t Slot);
    // The ready state the own slot will have; false when refused.
    bool ReadyToStart();
    bool CanStart() const;
    void StartGame();
    void KickPlayer(int32_t Slot);
    void ConsoleCommand(const std::string& Line);
    // A line from a chat box: a console command when it is longer than one character and starts
    // with a single "/"; otherwise chat to all under the own name, a leading "//" losing one "/".
    // Blank lines are ignored.
    void SubmitChatLine(const std::string& Line);
    void AnnounceGameInfo(const std::string& GameName, double GameTime) override;
    // What the lobby lets this side change in a used row, and whether an empty row offers the
    // slot-type list (only the first one, to the host).
    TVynSlotRights SlotRights(int32_t Slot) const;
    bool EmptyRowOffersSlotType(int32_t Row) const;
    // The own reconnection key, given by the host at the start; empty before.
    const std::string& ReconnectKey() const { return FReconnectKey; }
    void SetGameState(TNetGameState State);
    void SendMessage(int32_t Recipient, TVynMessageKind Kind, int32_t Param = 0,
                     const std::string& Text = "");
    // Connects to a server and enters its room; the greeting and the room's answer arrive as
    // messages.
    void Join(const std::string& Address, const std::string& Port, const std::string& Nickname, int32_t Room,
              bool Reconnect);
    void HandleMessage(int32_t Sender, const uint8_t* Data, uint32_t Length);

    void SendPlayersList(int32_t Recipient);
    void SendGameOptions();
    // A line with the own name goes out as the bare text behind a mark of its form; every
    // receiver puts the name of the slot it came from in front (see PeerChatLine).
    void PostChatMessage(const std::string& Text, bool ShowOwnName, bool TeamOnly);
    // A chat line as a peer's computer sent it, made fit to show: its mark-up made inert, and a
    // name only from the slot it came from. Only the host's bare lines (the room's notices) stand
    // without one; a line from no slot (-1) is not shown.
    std::optional<std::string> PeerChatLine(int32_t Slot, const std::string& Text, bool FromHost) const;
    // An error notice about this side, sent as the text after the own name: the receivers put in
    // the name of the slot it came from.
    void PostOwnError(int32_t Recipient, const std::string& AfterName);
    // Host: deals the reconnection keys and sends each joiner the start with its own key.
    void SendStart();
    void BeginLoading();
    void TryPlayGame();
    void PlayGame();
    // Player 255 (-1) is everybody else; any other index the slots of that game player.
    void SendCommands(const std::string& Stream, int32_t PlayerIndex);
    // The running game's command queue sends and weighs its packs through these.
    void SendCommands(const TVynMemoryStream& S, int8_t Player) override {
        const std::vector<uint8_t> b = S.Bytes();
        SendCommands(std::string(b.begin(), b.end()), Player);
    }
    uint16_t SumTwoHighestPings() const override { return NetPlayers.SumTwoHighestPings(); }
    void DoReconnection();

    // The running game's view.
    bool IsHost() const override { return PlayerKind == nkHost; }
    bool IsLoading() const override { return NetGameState == lgs_Loading; }
    void SetGameTick(uint32_t Tick) override { GameTick = Tick; }
    void PostLocalMessage(const std::string& Text, bool WithSound) override;
    int32_t CountConnected() const override { return NetPlayers.CountConnected(); }
    int32_t SlotOfPlayer(int32_t PlayerIndex) const override;
    void SetSlotTeam(int32_t Slot, uint8_t Team) override;
    void SetAlliancesFromTeams() override;
    void SendPlayersList() override { SendPlayersList(ADDR_ROOM_OTHERS); }
    int32_t SlotCount() const override { return NetPlayers.Count(); }
    TVynNetSlot GetSlot(int32_t Slot) const override;
    void LinkSlot(int32_t Slot, int32_t PlayerIndex) override;
    void SetSlotStartLocation(int32_t Slot, int32_t Location) override;
    int32_t MyIndex() const override { return FMyIndex; }
    bool SaveChosen() const override { return SelectKind == lskSave; }
    uint16_t NetPeacetime() const override { return NetGameOptions.Peacetime; }
    bool IsConnected() const override { return FConnection->IsConnected(); }
    bool IsInGame() const override { return NetGameState == lgs_Game || NetGameState == lgs_Reconnecting; }
    std::string NetGameStateName() const override { return ::NetGameStateName(NetGameState); }
    std::vector<std::string> ListNotReadyToPlay() const override;
    void DropPlayers(const std::vector<std::string>& Nicknames) override;
    void Disconnect() override;
    void ScheduleReconnect() override;
    void NotifyGameCreated() override;

private:
    std::unique_ptr<TVynNetConnection> FConnection;
    std::unique_ptr<TVynDedicatedServer> FLocalServer;
    std::unique_ptr<TVynServerQuery> FServerQuery;
    int32_t FMyIndex = -1;
    int32_t FHostHandle = -1;
    std::string FReconnectKey;
    std::string FChosenName; // the map or save the host named, for the mismatch texts
    // This side's own join into the room of its local server is under way.
    bool FHosting = false;

    const TVynGameInfo* ChosenGameInfo() const;
    void FreeChoice();
    void EnterLobby();
    void NetLog(const std::string& Text) const;
    void Dispatch(int32_t Sender, const TVynNetMessage& M);
    void ReadPlayersList(const std::string& Text);
    // Raises EStreamError when a slot's start location lies past the chosen map's or save's.
    void CheckAgainstChoice(const TVynPlayersList& List) const;
    void ReadPingInfo(const std::string& Text);
    void HandleConnectedToRoom();
    void HandleClientLost(int32_t Handle);
    void HandleDisconnect(int32_t Sender);
    void HandleReassignHost(int32_t Handle);
    void HandleAskToReconnect(int32_t Sender, const std::string& Nickname);
    void HandleAskToJoin(int32_t Sender, const std::string& Nickname);
    // Gives the slot the location of the save whose player it was (by nickname, or as a computer).
    void MatchSlotToSave(int32_t Slot);
    void HandleStartingLocQuery(int32_t Sender, int32_t Location);
    // Whether a host-only kind may be taken from the sender; learns the host from the answer to
    // this side's own request.
    bool FromHost(int32_t Sender, TVynMessageKind Kind);
    bool ChosenValid() const;
    TVynPlayerInfo* OwnSlot();
};
