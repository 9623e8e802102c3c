/*
 * Builds the assertion error with its source position and gives readable class names for
 * exceptions. The assertion macro ends up in VynAssertFail, which throws and never returns.
 */
#include "Vyn_Errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

EAssertionFailed::EAssertionFailed(const std::string& Msg, const char* AFile, int ALine)
    : EGameError(Msg), SourceFile(AFile ? AFile : ""), Line(ALine) {
    // Keep only the file name: the build folder means nothing to a player reading a report.
    auto p = SourceFile.find_last_of("/\\");
    if (p != std::string::npos) SourceFile = SourceFile.substr(p + 1);
}

std::string EAssertionFailed::FullText() const {
    return Message() + " (" + SourceFile + ", line " + std::to_string(Line) + ")";
}

void VynAssertFail(const std::string& Msg, const char* File, int Line) {
    throw EAssertionFailed(Msg, File, Line);
}

std::string ErrorClassName(const std::exception& E) {
    int status = 0;
    // The returned buffer is allocated with malloc, so it is copied into s before being freed;
    // free accepts null if demangling failed.
    char* name = abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &status);
    std::string s = status == 0 && name ? name : typeid(E).name();
    std::free(name);
    return s;
}
