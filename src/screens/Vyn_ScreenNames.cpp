/*
 * Filters typed file names; the empty test comes first because front() and back() need a
 * character.
 */
#include "Vyn_ScreenNames.h"

#include "Vyn_Paths.h"

bool MayWriteFileNamed(const std::string& Name) {
    if (Name.empty() || Name.front() == ' ' || Name.back() == ' ') return false;
    if (Name == "." || Name == "..") return false;
    return IsSafeName(Name);
}
