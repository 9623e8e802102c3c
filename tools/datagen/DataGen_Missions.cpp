/*
 * Builds the demo and tutorial missions as script text and writes each one with its texts,
 * description and, where present, its map and event rules. Each mission function fills a
 * TDataGenDemoMission; its script grows by chained calls that append to one string, so the order
 * of calls is the order of lines in the file. Many commands name neither player nor house nor
 * group, so they depend on the SET_CURR_PLAYER, SET_STOCK, SET_HOUSE or SET_GROUP line before them
 * and must not be moved away from it. Goals and event rules refer to the texts by number.
 * DataGenWriteDemoMissions calls the mission functions and derives the file names from Folder and
 * Name.
 */
#include "DataGen_Missions.h"

#include "DataGen_Common.h"
#include "DataGen_Maps.h"
#include "DataGen_Texts.h"
#include "Vyn_Kinds.h"

namespace {
// Appends rather than joins: g++ 12 warns falsely about overlapping copies in " " + text.
void AppendValues(std::string& Text, std::initializer_list<int32_t> Values) {
    // The space goes before a value and not after it, so an empty list leaves the keyword bare, as
    // in "!SET_TACTIC", and no line ends in a blank.
    for (int32_t v : Values) {
        Text += ' ';
        Text += std::to_string(v);
    }
}
} // namespace

// Cmd("SET_STOCK", {80, 88}) appends "!SET_STOCK 80 88" and the line break. Keyword and values are
// not checked, which lets tests write malformed commands too. The returned reference allows the
// chains used below.
TDataGenMission& TDataGenMission::Cmd(const std::string& Keyword, std::initializer_list<int32_t> Values) {
    FText += '!';
    FText += Keyword;
    AppendValues(FText, Values);
    FText += "\r\n";
    return *this;
}

// CmdKey("SET_AI_ATTACK", "TROUP_AMOUNT", {0, 9}) appends "!SET_AI_ATTACK TROUP_AMOUNT 0 9". The
// key is written without quotes, so a key with a space in it would come out as two words.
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

// Only the name varies; the folder in the path is fixed and does not follow the mission's own
// Folder. The quotes hold a name with a space, such as Town Tutorial, together.
TDataGenMission& TDataGenMission::SetMap(const std::string& MapName) {
    FText += "!SET_MAP \"data\\mission\\smaps\\" + MapName + ".map\"\r\n";
    return *this;
}

// Cmd has already ended its own line, so a Line() after it in a chain adds an empty line that
// separates two blocks of the script.
TDataGenMission& TDataGenMission::Line(const std::string& Text) {
    FText += Text + "\r\n";
    return *this;
}

// Whatever is appended next continues on the same line unless Text brings its own line break.
TDataGenMission& TDataGenMission::Raw(const std::string& Text) {
    FText += Text;
    return *this;
}

// Works on a copy, so FText stays plain and can be asked for again in either form. The key is
// applied by exclusive or, which is its own inverse: '!' is 0x21, becomes 0x96 with the key 0xB7,
// and the same key turns it back.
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
    // The groups of this enum overlap: 10 is su_StoneCutter for SET_UNIT but sw_Bread for
    // ADD_WARE. All are plain int32_t values, so the compiler accepts a wrong one; the prefix has
    // to fit the command.
    su_Woodcutter = 1,
    su_Farmer = 4,
    su_Worker = 9,
    su_StoneCutter = 10,
    su_Wolf = 24,
    su_Fish = 25,
    su_Duck = 31,
    // Values are given explicitly, so the order of the names here has no meaning.
    su_Carpenter = 5,
    su_Baker = 6,
    // SET_HOUSE
    sh_Sawmill = 0,
    // These numbers are for script commands. The event rules take THouseKind values instead (see
    // Built), so the two must not be exchanged.
    sh_Farm = 8,
    sh_Woodcutters = 9,
    sh_School = 13,
    sh_Quarry = 14,
    sh_Inn = 27,
    // SET_GROUP
    sg_Militia = 14,
    sg_Axeman = 15,
    sg_Swordman = 16,
    sg_Bowman = 17,
    sg_Lanceman = 19,
    sg_Rebel = 24,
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
    // True is 0 and false is 1, the reverse of a C++ bool, so a goal needs these names and never a
    // bool.
    gs_False = 1,
};

