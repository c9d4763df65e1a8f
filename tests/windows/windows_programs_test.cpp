// The programs on Windows: standard input and output in stream mode as bytes, and what gamehonours
// does with Windows paths and its reports there: a folder typed with a drive letter and
// backslashes in any case, "~" as the user's profile, and the CSV quoting of the build.
#include "game_path.h"
#include "run_program.h"
#include "samples.h"

#include <windows.h>

#include <csv.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

const std::string GAMEHONOURS = std::string(PROGRAM_DIR) + "/gamehonours";
const std::string TEXTEDIT = std::string(PROGRAM_DIR) + "/textedit";

// Names that the ANSI code page has no place for, or only a best fit ("Omega").
const char* const NON_LATIN_NAMES[] = {
    "\xCE\xA9mega.txt", // Greek
    "\xD0\x94\xD0\xBE\xD0\xBC.txt", // Cyrillic
    "\xE5\x90\x8D\xE5\x89\x8D.txt", // CJK
};

// A UTF-8 name as a path: the path's own conversion would take the ANSI code page.
std::filesystem::path utf8_path(const std::string& name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// A folder as a Windows user types it: drive letter, backslashes, every letter upper case.
std::string typed_in_upper_case(const std::filesystem::path& path)
{
    std::string text = path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    for (char& character : text)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return text;
}

// Sets an environment variable for the life of the object, then puts back what was there.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* variable, const char* value)
        : name(variable)
    {
        if (const char* was = std::getenv(variable))
            saved = was;
        set_environment(variable, value);
    }
    ~EnvironmentSetting() { set_environment(name, saved ? saved->c_str() : nullptr); }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

bool names_file(const std::string& found, const std::filesystem::path& file)
{
    std::error_code failed;
    return std::filesystem::equivalent(found, file, failed);
}

} // namespace

TEST(WindowsStream, TakesEveryByteAsAKeyAndWritesNoCarriageReturn)
{
    ScratchDirectory folder;
    // Byte 26 would end the input of a stream in text mode, at the title screen.
    const ProgramRun result = run_program(GAMEHONOURS, folder.path(), std::string("\x1a\r\n\n"));
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.error, "gamehonours: input ended\n");
    EXPECT_NE(result.screen.find("BAD PATH OR FILENAME DOES NOT EXIST"), std::string::npos)
        << result.screen;
    EXPECT_EQ(result.screen.find('\r'), std::string::npos);
}

TEST(WindowsGamePath, TakesADriveLetterAndBackslashesInAnyCase)
{
    ScratchDirectory scratch;
    std::filesystem::create_directories(scratch / "Season" / "Week1");
    write_file(scratch / "Season" / "Week1" / "gamefile.dat", "x");
    const std::string typed = typed_in_upper_case(scratch / "Season" / "Week1");
    ASSERT_EQ(typed[1], ':');

    const std::string found = file_system_path(make_game_path(typed, "GAMEFILE.DAT"));
    EXPECT_TRUE(names_file(found, scratch / "Season" / "Week1" / "gamefile.dat")) << found;
    const std::string with_slash = file_system_path(make_game_path(typed + "\\", "GameFile.Dat"));
    EXPECT_TRUE(names_file(with_slash, scratch / "Season" / "Week1" / "gamefile.dat"))
        << with_slash;
}

TEST(WindowsGamePath, TakesTildeAsHomeOrElseTheUsersProfile)
{
    ScratchDirectory home;
    ScratchDirectory profile;
    write_file(home / "GAMEFILE.DAT", "home");
    std::filesystem::create_directories(profile / "games");
    write_file(profile / "games" / "GAMEFILE.DAT", "profile");
    {
        const EnvironmentSetting no_home("HOME", nullptr);
        const EnvironmentSetting user_profile("USERPROFILE", profile.path().string().c_str());
        const std::string found = file_system_path(make_game_path("~\\GAMES", "gamefile.dat"));
        EXPECT_TRUE(names_file(found, profile / "games" / "GAMEFILE.DAT")) << found;
    }
    const EnvironmentSetting with_home("HOME", home.path().string().c_str());
    const std::string found = file_system_path(make_game_path("~", "GAMEFILE.DAT"));
    EXPECT_TRUE(names_file(found, home / "GAMEFILE.DAT")) << found;
}

