#pragma once
// The save list reaches the main-loop queue (Post from any thread, Drain on the main thread,
// gMainLoopQueue) only through this header.
#include "Vyn_MainLoopQueue.h"
