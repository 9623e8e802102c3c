#pragma once
// The options the players of a game agree on before it starts: the peacetime.
#include <cstdint>
#include <string>

class TVynMemoryStream;

class TVynGameOptions {
public:
    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);
    void Reset() { Peacetime = 0; }
    // The stream form as a byte string, as the lobby sends it.
    void GetAsText(std::string& Text) const;
    std::string GetAsText() const;
    // Reads the options from the text form; a short text raises EStreamError and changes nothing.
    void SetAsText(const std::string& Text);

    uint16_t Peacetime = 0; // minutes; 0 no peacetime
};
