// make_seeds --list | TARGET FOLDER: lists the targets, each with 1 when leaks are checked, or
// writes the seed inputs of a fuzz target, made from the sample files of tools/ and cut the way the
// target cuts its input.
#include "fuzz_support.h"
#include "samples.h"
#include "saved_game_fields.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace std::string_literals;
using Seeds = std::vector<std::string>;

std::string read_whole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample files of one program, by name.
std::map<std::string, std::string> samples(int (*writer)(const std::string&))
{
    ScratchFolder folder;
    writer(".");
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        files[entry.path().filename().string()] = read_whole(entry.path());
    return files;
}

std::string header_only_v3()
{
    std::string v3(866, '\0');
    v3[0] = 1;
    return v3;
}

Seeds team_files_seeds()
{
    const std::string team = samples(write_teamconv_samples)["TEAM.DAT"];
    return { join_parts({ team, "" }), join_parts({ team, header_only_v3() }),
        join_parts({ team.substr(0, 700), header_only_v3() + std::string(1000, 'o') }) };
}

Seeds teamconv_dialogue_seeds()
{
    const std::string team = samples(write_teamconv_samples)["TEAM.DAT"];
    return { join_parts({ team, "", "a" }), join_parts({ team, header_only_v3(), "ay\r" }),
        join_parts({ team, header_only_v3(), "an\r" }), join_parts({ team, "", "b" }),
        join_parts({ "", "", std::string("x\0Aa", 4) }) };
}

// Two texts of the catalogue's first goal numbers, one of them empty, as the editor saves them.
std::string extra_texts_file()
{
    const std::string records[] = { std::string("V\0\x0E\0<pwp> scores!\0", 18),
        std::string("\x70\0\1\0\0", 5), std::string("\xC6\x03\x05\0Save\0", 9) };
    std::string file;
    for (const std::string& record : records)
        file += record;
    return file + std::string(2, '\0');
}

Seeds extra_text_seeds() { return { extra_texts_file(), std::string(2, '\0') }; }

Seeds dictionaries_seeds()
{
    std::map<std::string, std::string> files = samples(write_textedit_samples);
    return { join_parts({ files["TXTTOK.DAT"], files["TXTWRD.DAT"], files["ACTION.DAT"],
        "Save by <OG>! <pwp><dpt> <xyz>" }) };
}

Seeds league_seeds()
{
    return { samples(write_textedit_samples)["LEAGUE.DAT"], std::string(452, '\x0E') };
}

constexpr std::size_t SAVED_GAME_SIZE = 19796;

Seeds saved_game_seeds()
{
    const std::string games = samples(write_gamehonours_samples)["GAMEFILE.DAT"];
    Seeds seeds;
    for (std::size_t game = 0; game < 3 && (game + 1) * SAVED_GAME_SIZE <= games.size(); ++game)
        seeds.push_back(std::string(1, static_cast<char>(game))
            + games.substr(game * SAVED_GAME_SIZE, SAVED_GAME_SIZE));
    return seeds;
}

Seeds gamehonours_dialogue_seeds()
{
    const std::string games = samples(write_gamehonours_samples)["GAMEFILE.DAT"];
    const std::string two_games = games.substr(0, 2 * SAVED_GAME_SIZE);
    return { join_parts({ two_games, "", "x\r\r1\rS\r2\rN\r" }),
        join_parts({ two_games, "", "x\r\rabc\r\r0\r-1\r9\r" }),
        join_parts({ two_games, "", "x~\rG\r" }),
        join_parts({ two_games, "/", "x\r\r2\r" + std::string(40, ' ') + "Y\r" }) };
}

// Text files as an export writes them and as a person edits them, and the texts of a store with
// control codes, code page 437's upper half, quotes and blanks at the ends.
Seeds text_file_seeds()
{
    const std::string exported
        = "# The texts of textedit.\n# Lines beginning with # are comments.\n"
          "\n# 86, goals: 1st line of goal scoring\n# game: \"Goal by <pwp>\"\n"
          "86 \"<pwp> scores!\"\n\n112 game\n964 \"\"\n662 \"Checked é ½ ─\"\n";
    const std::string edited = "\xEF\xBB\xBF  86 \"a \"b\" \"\t\r\n4242 game\r\n86 \"again\"\r\n"
                               "112 \"☺\"\r\n518 \"€\"\r\n00931 game";
    std::vector<std::string> texts(50); // one part for each slot
    texts[0] = "x<pwp> scores!";
    texts[1] = "x";
    texts[3] = "x\x01\x1f\x0a";
    texts[5] = "x \"quoted\" \xAB\xFF\xB0\x7F ";
    texts[10] = "xthe second 964";
    texts[49] = "x\xDB\xDB";
    // XTRATEXT.DAT's own form, as a recovery file holds it: 86, an empty 964, an unknown 3000.
    const std::string store = "\x56\0\x03\0ab\0\xC4\x03\x01\0\0\xB8\x0B\x02\0x\0\0\0"s;
    return { exported, edited, join_parts(texts), store };
}

