#pragma once
#include <string>

// Keeps the letters A-Z, a-z and the digits; every other byte becomes "%" and two capital hex digits.
std::string UrlEncode(const std::string& Text);
