/*
 * Supplies temporary folders, ExeDir redirection, a hand-moved clock and file helpers. The classes
 * work by scope: constructors create or install, destructors undo it. Text helpers go through the
 * byte ones, so newlines are not translated.
 */
#include "TestSupport.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Vyn_Defaults.h"

TTempDir::TTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qor_test_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    FPath = tmpl + "/";
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
    std::filesystem::remove_all(FPath, ec);
}

TTempExeDir::TTempExeDir() : FOldExeDir(ExeDir) {
    SetExeDir(Path());
}
TTempExeDir::~TTempExeDir() {
    // Runs before the base destructor, so ExeDir leaves the temporary folder before that folder is
    // deleted.
    SetExeDir(FOldExeDir);
}

TFakeClock::TFakeClock(uint32_t Start) : Now(Start) {
    SetClock(this);
}
TFakeClock::~TFakeClock() {
    SetClock(nullptr);
}

std::vector<uint8_t> ReadFileBytes(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, like an empty file.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream f(Path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

void WriteFileText(const std::string& Path, const std::string& Text) {
    WriteFileBytes(Path, std::vector<uint8_t>(Text.begin(), Text.end()));
}

std::string ReadFileText(const std::string& Path) {
    auto b = ReadFileBytes(Path);
    return std::string(b.begin(), b.end());
}

std::vector<uint8_t> HexBytes(const std::string& Hex) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : Hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    // Digits are taken in pairs and an odd last one is dropped: "2C 0" gives only 0x2C.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}
