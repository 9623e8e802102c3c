#pragma once
// The list of languages from "data\locales.txt".
#include <cstdint>
#include <string>
#include <vector>

struct TVynLocaleInfo {
    std::string Code; // at most 3 characters, "eng"
    std::string Title;
    std::string FontCodepage; // may be empty
    int32_t FlagSpriteID = 0;
    std::string FallbackLocale;   // may be empty
    std::string TranslatorCredit; // may be empty
};

class TVynLocales {
public:
    // Asserts "Locales file could not be found: " + FileName when it is missing.
    explicit TVynLocales(const std::string& FileName);

    void LoadLocales(const std::string& FileName);
    // A line of at most 2 characters, a "//" comment or one with fewer than five commas is none.
    static bool ParseLine(const std::string& Line, TVynLocaleInfo& Info);

    int32_t Count() const { return int32_t(FLocales.size()); }
    TVynLocaleInfo GetLocaleByIndex(int32_t Index) const;
    // Exact and case-sensitive; asserts Code + " is not a valid Locale".
    TVynLocaleInfo GetLocaleByCode(const std::string& Code) const;
    int32_t IndexByCode(const std::string& Code) const;
    // Title + " - " + credit + "|" for every locale with a credit, in list order.
    std::string GetTranslatorCredits() const;

private:
    std::vector<TVynLocaleInfo> FLocales;
};

extern TVynLocales* gLocales;
