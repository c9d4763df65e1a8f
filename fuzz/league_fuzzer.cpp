// LEAGUE.DAT as found: any length and any bytes give two colours.
#include "fuzz_support.h"
#include "league_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ScratchFolder folder;
    folder.write("LEAGUE.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
    read_league_settings("LEAGUE.DAT");
    return 0;
}
