#pragma once
// The demo data pack: sensible tables that make a playable game without the older game's files.
// Every demo value lives in DataGen_DemoTable.cpp.
#include <string>

#include "DataGen_Tileset.h"

TGenPattern DemoPattern();
