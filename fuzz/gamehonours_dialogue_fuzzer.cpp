// gamehonours' whole dialogue: the saved-game file, the switch and the keys all come from the
// input. The file is found under three names, so that typed names reach it too.
#include "fuzz_support.h"
#include "three_stars.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = split_input(data, size, 3);
    ScratchFolder folder;
    folder.write("GAMEFILE.DAT", parts[0]);
    folder.write("g", parts[0]);
    const bool check_mode = !parts[1].empty() && (parts[1][0] & 1) != 0;
    run_dialogue([check_mode] { return run_three_stars(check_mode); }, parts[2]);
    return 0;
}
