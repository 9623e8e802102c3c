/*
 * Turns the game options into their stream bytes and back; the text form is those same bytes
 * carried through a temporary stream, so Save and Load define both.
 */
#include "Vyn_GameOptions.h"

#include "Vyn_Stream.h"

void TVynGameOptions::Save(TVynMemoryStream& S) const {
    S.WriteWord(Peacetime);
}

void TVynGameOptions::Load(TVynMemoryStream& S) {
    Peacetime = S.ReadWord();
}

void TVynGameOptions::GetAsText(std::string& Text) const {
    TVynMemoryStream s;
    Save(s);
    Text = s.ReadAsText();
}

std::string TVynGameOptions::GetAsText() const {
    std::string t;
    GetAsText(t);
    return t;
}

void TVynGameOptions::SetAsText(const std::string& Text) {
    TVynMemoryStream s;
    s.WriteAsText(Text);
    Load(s);
}