// A row of commands at (X0..X1, Y).
void Row(TDataGenMission& M, const std::string& Keyword, int32_t X0, int32_t X1, int32_t Y) {
    // Both ends are included: 74 to 77 gives four commands. With X0 beyond X1 nothing is written.
    for (int32_t x = X0; x <= X1; x++) M.Cmd(Keyword, {x, Y});
}

// Writes one ADD_WARE for each kind, its base amount times Scale: a Scale of 4 gives 40 trunks, 80
// stone and 60 timber. ADD_WARE names no house, so callers place this after SET_STOCK.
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
    // i % 8 is the column and i / 8 the row. From (79, 91) with 8 serfs and 4 workers, the last
    // serf stands at (86, 91) and the first worker at (79, 92). With 6 serfs the first two workers
    // fill up the first row.
    for (int32_t i = 0; i < Serfs + Workers; i++)
        M.Cmd("SET_UNIT", {i < Serfs ? su_Serf : su_Worker, X + i % 8, Y + i / 8});
}

// Settings for the player named by the last SET_CURR_PLAYER; X and Y are the position of that
// player's store.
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
    // The defence position lies 4 tiles west and 6 rows above the store, (106, 98) for a store at
    // (110, 104). DataGenDemoMissionBuilding puts the axemen on the same tile, so change both
    // offsets together.
    M.Cmd("SET_AI_DEFENSE", {X - 4, Y - 6, 0, 0, 6, 0});
    // One attack is spelled out over five SET_AI_ATTACK lines and closed by COPY_AI_ATTACK; a
    // further setting for it belongs between them.
    M.CmdKey("SET_AI_ATTACK", "TYPE", {0});
    M.CmdKey("SET_AI_ATTACK", "TOTAL_AMOUNT", {9});
    M.CmdKey("SET_AI_ATTACK", "TROUP_AMOUNT", {0, 9});
    M.CmdKey("SET_AI_ATTACK", "COUNTER", {18000});
    M.CmdKey("SET_AI_ATTACK", "TARGET", {0});
    M.Cmd("COPY_AI_ATTACK", {0});
}

// The map list's description file.
std::string Description(const std::string& Small, const std::string& Big) {
    // Headings and texts alternate line by line, so neither Small nor Big may contain a line
    // break.
    return "Author\r\nQor Vantor demo\r\nSmallDesc\r\n" + Small + "\r\nBigDesc\r\n" + Big + "\r\n";
}
} // namespace