// The control byte of reports_fuzzer: each report in each format, whole and cut short.
Seeds reports_seeds()
{
    const std::string games = samples(write_gamehonours_samples)["GAMEFILE.DAT"];
    const std::string fields = fields_of_records(games.substr(0, 3 * SAVED_GAME_SIZE));
    Seeds seeds;
    for (int control = 0; control < 64; control += 3)
        seeds.push_back(std::string(1, static_cast<char>(control)) + "\x10\x27" + fields);
    return seeds;
}

Seeds key_decoder_seeds()
{
    const std::string script = "a\x01"
                               "\x80\x05" // an Up
                               "\xA0\x00" // a described F1
                               "\xC8\x0E" // Alt+O
                               "\xF0\x00" // Escape
                               "\x10\x82"; // é
    return { join_parts({ "\x01", "ab\x1b[1;5A\xc3\xa9\x1b", script }),
        join_parts({ "", "\x1b[" + std::string(40, '2') + "\xf0\x9f\x1bO", script }),
        join_parts({ "\x01", "\x1b\x1b[[", "" }) };
}

Seeds textedit_dialogue_seeds()
{
    std::map<std::string, std::string> files = samples(write_textedit_samples);
    auto with_keys = [&files](const std::string& extra_texts, const std::string& keys) {
        return join_parts({ files["TXTTOK.DAT"], files["TXTWRD.DAT"], files["ACTION.DAT"],
            files["LEAGUE.DAT"], extra_texts, keys });
    };
    return { with_keys("",
                 "2662\rab\0Rc\0K\0K\bd\0S\0H\0P\r\x1b"
                 "0\r0"s),
        with_keys(extra_texts_file(), "~86\r \1964\r\x1b\r0"s),
        with_keys(extra_texts_file(), "3\r~\r x0"s) };
}

// Argument vectors, their arguments cut at zero bytes.
Seeds options_seeds()
{
    return { "--export\0-1.txt\0-3"s, "--import=-\0--\0-c"s, "-ci\0x\0--exp\0--ex"s,
        "--check=1\0-q\0--help"s, "--version\0/CHECK"s, "-i"s, "--export\0-\0--"s };
}

struct Target {
    const char* name;
    Seeds (*seeds)();
};

// Every dialogue returns its way with what it holds given back, so every target is checked for
// leaks too.
const Target TARGETS[] = {
    { "extra_text_fuzzer", extra_text_seeds },
    { "dictionaries_fuzzer", dictionaries_seeds },
    { "league_fuzzer", league_seeds },
    { "saved_game_fuzzer", saved_game_seeds },
    { "gamehonours_dialogue_fuzzer", gamehonours_dialogue_seeds },
    { "text_file_fuzzer", text_file_seeds },
    { "textedit_dialogue_fuzzer", textedit_dialogue_seeds },
    { "team_files_fuzzer", team_files_seeds },
    { "teamconv_dialogue_fuzzer", teamconv_dialogue_seeds },
    { "reports_fuzzer", reports_seeds },
    { "key_decoder_fuzzer", key_decoder_seeds },
    { "options_fuzzer", options_seeds },
};

}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Target& target : TARGETS)
            std::printf("%s 1\n", target.name); // the name and its leak check
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds --list | TARGET FOLDER\n");
        return 2;
    }
    for (const Target& target : TARGETS) {
        if (std::strcmp(argv[1], target.name) != 0)
            continue;
        const std::filesystem::path folder = std::filesystem::absolute(argv[2]);
        int number = 0;
        for (const std::string& seed : target.seeds()) {
            std::ofstream out(folder / ("seed-" + std::to_string(++number)), std::ios::binary);
            out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
        }
        return 0;
    }
    std::fprintf(stderr, "make_seeds: no target %s\n", argv[1]);
    return 2;
}
