#include "DataGen_Missions.h"

#include "DataGen_Common.h"
#include "DataGen_Maps.h"
#include "DataGen_Texts.h"

namespace {
// Appends rather than joins: g++ 12 warns falsely about overlapping copies in " " + text.
void AppendValues(std::string& Text, std::initializer_list<int32_t> Values) {
    for (int32_t v : Values) {
        Text += ' ';
        Text += std::to_string(v);
    }
}
} // namespace

TDataGenMission& TDataGenMission::Cmd(const std::string& Keyword, std::initializer_list<int32_t> Values) {
    FText += '!';
    FText += Keyword;
    AppendValues(FText, Values);
    FText += "\r\n";
    return *this;
}

TDataGenMission& TDataGenMission::CmdKey(const std::string& Keyword, const std::string& Key,
                                         std::initializer_list<int32_t> Values) {
    FText += '!';
    FText += Keyword;
    FText += ' ';
    FText += Key;
    AppendValues(FText, Values);
    FText += "\r\n";
    return *this;
}

TDataGenMission& TDataGenMission::SetMap(const std::string& MapName) {
    FText += "!SET_MAP \"data\\mission\\smaps\\" + MapName + ".map\"\r\n";
    return *this;
}

TDataGenMission& TDataGenMission::Line(const std::string& Text) {
    FText += Text + "\r\n";
    return *this;
}

TDataGenMission& TDataGenMission::Raw(const std::string& Text) {
    FText += Text;
    return *this;
}

std::vector<uint8_t> TDataGenMission::Bytes(bool Scrambled, uint8_t Key) const {
    std::vector<uint8_t> b(FText.begin(), FText.end());
    if (Scrambled)
        for (uint8_t& c : b) c ^= Key;
    return b;
}

void DataGenWriteMission(const std::string& FileName, const TDataGenMission& Mission, bool Scrambled,
                         uint8_t Key) {
    SaveDataBytes(FileName, Mission.Bytes(Scrambled, Key));
}

