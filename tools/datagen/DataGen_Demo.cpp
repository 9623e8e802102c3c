/*
 * Builds the demo tables in memory, turns them to bytes and writes them below one folder, followed
 * by the locale list, text library and sounds.
 */
#include "DataGen_Demo.h"

#include "DataGen_Campaigns.h"
#include "DataGen_Common.h"
#include "DataGen_Sounds.h"
#include "DataGen_Texts.h"

TVynLocaleInfo DemoLocale() {
    TVynLocaleInfo l;
    l.Code = "eng";
    l.Title = "English";
    return l;
}

std::vector<std::string> WriteDemoPack(const std::string& Dir) {
    std::string root = Dir;
    // An empty Dir stays empty, which keeps the paths relative instead of starting at "/data".
    if (!root.empty() && root.back() != '/') root += '/';
    std::vector<std::string> written;
    auto save = [&](const std::string& Rel, const std::vector<uint8_t>& Bytes) {
        SaveDataBytes(root + Rel, Bytes);
        written.push_back(Rel);
    };
    for (int k = 0; k < PAL_COUNT; k++)
        save("data/gfx/" + TVynPalettes::GetPaletteName(TVynPal(k)), PaletteBytes(DemoPalette(TVynPal(k))));
    save("data/defines/pattern.dat", PatternDatBytes(DemoPattern()));
    save("data/defines/mapelem.dat", MapElemDatBytes(DemoMapElements()));
    save("data/defines/houses.dat", HousesDatBytes(DemoHousesDat()));
    save("data/defines/unit.dat", UnitDatBytes(DemoUnitDat()));
    WriteLocalesFile(root + "data/locales.txt", {DemoLocale()});
    written.push_back("data/locales.txt");
    std::map<int32_t, std::string> texts;
    // Fills every number from 0 to 2781 first, so that real texts overwrite placeholders below and
    // no number in the range is missing.
    for (int32_t n = 0; n <= DEMO_TEXT_MAX_ID; n++) texts[n] = "[text " + std::to_string(n) + "]";
    for (const auto& [n, t] : DemoEnglishTexts()) texts[n] = t;
    WriteLibxFile(root + "data/text/text.eng.libx", texts, DEMO_TEXT_MAX_ID, "// Qor Vantor demo texts");
    written.push_back("data/text/text.eng.libx");
    for (const std::string& f : WriteDemoSounds(root)) written.push_back(f);
    return written;
}
