#pragma once
// SHA-256 of a byte string, for the reconnection keys: a digest others may see but cannot turn
// back into the key.
#include <array>
#include <cstdint>
#include <string>

std::array<uint8_t, 32> Sha256(const std::string& Data);
// The digest in lower-case hexadecimal, 64 characters.
std::string Sha256Hex(const std::string& Data);
