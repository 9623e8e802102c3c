/*
 * Percent-encodes text byte by byte, so a UTF-8 character of several bytes gives one escape per
 * byte.
 */
#include "URLUtils.h"

std::string UrlEncode(const std::string& Text) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(Text.size() * 3);
    for (unsigned char c : Text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            r += char(c);
        } else {
            r += '%';
            // High half first: a slash, 0x2F, gives 2, then F.
            r += HEX[c >> 4];
            r += HEX[c & 15];
        }
    }
    return r;
}
