#pragma once
// Build switches with their built-in values, the program folder and the debug name tables.
// The switches are run-time globals: the debug menu, debug keys and the map editor change a few.
#include <cstdint>
#include <string>

// The program's revision, stored in saves, replays and network greetings, and its shown version.
inline constexpr const char* GAME_REVISION = "r4001";
inline constexpr const char* GAME_VERSION = "Brenlow r4001";

inline bool SW_TEAM_COLOR_MASKS = true;
inline bool SW_UNIT_HUNGER = true;
inline bool SW_STORE_FLAG_CHEAT = false; // a hidden store trick; never in multiplayer
inline bool SW_FREE_DEAD_OBJECTS = true;
inline bool SW_FRAME_CAP = true;
inline bool SW_REPLAY_RANDOM_CHECK = true;
inline bool SW_SINGLE_INSTANCE = true;
inline bool SW_WHEEL_ZOOM = true;
inline bool SW_UNIT_TILE_OCCUPANCY = true;
inline bool SW_SMOOTH_SCROLL = true;
inline bool SW_WARRIOR_AUTO_ENGAGE = true;
inline bool SW_PATH_AVOID_UNITS = true;
inline bool SW_SEEDED_RANDOM = true;
inline bool SW_ATLAS_PACKING = true;
inline bool SW_RADIUS_BY_FLOOD_FILL = true;
inline bool SW_RANDOM_TARGET_CHOICE = true;
inline bool SW_STATISTICS_CHARTS = true;
inline bool SW_WALK_CONNECT_UNION_FIND = false;
inline bool SW_DYNAMIC_FOG = false;
inline bool SW_UNIT_DISMISS_BUTTON = false;
inline bool SW_AI_INFLUENCE_MAPS = false;
inline bool SW_AI_NAVMESH = false;
inline bool SW_SHOW_FORM_CONTROLS = false;
inline bool SW_SHOW_CONTROL_OVERLAY = false;
inline bool SW_SHOW_TEXT_BOUNDS = false;
inline bool SW_MOVE_CONTROLS_BY_KEYS = false;
inline bool SW_SHOW_SCREEN_FRAMES = false;
inline bool SW_NO_GRAPHICS = false;
inline bool SW_NO_SOUND = false;
inline bool SW_RANDOM_CHECK_COMMANDS = false;
inline bool SW_SHOW_TERRAIN_WIRES = false;
inline uint8_t SW_SHOW_PASSABILITY = 0; // the passability kind whose tiles are tinted, 0 for none
inline bool SW_SHOW_UNIT_ROUTES = false;
inline bool SW_SHOW_SHOT_PATHS = false;
inline bool SW_SHOW_REFERENCE_DOTS = false;
inline bool SW_SHOW_SPRITE_ANCHORS = false;
inline bool SW_SHOW_UNIT_OCCUPANCY = false;
inline bool SW_SHOW_WALK_AREAS = false;
inline uint8_t SW_SHOW_PLANNER_MARKS = 0;
inline bool SW_VIEW_INSET = false;
inline bool SW_ATLAS_SPRITE_BORDERS = false;
inline bool SW_SHOW_ATTACK_RANGES = false;
inline bool SW_SHOW_SOUND_DEBUG = false;
inline bool SW_DEBUG_3D_VIEW = false;
inline float SW_HOUSE_BUILD_PREVIEW = 0; // when not 0 every house is drawn at this build progress
inline bool SW_SHOW_RENDER_COUNTS = false;
inline bool SW_SHOW_POINTER_TOTALS = false;
inline bool SW_SHOW_COMMAND_COUNT = false;
inline bool SW_SHOW_NETWORK_DELAY = false;
inline bool SW_SHOW_ARMY_EVALUATION = false;
inline bool SW_FIGHT_SETTINGS = false;
inline bool SW_SLOW_MAP_SCAN = false;
inline bool SW_SLOW_SAVE_SCAN = false;
inline bool SW_PERF_LOGS = false;
inline bool SW_UNLOCK_ALL_CAMPAIGN_MAPS = false;
inline bool SW_FREE_TOWER_STONES = false;
inline uint8_t SW_RANGE_DIVISOR = 0; // ranged warriors reach 10.99 / (value + 1) tiles
inline bool SW_MULTIPLAYER_CHEATS = false;
inline bool SW_DEBUG_CHEATS = false;
inline bool SW_MULTIPLAYER_SPEEDUP = false;
inline bool SW_NETWORK_CRC_UNMIXED = false;
inline bool SW_SKIP_DATA_CHECK = false;
inline bool SW_DUMP_MISSION_TEXT = false;
inline bool SW_LOG_DELIVERIES = false;
inline bool SW_LOG_WALK_TO = false;
inline bool SW_LOG_NETWORK = true;
inline bool SW_EXPORT_PATTERN = false;
inline bool SW_EXPORT_GEN_TEXTURES = false;
inline bool SW_EXPORT_CITY_PLAN = false;

inline uint16_t HitPointRestorePace = 100;

// The program's folder with a trailing '/', prefix of every data and output path.
extern std::string ExeDir;
// Sets ExeDir from the running executable.
void InitExeDir();
// Tests point the program's folder at a temporary one; a trailing '/' is added when missing.
void SetExeDir(const std::string& Dir);

// Debug name tables, indexed from 0.
extern const char* const WalkInteractionStateNames[5];
extern const char* const UnitActionNames[14]; // unit action kinds 120..133
extern const char* const HouseActivityNames[19];
extern const char* const GoalConditionNames[8];
extern const char* const GoalStatusNames[2];