namespace {
// Script indexes of the command language (0-based; the game adds 1 to coordinates).
enum : int32_t {
    // SET_UNIT
    su_Serf = 0,
    su_Woodcutter = 1,
    su_Farmer = 4,
    su_Worker = 9,
    su_StoneCutter = 10,
    su_Wolf = 24,
    su_Fish = 25,
    su_Duck = 31,
    // SET_HOUSE
    sh_Farm = 8,
    sh_Woodcutters = 9,
    sh_School = 13,
    sh_Quarry = 14,
    // SET_GROUP
    sg_Militia = 14,
    sg_Axeman = 15,
    sg_Swordman = 16,
    sg_Bowman = 17,
    sg_Lanceman = 19,
    // wares
    sw_Trunk = 0,
    sw_Stone = 1,
    sw_Timber = 2,
    sw_Gold = 7,
    sw_Wine = 8,
    sw_Bread = 10,
    sw_Sausages = 13,
    sw_WoodenShield = 16,
    sw_LeatherArmor = 18,
    sw_Axe = 20,
    sw_Fish = 27,
    // goal conditions and states
    gc_Time = 2,
    gc_StoreSchoolBarracks = 3,
    gc_Troops = 4,
    gs_True = 0,
    gs_False = 1,
};

// A row of commands at (X0..X1, Y).
void Row(TDataGenMission& M, const std::string& Keyword, int32_t X0, int32_t X1, int32_t Y) {
    for (int32_t x = X0; x <= X1; x++) M.Cmd(Keyword, {x, Y});
}

void StarterWares(TDataGenMission& M, int32_t Scale) {
    M.Cmd("ADD_WARE", {sw_Trunk, 10 * Scale});
    M.Cmd("ADD_WARE", {sw_Stone, 20 * Scale});
    M.Cmd("ADD_WARE", {sw_Timber, 15 * Scale});
    M.Cmd("ADD_WARE", {sw_Bread, 10 * Scale});
    M.Cmd("ADD_WARE", {sw_Sausages, 5 * Scale});
    M.Cmd("ADD_WARE", {sw_Wine, 5 * Scale});
    M.Cmd("ADD_WARE", {sw_Fish, 5 * Scale});
    M.Cmd("ADD_WARE", {sw_Gold, 10 * Scale}); // the school's fees for the first citizens
}

// Serfs, then workers, in rows of 8 from (X, Y) eastwards.
void StarterPeople(TDataGenMission& M, int32_t X, int32_t Y, int32_t Serfs, int32_t Workers) {
    for (int32_t i = 0; i < Serfs + Workers; i++)
        M.Cmd("SET_UNIT", {i < Serfs ? su_Serf : su_Worker, X + i % 8, Y + i / 8});
}

void ComputerSettings(TDataGenMission& M, int32_t X, int32_t Y) {
    M.Cmd("SET_AI_PLAYER");
    M.Cmd("SET_AI_START_POSITION", {X, Y});
    M.CmdKey("SET_AI_CHARACTER", "RECRUTS", {6});
    M.CmdKey("SET_AI_CHARACTER", "WORKER_FACTOR", {10});
    M.CmdKey("SET_AI_CHARACTER", "CONSTRUCTORS", {6});
    M.CmdKey("SET_AI_CHARACTER", "TOWN_DEFENSE", {40});
    M.CmdKey("SET_AI_CHARACTER", "EQUIP_RATE", {1000});
    M.CmdKey("SET_AI_CHARACTER", "ATTACK_FACTOR", {8});
    M.CmdKey("SET_AI_CHARACTER", "RECRUT_COUNT", {2});
    M.CmdKey("SET_AI_CHARACTER", "TROUP_PARAM", {0, 6, 3});
    M.Cmd("SET_AI_DEFENSE", {X - 4, Y - 6, 0, 0, 6, 0});
    M.CmdKey("SET_AI_ATTACK", "TYPE", {0});
    M.CmdKey("SET_AI_ATTACK", "TOTAL_AMOUNT", {9});
    M.CmdKey("SET_AI_ATTACK", "TROUP_AMOUNT", {0, 9});
    M.CmdKey("SET_AI_ATTACK", "COUNTER", {18000});
    M.CmdKey("SET_AI_ATTACK", "TARGET", {0});
    M.Cmd("COPY_AI_ATTACK", {0});
}

// The map list's description file.
std::string Description(const std::string& Small, const std::string& Big) {
    return "Author\r\nQor Vantor demo\r\nSmallDesc\r\n" + Small + "\r\nBigDesc\r\n" + Big + "\r\n";
}
} // namespace

