#pragma once
// Paths of data and output files, the check of outside names, and safe file writes.
#include <cstddef>
#include <string>

// Turns the game's "data\defines\houses.dat" form into a Linux path.
std::string FixPath(const std::string& Path);

// ExeDir + FixPath(Relative).
std::string ExePath(const std::string& Relative);

// Finds an existing file, comparing each part of the path case-insensitively when the exact name
// is missing (the older game's files come in any case). Returns the exact path when nothing matches.
std::string FindFileCaseInsensitive(const std::string& Path);

// A name from outside (a peer, a save, a script, a text box) that may become part of a path:
// not empty, at most MaxLen bytes, no separators, no "..", no control characters.
bool IsSafeName(const std::string& Name, size_t MaxLen = 128);

// A relative path from outside: every part is a safe name (so no "..", no absolute path).
bool IsSafeRelativePath(const std::string& Path, size_t MaxLen = 1024);

// Writes the bytes to a temporary file beside Path and renames it over Path, so a failed write
// never destroys the previous good copy. Raises EGameError on failure.
void WriteFileAtomic(const std::string& Path, const void* Data, size_t Size);
// The same, creating the file's folder first when it is missing.
void WriteFileAtomicInFolder(const std::string& Path, const void* Data, size_t Size);

bool FileExists(const std::string& Path);
bool DirectoryExists(const std::string& Path);
// Creates the folder and its parents; true when it exists afterwards.
bool ForceDirectories(const std::string& Path);