// OwnMap stays empty, so no map is written with this mission. The positions below are made for the
// large demo map and have to be moved along with its terrain.
TDataGenDemoMission DataGenDemoMissionBuilding() {
    TDataGenDemoMission d;
    d.Folder = "Maps";
    d.Name = "Highlands";
    // Texts 1 and 2 belong to the goals below and 3 to 5 to the events; renumbering one means
    // changing its user as well.
    d.Texts = {{1, "Defeat both of your neighbours."},
               {2, "Keep your store, school and barracks."},
               {3, "Welcome to the Highlands. Build a town around your store.|"
                   "Your people need food: when they grow hungry they eat at the inn beside the store, "
                   "where serfs carry bread, sausages, wine and fish. Keep the road to the inn open."},
               {4, "Your tannery is working: soldiers will want its leather."},
               {5, "The food in your store will not last for ever. Sow corn at the farm, grind it in a "
                   "mill and bake bread in a bakery, or catch fish by the lake, so the inn stays stocked."}};
    // The last number of each rule is the text to show: 3 at tick 600, 4 after the house event
    // with a delay of 100, 5 at tick 6000.
    d.Events = {"// Qor Vantor demo events", "TIME -1 600 SHOW_MESSAGE 0 3",
                "HOUSE_BUILT 0 24 DELAYED_MESSAGE 0 100 4", "TIME -1 6000 SHOW_MESSAGE 0 5"};
    d.Description = Description("Build a town between the hills and the lake.",
                                "Two allied neighbours share the highlands with you.");

    // A reference into d, so whatever is appended through m is part of the mission returned at the
    // end.
    TDataGenMission& m = d.Script;
    m.Line("// Qor Vantor demo mission: Highlands");
    m.SetMap(d.Name).Cmd("SET_MAX_PLAYER", {3}).Line();

    // The human player on the flat soil by the corn fields.
    m.Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0}).Cmd("ENABLE_PLAYER", {0});
    m.Cmd("SET_MAP_COLOR", {16}).Cmd("CENTER_SCREEN", {80, 88}).Cmd("CLEAR_UP", {80, 88, 20}).Line();
    // In the troop and building goals the third value is a number from d.Texts and the fourth the
    // player looked at: text 1 for players 1 and 2 here, text 2 for the human's own loss. The
    // computer players' goals carry 0, which has no text.
    m.Cmd("ADD_GOAL", {gc_StoreSchoolBarracks, gs_False, 1, 1});
    m.Cmd("ADD_GOAL", {gc_StoreSchoolBarracks, gs_False, 1, 2});
    m.Cmd("ADD_LOST_GOAL", {gc_StoreSchoolBarracks, gs_True, 2, 0}).Line();
    // The general release stands before the single block, so that the block has the last word.
    m.Cmd("RELEASE_ALL_HOUSES").Cmd("BLOCK_HOUSE", {29}).Cmd("BLOCK_TRADE", {sw_Axe}).Line();
    m.Cmd("SET_STOCK", {80, 88});
    StarterWares(m, 4);
    m.Cmd("ADD_WARE", {sw_WoodenShield, 10})
        .Cmd("ADD_WARE", {sw_LeatherArmor, 10})
        .Cmd("ADD_WARE", {sw_Axe, 10});
    m.Cmd("SET_HOUSE", {sh_Farm, 82, 83});
    m.Cmd("SET_HOUSE", {sh_Woodcutters, 87, 95});
    // SET_HOUSE_DAMAGE names no house, so it has to follow the school's SET_HOUSE directly.
    m.Cmd("SET_HOUSE", {sh_School, 76, 95}).Cmd("SET_HOUSE_DAMAGE", {20});
    // The town's people eat here; the store's food follows along the road.
    m.Cmd("SET_HOUSE", {sh_Inn, 86, 88});
    // ADD_WARE_TO names the inn itself and so does not depend on the last house set, but the inn
    // must already stand. It gets 5 of each of the four foods.
    for (int32_t w : {sw_Bread, sw_Sausages, sw_Wine, sw_Fish}) m.Cmd("ADD_WARE_TO", {sh_Inn, 1, w, 5});
    m.Line();
    // A road on both sides of the store's own road tiles (78..80, 89 in script terms), one up to
    // the farm and one round to the woodcutter's and the school.
    Row(m, "SET_STREET", 74, 77, 89);
    Row(m, "SET_STREET", 81, 89, 89);
    // Starts one row below the farm at (82, 83) and stops at row 88, since row 89 is already
    // paved.
    for (int32_t y = 84; y <= 88; y++) m.Cmd("SET_STREET", {82, y});
    // The woodcutter's and the school's doors joined to it: their people walk on roads when
    // they go to eat.
    Row(m, "SET_STREET", 87, 89, 96);
    // Joins (89, 96) to (89, 89) without paving either corner twice; the column at x 72 does the
    // same on the school's side, and the short row after it closes the gap up to x 74.
    for (int32_t y = 90; y <= 95; y++) m.Cmd("SET_STREET", {89, y});
    Row(m, "SET_STREET", 72, 76, 96);
    for (int32_t y = 90; y <= 95; y++) m.Cmd("SET_STREET", {72, y});
    Row(m, "SET_STREET", 72, 73, 89);
    // Six columns by four rows: 24 field tiles beside the farm's side of town.
    for (int32_t y = 81; y <= 84; y++) Row(m, "SET_FIELD", 71, 76, y);
    m.Line();
    StarterPeople(m, 79, 91, 8, 4); // below the store's road
    m.Cmd("SET_UNIT", {su_Woodcutter, 88, 98}).Cmd("SET_UNIT", {su_Farmer, 83, 86});
    // No position is given, so this relies on the SET_STOCK above.
    m.Cmd("SET_UNIT_BY_STOCK", {su_StoneCutter});
    // SET_GROUP_FOOD names no group and applies to the SET_GROUP just before it.
    m.Cmd("SET_GROUP", {sg_Militia, 86, 100, 0, 3, 6}).Cmd("SET_GROUP_FOOD").Line().Line();

    // Two allied computer players to the east and the north-east; the large map lays stone, trees
    // and ore round these two stores.
    const int32_t cpu[2][2] = {{110, 104}, {110, 62}};
    // p is the player number, from 1 because 0 is the human; the table of stores counts from 0,
    // hence p - 1.
    for (int p = 1; p <= 2; p++) {
        const int32_t x = cpu[p - 1][0], y = cpu[p - 1][1];
        m.Cmd("SET_CURR_PLAYER", {p}).Cmd("ENABLE_PLAYER", {p});
        // Colours go up in steps of 32 from the human's 16: 48 for player 1 and 80 for player 2.
        m.Cmd("SET_MAP_COLOR", {16 + 32 * p}).Cmd("CENTER_SCREEN", {x, y}).Line();
        ComputerSettings(m, x, y);
        // 3 - p is the other computer player: 2 for 1 and 1 for 2. It holds for exactly two of
        // them, so a third would need an alliance list.
        m.Cmd("SET_ALLIANCE", {3 - p, 1}).Line();
        m.Cmd("ADD_LOST_GOAL", {gc_StoreSchoolBarracks, gs_True, 0, p});
        m.Cmd("SET_STOCK", {x, y});
        StarterWares(m, 3);
        // More gold, and stone and timber for the roads the town lays before its own quarries
        // and sawmills keep up.
        m.Cmd("ADD_WARE", {sw_Gold, 30}).Cmd("ADD_WARE", {sw_Stone, 60}).Cmd("ADD_WARE", {sw_Timber, 20});
        m.Cmd("ADD_WEAPON", {sw_Axe, 6});
        // The store's own tiles run from x - 2 to x, so this row ends right beside them: 105 to
        // 107 for a store at x 110.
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

// Has the same Name as the building mission; the folder MapsMP keeps their files apart. OwnMap is
// filled, so the map is written here too. No player is marked human or computer and no goals are
// set.
TDataGenDemoMission DataGenDemoMissionMultiplayer() {
    TDataGenDemoMission d;
    d.Folder = "MapsMP";
    d.Name = "Highlands";
    d.OwnMap = DataGenDemoMapLarge();
    d.Texts = {{1, "Four towns, one highland."}};
    d.Description = Description("Four corners of the highlands.",
                                "Each player starts with a store and its people in one corner.");
    TDataGenMission& m = d.Script;
    m.Line("// Qor Vantor demo multiplayer map: Highlands");
    m.SetMap(d.Name).Cmd("SET_MAX_PLAYER", {4}).Line();
    // Stores by player number, all well inside the 128 x 128 map, since people are placed from x -
    // 4 to x + 3 and down to y + 4.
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

// Uses the Meadow map without carrying it. There are no houses, so both sides win and lose by
// their troops alone, apart from the time goal.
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
    // Each side's goal mirrors the other's loss: the human needs player 1 to have no troops left,
    // player 1 the same of player 0.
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
    // ATTACK_POSITION and SEND_GROUP order the group set just before them. The axemen go for (6,
    // 24), where the human's militia starts, so move the two together.
    m.Cmd("SET_GROUP", {sg_Axeman, 18, 11, 4, 3, 6}).Cmd("ATTACK_POSITION", {6, 24});
    m.Cmd("SET_GROUP", {sg_Lanceman, 24, 12, 4, 3, 6}).Cmd("SEND_GROUP", {20, 16, 4});
    return d;
}

namespace {
// An event rule line: what happens, then what it does.
std::string Rule(const std::string& Trigger, const std::string& Action) {
    // Rule(At(1800), Show(7)) gives "TIME -1 1800 SHOW_MESSAGE 0 7". The line break is added later
    // by DataGenWriteDemoMissions.
    return Trigger + " " + Action;
}
// Writes the THouseKind value as a number, so renumbering that enum changes the event files.
std::string Built(int32_t Player, THouseKind Kind) {
    return "HOUSE_BUILT " + std::to_string(Player) + " " + std::to_string(int(Kind));
}
std::string At(int32_t Tick) {
    return "TIME -1 " + std::to_string(Tick);
}
std::string Show(int32_t Text) {
    return "SHOW_MESSAGE 0 " + std::to_string(Text);
}
} // namespace

// Each lesson step hangs on a house being built, not on the step before it: a player who builds
// the sawmill first sees text 5 before text 4. The inn alone wins the mission.
TDataGenDemoMission DataGenDemoMissionTownTutorial() {
    TDataGenDemoMission d;
    d.Folder = "Tutorials";
    d.Name = "Town Tutorial";
    d.OwnMap = DataGenDemoMapTownTutorial();
    d.Texts = {
        {1, "First steps: a town.|This is your store. It holds your wares, and your serfs carry them wherever "
            "they are needed. A town lives on timber, stone and food."},
        {2, "Build a woodcutter's, a sawmill and an inn, each linked to the store by road."},
        {3, "Keep your store."},
        {4, "The woodcutter's is built. Its woodcutter fells grown trees and brings the trunks home, "
            "and plants saplings where trees were.|Workers build with timber, not trunks: build a "
            "sawmill near the store and link it by road, and the carpenter will saw the trunks."},
        {5, "The sawmill is built: trunks go in, timber comes out.|Now food: hungry people walk to an inn "
            "to eat, and serfs stock it from the store. Build an inn next to the store and link it by "
            "road."},
        {6, "Well done: your town has timber and a place to eat.|To keep the inn stocked, sow corn at a "
            "farm, grind it in a mill and bake bread in a bakery. Your first town is under way."},
        {7, "Houses are built by your workers from timber and stone that serfs carry from the store. "
            "A house with no road to it gets nothing: check that every door has a road."},
        {8, "Your people will soon be hungry. Without an inn they starve: build one near the store now."},
        {9, "First build a woodcutter's: open the Build tab (F1), pick the woodcutter's and place it near "
            "the trees south-east of the store. Then lay a road from its door to the store's road; the "
            "road tool is chosen for you after each house."}};
    // Text 1 comes at tick 1 and text 9 at tick 2, one tick apart so that the greeting precedes
    // the first task. Two rules share the inn's event, the closing message first and the victory
    // after it.
    d.Events = {"// Qor Vantor first steps: a town",
                Rule(At(1), Show(1)),
                Rule(At(2), Show(9)),
                Rule(At(1800), Show(7)),
                Rule(At(9000), Show(8)),
                Rule(Built(0, hk_Woodcutters), Show(4)),
                Rule(Built(0, hk_Sawmill), Show(5)),
                Rule(Built(0, hk_Inn), Show(6)),
                Rule(Built(0, hk_Inn), "VICTORY 0")};
    d.Description = Description("Build your first town.",
                                "A woodcutter's, a sawmill, roads and an inn: what every town needs first.");

    TDataGenMission& m = d.Script;
    m.Line("// Qor Vantor first steps: a town");
    m.SetMap(d.Name).Cmd("SET_MAX_PLAYER", {1}).Line();
    m.Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0}).Cmd("ENABLE_PLAYER", {0});
    m.Cmd("SET_MAP_COLOR", {16}).Cmd("CENTER_SCREEN", {23, 23}).Cmd("CLEAR_UP", {23, 23, 24}).Line();
    // Won by the inn's event; a time goal that never holds keeps the game going until then.
    m.Cmd("ADD_GOAL", {gc_Time, gs_False, 2, 0});
    m.Cmd("ADD_LOST_GOAL", {gc_StoreSchoolBarracks, gs_True, 3, 0}).Line();
    m.Cmd("RELEASE_ALL_HOUSES").Line();
    m.Cmd("SET_STOCK", {23, 23});
    m.Cmd("ADD_WARE", {sw_Trunk, 20}).Cmd("ADD_WARE", {sw_Stone, 40}).Cmd("ADD_WARE", {sw_Timber, 40});
    m.Cmd("ADD_WARE", {sw_Bread, 30}).Cmd("ADD_WARE", {sw_Sausages, 15}).Cmd("ADD_WARE", {sw_Wine, 15});
    m.Cmd("ADD_WARE", {sw_Fish, 10}).Cmd("ADD_WARE", {sw_Gold, 20}).Line();
    StarterPeople(m, 20, 26, 6, 3); // below the store's road
    // The baker is listed twice on purpose, for two bakers. The units get no position, so
    // SET_STOCK has to come earlier.
    for (int32_t k : {su_Woodcutter, su_Carpenter, su_StoneCutter, su_Farmer, su_Baker, su_Baker})
        m.Cmd("SET_UNIT_BY_STOCK", {k});
    return d;
}