TDataGenDemoMission DataGenDemoMissionBuilding() {
    TDataGenDemoMission d;
    d.Folder = "Maps";
    d.Name = "Highlands";
    d.Texts = {{1, "Defeat both of your neighbours."},
               {2, "Keep your store, school and barracks."},
               {3, "Welcome to the Highlands. Build a town around your store."},
               {4, "Your tannery is working: soldiers will want its leather."}};
    d.Events = {"// Qor Vantor demo events", "TIME -1 600 SHOW_MESSAGE 0 3",
                "HOUSE_BUILT 0 24 DELAYED_MESSAGE 0 100 4"};
    d.Description = Description("Build a town between the hills and the lake.",
                                "Two allied neighbours share the highlands with you.");

    TDataGenMission& m = d.Script;
    m.Line("// Qor Vantor demo mission: Highlands");
    m.SetMap(d.Name).Cmd("SET_MAX_PLAYER", {3}).Line();

    // The human player on the flat soil by the corn fields.
    m.Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0}).Cmd("ENABLE_PLAYER", {0});
    m.Cmd("SET_MAP_COLOR", {16}).Cmd("CENTER_SCREEN", {80, 88}).Cmd("CLEAR_UP", {80, 88, 20}).Line();
    m.Cmd("ADD_GOAL", {gc_StoreSchoolBarracks, gs_False, 1, 1});
    m.Cmd("ADD_GOAL", {gc_StoreSchoolBarracks, gs_False, 1, 2});
    m.Cmd("ADD_LOST_GOAL", {gc_StoreSchoolBarracks, gs_True, 2, 0}).Line();
    m.Cmd("RELEASE_ALL_HOUSES").Cmd("BLOCK_HOUSE", {29}).Cmd("BLOCK_TRADE", {sw_Axe}).Line();
    m.Cmd("SET_STOCK", {80, 88});
    StarterWares(m, 4);
    m.Cmd("ADD_WARE", {sw_WoodenShield, 10})
        .Cmd("ADD_WARE", {sw_LeatherArmor, 10})
        .Cmd("ADD_WARE", {sw_Axe, 10});
    m.Cmd("SET_HOUSE", {sh_Farm, 82, 83});
    m.Cmd("SET_HOUSE", {sh_Woodcutters, 87, 95});
    m.Cmd("SET_HOUSE", {sh_School, 76, 95}).Cmd("SET_HOUSE_DAMAGE", {20}).Line();
    // A road on both sides of the store's own road tiles (78..80, 89 in script terms), and one up
    // to the farm.
    Row(m, "SET_STREET", 74, 77, 89);
    Row(m, "SET_STREET", 81, 88, 89);
    for (int32_t y = 84; y <= 88; y++) m.Cmd("SET_STREET", {82, y});
    for (int32_t y = 81; y <= 84; y++) Row(m, "SET_FIELD", 71, 76, y);
    m.Line();
    StarterPeople(m, 79, 91, 8, 4); // below the store's road
    m.Cmd("SET_UNIT", {su_Woodcutter, 88, 98}).Cmd("SET_UNIT", {su_Farmer, 83, 86});
    m.Cmd("SET_UNIT_BY_STOCK", {su_StoneCutter});
    m.Cmd("SET_GROUP", {sg_Militia, 86, 100, 0, 3, 6}).Cmd("SET_GROUP_FOOD").Line().Line();

    // Two allied computer players to the east and the north-east; the large map lays stone, trees
    // and ore round these two stores.
    const int32_t cpu[2][2] = {{110, 104}, {110, 62}};
    for (int p = 1; p <= 2; p++) {
        const int32_t x = cpu[p - 1][0], y = cpu[p - 1][1];
        m.Cmd("SET_CURR_PLAYER", {p}).Cmd("ENABLE_PLAYER", {p});
        m.Cmd("SET_MAP_COLOR", {16 + 32 * p}).Cmd("CENTER_SCREEN", {x, y}).Line();
        ComputerSettings(m, x, y);
        m.Cmd("SET_ALLIANCE", {3 - p, 1}).Line();
        m.Cmd("ADD_LOST_GOAL", {gc_StoreSchoolBarracks, gs_True, 0, p});
        m.Cmd("SET_STOCK", {x, y});
        StarterWares(m, 3);
        // More gold, and stone and timber for the roads the town lays before its own quarries
        // and sawmills keep up.
        m.Cmd("ADD_WARE", {sw_Gold, 30}).Cmd("ADD_WARE", {sw_Stone, 60}).Cmd("ADD_WARE", {sw_Timber, 20});
        m.Cmd("ADD_WEAPON", {sw_Axe, 6});
        Row(m, "SET_STREET", x - 5, x - 3, y + 1); // on from the store's own road tiles
        StarterPeople(m, x - 4, y + 3, 6, 4);
        m.Cmd("SET_GROUP", {sg_Axeman, x - 4, y - 6, 4, 3, 6}).Line().Line();
    }

    m.Line("//Animals");
    m.Cmd("SET_UNIT", {su_Wolf, 60, 20}).Cmd("SET_UNIT", {su_Wolf, 62, 22});
    for (int32_t i = 0; i < 4; i++) m.Cmd("SET_UNIT", {su_Fish, 92 + 2 * i, 31});
    m.Cmd("SET_UNIT", {su_Duck, 97, 35});
    return d;
}

TDataGenDemoMission DataGenDemoMissionMultiplayer() {
    TDataGenDemoMission d;
    d.Folder = "MapsMP";
    d.Name = "Highlands";
    d.Texts = {{1, "Four towns, one highland."}};
    d.Description = Description("Four corners of the highlands.",
                                "Each player starts with a store and its people in one corner.");
    TDataGenMission& m = d.Script;
    m.Line("// Qor Vantor demo multiplayer map: Highlands");
    m.SetMap(d.Name).Cmd("SET_MAX_PLAYER", {4}).Line();
    const int32_t corner[4][2] = {{14, 14}, {112, 14}, {14, 112}, {112, 112}};
    for (int p = 0; p < 4; p++) {
        const int32_t x = corner[p][0], y = corner[p][1];
        m.Cmd("SET_CURR_PLAYER", {p}).Cmd("ENABLE_PLAYER", {p});
        m.Cmd("SET_MAP_COLOR", {16 + 32 * p}).Cmd("CENTER_SCREEN", {x, y}).Line();
        m.Cmd("SET_STOCK", {x, y});
        StarterWares(m, 3);
        StarterPeople(m, x - 4, y + 3, 6, 3);
        m.Line();
    }
    return d;
}