TEST(WindowsGamehonours, FindsTheGamesOfAFolderTypedWithItsDriveLetter)
{
    ScratchDirectory folder;
    ScratchDirectory games;
    std::filesystem::create_directories(games / "League" / "1992-93");
    write_file(games / "League" / "1992-93" / "games.dat", "");
    const std::string keys
        = "x" + typed_in_upper_case(games / "League" / "1992-93") + "\ngames.dat\n";
    const ProgramRun result = run_program(GAMEHONOURS, folder.path(), keys);
    EXPECT_EQ(result.exit_status, 0) << result.error;
    // A long folder takes more than one row, so the message comes further down.
    EXPECT_NE(result.screen.find("\nNo games found!\n"), std::string::npos) << result.screen;
}

TEST(WindowsCsv, QuotesEveryFieldAndDoublesItsQuotes)
{
    struct Case {
        std::string field;
        std::string quoted;
    };
    const Case cases[] = {
        { "", "\"\"" },
        { "Skater1, Sam", "\"Skater1, Sam\"" },
        { "say \"hi\"", "\"say \"\"hi\"\"\"" },
        { "\"", "\"\"\"\"" },
        { "line\r\nbreak", "\"line\r\nbreak\"" },
    };
    for (const Case& c : cases) {
        std::string out(2 * c.field.size() + 2, '?');
        const std::size_t length
            = csv_write(out.data(), out.size(), c.field.data(), c.field.size());
        EXPECT_EQ(out.substr(0, length), c.quoted) << c.field;
        // Too small a buffer takes what fits and still says how long the whole field is.
        std::string small(1, '?');
        EXPECT_EQ(csv_write(small.data(), small.size(), c.field.data(), c.field.size()), length);
        EXPECT_EQ(small, "\"");
    }
}

TEST(WindowsGamehonours, ReportsTheSameStarsAsJsonAndAsCsv)
{
    ScratchDirectory folder;
    ASSERT_EQ(write_gamehonours_samples(folder.path().string()), 0);
    const ProgramRun json = run_program(
        GAMEHONOURS, folder.path(), "", { "--stars", "GAMEFILE.DAT", "--format", "json" });
    const ProgramRun csv = run_program(
        GAMEHONOURS, folder.path(), "", { "--stars", "GAMEFILE.DAT", "--format", "csv" });
    ASSERT_EQ(json.exit_status, 0) << json.error;
    ASSERT_EQ(csv.exit_status, 0) << csv.error;
    const nlohmann::json stars = nlohmann::json::parse(json.screen);
    ASSERT_FALSE(stars.empty());
    // One heading and one line a star, each ended by CR LF.
    EXPECT_EQ(std::count(csv.screen.begin(), csv.screen.end(), '\n'),
        static_cast<long>(stars.size()) + 1);
    EXPECT_EQ(std::count(csv.screen.begin(), csv.screen.end(), '\r'),
        static_cast<long>(stars.size()) + 1);
    for (const nlohmann::json& star : stars)
        EXPECT_NE(csv.screen.find("\"" + star["name"].get<std::string>() + "\""), std::string::npos)
            << star["name"];
}

TEST(WindowsNames, ExportAndImportUseTheFileNamedAndNoOther)
{
    for (const char* name : NON_LATIN_NAMES) {
        ScratchDirectory folder;
        ASSERT_EQ(write_textedit_samples(folder.path().string()), 0);
        write_file(folder / "Omega.txt", "keep");
        const std::string before = folder_contents(folder.path());
        const ProgramRun shown = run_program(TEXTEDIT, folder.path(), "", { "--export" });
        ASSERT_EQ(shown.exit_status, 0) << shown.error;

        const ProgramRun exported = run_program(TEXTEDIT, folder.path(), "", { "--export", name });
        EXPECT_EQ(exported.exit_status, 0) << name << ": " << exported.error;
        EXPECT_EQ(read_file(folder.path() / utf8_path(name)), shown.screen) << name;
        EXPECT_EQ(read_file(folder / "Omega.txt"), "keep") << name;
        std::filesystem::remove(folder.path() / utf8_path(name));
        EXPECT_EQ(folder_contents(folder.path()), before) << name;

        write_file(folder.path() / utf8_path(name), shown.screen);
        const ProgramRun imported = run_program(TEXTEDIT, folder.path(), "", { "--import", name });
        EXPECT_EQ(imported.exit_status, 0) << name << ": " << imported.error;
    }
}

