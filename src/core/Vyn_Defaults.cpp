/*
 * Keeps the program folder that data paths are built on, along with the debug name tables. The
 * folder is "./" until one of the two setters runs, and each of them leaves it ending in '/'.
 */
#include "Vyn_Defaults.h"

#include <climits>
#include <unistd.h>

std::string ExeDir = "./";

void InitExeDir() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) {
        ExeDir = "./";
        return;
    }
    std::string p(buf, size_t(n));
    // Cuts after the last slash: "/opt/game/run" becomes "/opt/game/".
    ExeDir = p.substr(0, p.find_last_of('/') + 1);
}

void SetExeDir(const std::string& Dir) {
    ExeDir = Dir.empty() ? "./" : Dir;
    // back() needs a non-empty string, which the line above ensures.
    if (ExeDir.back() != '/') ExeDir += '/';
}

const char* const WalkInteractionStateNames[5] = {"None", "Pushing", "Pushed", "Trying", "Waiting"};

const char* const UnitActionNames[14] = {
    "ua_Walk", "ua_Work",    "ua_Spec",     "ua_Die",       "ua_Work1",     "ua_Work2",      "ua_WorkEnd",
    "ua_Eat",  "ua_WalkArm", "ua_WalkTool", "ua_WalkBooty", "ua_WalkTool2", "ua_WalkBooty2", "ua_Unknown"};

const char* const HouseActivityNames[19] = {"ha_Work1", "ha_Work2",     "ha_Work3", "ha_Work4", "ha_Work5",
                                            "ha_Smoke", "ha_FlagShtok", "ha_Idle",  "ha_Flag1", "ha_Flag2",
                                            "ha_Flag3", "ha_Fire1",     "ha_Fire2", "ha_Fire3", "ha_Fire4",
                                            "ha_Fire5", "ha_Fire6",     "ha_Fire7", "ha_Fire8"};

const char* const GoalConditionNames[8] = {
    "Build Tannery",   "Time",          "StoreSchoolBarracks", "Troops", "Unknown",
    "Military assets", "Serfs&Schools", "School Inn Store"};

const char* const GoalStatusNames[2] = {"True", "False"};
