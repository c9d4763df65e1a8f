// teamconv's whole dialogue: the team files and the keys all come from the input.
#include "converter.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = split_input(data, size, 3);
    ScratchFolder folder;
    if (!parts[0].empty())
        folder.write("TEAM.DAT", parts[0]);
    if (!parts[1].empty())
        folder.write("TEAMV3.DAT", parts[1]);
    run_dialogue(run_converter, parts[2]);
    return 0;
}
