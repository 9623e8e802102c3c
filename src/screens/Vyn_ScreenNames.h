#pragma once
// The check a screen's name box makes before it offers to write a file under the typed name.
#include <string>

// Not empty, no blank at either end, not "." or "..", and a safe name for a path part: what
// the writer would refuse, or would put somewhere else, is never offered.
bool MayWriteFileNamed(const std::string& Name);