// Texts 2 and 3 belong to the goals; the others are shown by the events, spaced by time up to tick
// 1800, and the last one when player 1 is defeated.
TDataGenDemoMission DataGenDemoMissionBattleTutorial() {
    TDataGenDemoMission d;
    d.Folder = "Tutorials";
    d.Name = "Battle Tutorial";
    d.OwnMap = DataGenDemoMapSmall();
    d.Texts = {
        {1, "First steps: a battle.|Your warriors stand in groups, each led by its commander. Click a "
            "warrior with the left mouse button to select his group: the panel on the left shows what "
            "he is doing and the orders his group takes."},
        {2, "Beat the enemy group by the grove."},
        {3, "Keep some of your warriors alive."},
        {4, "To move a group, select it and click the map with the right mouse button. Hold the right "
            "button and drag before letting go to choose which way the group faces when it arrives."},
        {5, "The enemy waits by the trees to the north-east. Select a group and right-click an enemy "
            "warrior to attack: the cursor changes over an enemy. Send your bowmen first, they shoot "
            "from afar, and let the militia close in."},
        {6, "The army panel holds more orders: halt (H), turn left or right, storm ahead, wider or "
            "narrower rows, split the group (S) and join another group (L). Ctrl and a number key keep "
            "a group on that key; the number selects it again, twice centres the view on it."},
        {7, "The enemy is beaten. You have led your first battle."}};
    d.Events = {"// Qor Vantor first steps: a battle",
                Rule(At(1), Show(1)),
                Rule(At(300), Show(4)),
                Rule(At(900), Show(5)),
                Rule(At(1800), Show(6)),
                Rule("DEFEATED 1", Show(7))};
    d.Description = Description("Lead your first warriors.", "Select a group, move it and attack.");

    TDataGenMission& m = d.Script;
    m.Line("// Qor Vantor first steps: a battle");
    m.SetMap(d.Name).Cmd("SET_TACTIC").Cmd("SET_MAX_PLAYER", {2}).Line();
    m.Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0}).Cmd("ENABLE_PLAYER", {0});
    m.Cmd("SET_MAP_COLOR", {16}).Cmd("CENTER_SCREEN", {9, 24}).Cmd("CLEAR_UP", {255}).Line();
    m.Cmd("ADD_GOAL", {gc_Troops, gs_False, 2, 1});
    m.Cmd("ADD_LOST_GOAL", {gc_Troops, gs_True, 3, 0}).Line();
    m.Cmd("SET_GROUP", {sg_Militia, 7, 24, 0, 3, 6}).Cmd("SET_GROUP_FOOD");
    m.Cmd("SET_GROUP", {sg_Bowman, 11, 26, 0, 2, 4}).Cmd("SET_GROUP_FOOD").Line().Line();

    // A small group that holds its ground by the grove.
    m.Cmd("SET_CURR_PLAYER", {1}).Cmd("ENABLE_PLAYER", {1}).Cmd("SET_AI_PLAYER");
    m.Cmd("SET_MAP_COLOR", {48}).Cmd("CENTER_SCREEN", {22, 10}).Line();
    m.Cmd("ADD_GOAL", {gc_Troops, gs_False, 0, 0});
    m.Cmd("ADD_LOST_GOAL", {gc_Troops, gs_True, 0, 1}).Line();
    // No order follows this group, unlike those in DataGenDemoMissionTactic, so the script leaves
    // it where it stands.
    m.Cmd("SET_GROUP", {sg_Rebel, 22, 11, 4, 2, 4}).Cmd("SET_GROUP_FOOD");
    return d;
}

