#pragma once
// Opens a web address in the system's browser, never through a shell.
#include <string>

// Only http and https addresses without control characters or spaces are opened; false when the
// address is refused or the system could not open it.
bool OpenURL(const std::string& Address);
// Whether OpenURL would pass the address on.
bool IsOpenableURL(const std::string& Address);
