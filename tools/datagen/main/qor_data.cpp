// qor_data: writes the demo data pack and shows what a data file holds.
#include <cstdio>
#include <exception>
#include <string>

#include "DataGen_Campaigns.h"
#include "DataGen_Demo.h"
#include "DataGen_Dump.h"
#include "DataGen_Fonts.h"
#include "DataGen_Sprites.h"
#include "DataGen_Maps.h"

// Returns exit status 2, which sets a wrong command line apart from the 1 that main returns after
// an exception.
static int Usage() {
    std::fprintf(stderr, "usage: qor_data demo DIR    write the demo data pack under DIR\n"
                         "       qor_data dump FILE   print a data file as the game reads it\n");
    return 2;
}

int main(int argc, char** argv) {
    // argc counts the program name too, so 3 means one command and one argument.
    if (argc != 3) return Usage();
    std::string cmd = argv[1], arg = argv[2];
    try {
        if (cmd == "demo") {
            for (const std::string& f : WriteDemoPack(arg)) std::printf("wrote %s\n", f.c_str());
            // The sprites to draw are chosen from tables already written under the folder, so this
            // call cannot be moved to the front.
            for (const std::string& f : WriteDemoSprites(arg)) std::printf("wrote %s\n", f.c_str());
            for (const std::string& f : WriteDemoFonts(arg)) std::printf("wrote %s\n", f.c_str());
            for (const std::string& f : DataGenWriteDemoMaps(arg)) std::printf("wrote %s\n", f.c_str());
            // The campaign copies the demo missions, so it comes after them.
            for (const std::string& f : DataGenWriteDemoCampaign(arg)) std::printf("wrote %s\n", f.c_str());
            return 0;
        }
        if (cmd == "dump") {
            std::fputs(DumpDataFile(arg).c_str(), stdout);
            return 0;
        }
    } catch (const std::exception& e) {
        // Files written before the exception stay on disk, since nothing here removes them.
        std::fprintf(stderr, "qor_data: %s\n", e.what());
        return 1;
    }
    // Reached only when the command is neither "demo" nor "dump".
    return Usage();
}