// Files are saved below root, but the returned paths leave root out, as in
// "Maps/Highlands/Highlands.dat".
std::vector<std::string> DataGenWriteDemoMissions(const std::string& Folder) {
    std::string root = Folder;
    // "out" becomes "out/". An empty Folder is left alone, since adding a slash would turn a
    // relative path into one from the file system's root.
    if (!root.empty() && root.back() != '/') root += '/';
    std::vector<std::string> written;
    // The whole list is built before the first file is written.
    for (const TDataGenDemoMission& d :
         {DataGenDemoMissionBuilding(), DataGenDemoMissionMultiplayer(), DataGenDemoMissionTactic(),
          DataGenDemoMissionTownTutorial(), DataGenDemoMissionBattleTutorial()}) {
        const std::string base = d.Folder + "/" + d.Name + "/" + d.Name;
        // True for the multiplayer mission and both tutorials. The other two use maps that
        // DataGenWriteDemoMaps writes.
        if (!d.OwnMap.Tiles.empty()) {
            DataGenWriteMap(root + base + ".map", d.OwnMap);
            written.push_back(base + ".map");
        }
        // Takes the default arguments, so the script is scrambled, while events and description
        // are saved as plain text.
        DataGenWriteMission(root + base + ".dat", d.Script);
        written.push_back(base + ".dat");
        WriteLibxFile(root + base + ".eng.libx", d.Texts, -1, "// Qor Vantor demo mission texts");
        written.push_back(base + ".eng.libx");
        // The multiplayer and tactic missions have no events and so get no ".evt" file.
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
