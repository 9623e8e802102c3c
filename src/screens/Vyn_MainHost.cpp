/*
 * Falls back to a shared default host whenever no pointer is installed.
 */
#include "Vyn_MainHost.h"

namespace {
TVynMainHost gNullMainHost;
TVynMainHost* gMainHost = nullptr;
}

TVynMainHost& MainHost() { return gMainHost ? *gMainHost : gNullMainHost; }

void SetMainHost(TVynMainHost* Host) { gMainHost = Host; }