TEST(WindowsNames, GamehonoursListsTheGamesOfTheFileNamed)
{
    ScratchDirectory folder;
    ASSERT_EQ(write_gamehonours_samples(folder.path().string()), 0);
    const ProgramRun listed
        = run_program(GAMEHONOURS, folder.path(), "", { "--list", "GAMEFILE.DAT" });
    ASSERT_EQ(listed.exit_status, 0) << listed.error;
    for (const char* name : NON_LATIN_NAMES) {
        std::filesystem::copy_file(folder / "GAMEFILE.DAT", folder.path() / utf8_path(name));
        const ProgramRun run = run_program(GAMEHONOURS, folder.path(), "", { "--list", name });
        EXPECT_EQ(run.exit_status, 0) << name << ": " << run.error;
        EXPECT_EQ(run.screen, listed.screen) << name;
    }
    // A folder means its GAMEFILE.DAT, and a refusal names that file.
    const std::string folder_name = std::string(NON_LATIN_NAMES[1]) + ".DAT";
    std::filesystem::create_directory(folder.path() / utf8_path(folder_name));
    const ProgramRun refused
        = run_program(GAMEHONOURS, folder.path(), "", { "--list", folder_name });
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_NE(refused.error.find(folder_name + "/GAMEFILE.DAT cannot be read: "), std::string::npos)
        << refused.error;
    std::filesystem::copy_file(
        folder / "GAMEFILE.DAT", folder.path() / utf8_path(folder_name) / "GAMEFILE.DAT");
    const ProgramRun in_folder
        = run_program(GAMEHONOURS, folder.path(), "", { "--list", folder_name });
    EXPECT_EQ(in_folder.exit_status, 0) << in_folder.error;
    EXPECT_EQ(in_folder.screen, listed.screen);
}

TEST(WindowsNames, TakesAHomeFolderThatTheAnsiCodePageCannotName)
{
    ScratchDirectory scratch;
    const std::filesystem::path home = scratch.path() / utf8_path("\xD0\x94\xD0\xBE\xD0\xBC");
    std::filesystem::create_directory(home);
    write_file(home / "GAMEFILE.DAT", "home");
    const std::u8string typed = home.u8string();
    const EnvironmentSetting with_home("HOME", reinterpret_cast<const char*>(typed.c_str()));
    const std::string found = file_system_path(make_game_path("~", "GAMEFILE.DAT"));
    std::error_code failed;
    EXPECT_TRUE(std::filesystem::equivalent(utf8_path(found), home / "GAMEFILE.DAT", failed))
        << found;
}

// A device takes any name in any folder, so such a name is refused before anything is opened: a
// write to it would vanish, a read from it would wait.
TEST(WindowsNames, ExportAndImportRefuseDevices)
{
    ScratchDirectory folder;
    ASSERT_EQ(write_textedit_samples(folder.path().string()), 0);
    const std::string before = folder_contents(folder.path());
    const HANDLE pipe = CreateNamedPipeW(L"\\\\.\\pipe\\windows_programs_test", PIPE_ACCESS_DUPLEX,
        PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    for (const char* device :
        { "nul.txt", "NUL", "con", "COM1", "aux.dat", "\\\\.\\pipe\\windows_programs_test" })
        for (const char* option : { "--export", "--import" }) {
            const ProgramRun run = run_program(TEXTEDIT, folder.path(), "", { option, device });
            EXPECT_EQ(run.exit_status, 1) << option << " " << device << ": " << run.error;
            EXPECT_NE(run.error.find(device), std::string::npos) << run.error;
        }
    CloseHandle(pipe);
    EXPECT_EQ(folder_contents(folder.path()), before);
}