TDataGenDemoMission DataGenDemoMissionTactic() {
    TDataGenDemoMission d;
    d.Folder = "Maps";
    d.Name = "Meadow";
    d.Texts = {{1, "Rout the enemy troops."}, {2, "Keep some of your troops alive."}};
    d.Description = Description("A skirmish on the meadow.",
                                "Your militia and archers face axemen and lancers by the grove.");
    TDataGenMission& m = d.Script;
    m.Line("// Qor Vantor demo tactic mission: Meadow");
    m.SetMap(d.Name).Cmd("SET_TACTIC").Cmd("SET_MAX_PLAYER", {2}).Line();

    m.Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0}).Cmd("ENABLE_PLAYER", {0});
    m.Cmd("SET_MAP_COLOR", {16}).Cmd("CENTER_SCREEN", {10, 24}).Cmd("CLEAR_UP", {255}).Line();
    m.Cmd("ADD_GOAL", {gc_Troops, gs_False, 1, 1});
    m.Cmd("ADD_LOST_GOAL", {gc_Troops, gs_True, 2, 0}).Line();
    m.Cmd("SET_GROUP", {sg_Militia, 6, 24, 0, 3, 6}).Cmd("SET_GROUP_FOOD");
    m.Cmd("SET_GROUP", {sg_Bowman, 10, 27, 0, 4, 8}).Cmd("SET_GROUP_FOOD");
    m.Cmd("SET_GROUP", {sg_Swordman, 14, 24, 0, 3, 6}).Line().Line();

    m.Cmd("SET_CURR_PLAYER", {1}).Cmd("ENABLE_PLAYER", {1}).Cmd("SET_AI_PLAYER");
    m.Cmd("SET_MAP_COLOR", {48}).Cmd("CENTER_SCREEN", {22, 10}).Line();
    m.Cmd("ADD_GOAL", {gc_Troops, gs_False, 0, 0});
    m.Cmd("ADD_LOST_GOAL", {gc_Troops, gs_True, 0, 1});
    m.Cmd("ADD_GOAL", {gc_Time, gs_True, 0, 36000}).Line();
    m.Cmd("SET_GROUP", {sg_Axeman, 18, 11, 4, 3, 6}).Cmd("ATTACK_POSITION", {6, 24});
    m.Cmd("SET_GROUP", {sg_Lanceman, 24, 12, 4, 3, 6}).Cmd("SEND_GROUP", {20, 16, 4});
    return d;
}

std::vector<std::string> DataGenWriteDemoMissions(const std::string& Folder) {
    std::string root = Folder;
    if (!root.empty() && root.back() != '/') root += '/';
    std::vector<std::string> written;
    for (const TDataGenDemoMission& d :
         {DataGenDemoMissionBuilding(), DataGenDemoMissionMultiplayer(), DataGenDemoMissionTactic()}) {
        const std::string base = d.Folder + "/" + d.Name + "/" + d.Name;
        if (d.Folder == "MapsMP") {
            DataGenWriteMap(root + base + ".map", DataGenDemoMapLarge());
            written.push_back(base + ".map");
        }
        DataGenWriteMission(root + base + ".dat", d.Script);
        written.push_back(base + ".dat");
        WriteLibxFile(root + base + ".eng.libx", d.Texts, -1, "// Qor Vantor demo mission texts");
        written.push_back(base + ".eng.libx");
        if (!d.Events.empty()) {
            std::string evt;
            for (const std::string& line : d.Events) evt += line + "\r\n";
            SaveDataBytes(root + base + ".evt", std::vector<uint8_t>(evt.begin(), evt.end()));
            written.push_back(base + ".evt");
        }
        SaveDataBytes(root + base + ".txt", std::vector<uint8_t>(d.Description.begin(), d.Description.end()));
        written.push_back(base + ".txt");
    }
    return written;
}
