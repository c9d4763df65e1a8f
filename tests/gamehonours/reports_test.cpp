// The pieces of the reports that the whole program cannot show: how a FILE maps to a game path,
// the form of a rating, the warning for a file of no whole number of games, and a file that fails
// while every game of it is rated.
#include "reports.h"

#include "files.h"
#include "game_records.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <limits>

TEST(CommandLineGamePath, SplitsTheFileIntoTheDialoguesTwoAnswers)
{
    struct Case {
        const char* file;
        const char* text;
        std::size_t directory_length;
    };
    const Case cases[] = {
        { "GAMEFILE.DAT", "\\GAMEFILE.DAT", 0 },
        { "games/G.DAT", "games\\G.DAT", 5 },
        { "a\\b\\G.DAT", "a\\b\\G.DAT", 3 },
        { "/G.DAT", "/\\G.DAT", 1 },
        { "~/G.DAT", "~\\G.DAT", 1 },
    };
    for (const Case& c : cases) {
        const GamePath path = command_line_game_path(c.file);
        EXPECT_EQ(path.text, c.text) << c.file;
        EXPECT_EQ(path.directory_length, c.directory_length) << c.file;
    }
}

TEST(RatingText, IsTheShortestFormThatReadsBackAsTheSameFloat)
{
    const float values[] = { 13.8272f, -24.1024568f, 0.1f, 1e-7f, 16777217.0f, 0.0f,
        std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
        std::nextafter(1.0f, 2.0f) };
    for (const float value : values) {
        const std::string text = rating_text(value);
        float back = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(back, value) << text;
    }
    EXPECT_EQ(rating_text(0.1f), "0.1");
    EXPECT_EQ(rating_text(std::nextafter(1.0f, 2.0f)), "1.0000001");
}

namespace {

// What a report of every game of a file of 40 games gave, when the file shrank to 20 games after
// it was opened: the second run of games fails.
struct ShrunkFileReport {
    ReportResult status = ReportResult::done;
    std::string output;
    std::string error;
};

ShrunkFileReport report_of_shrunk_file(EveryGame report, ReportFormat format)
{
    ScratchDirectory folder;
    write_file(folder / "G.DAT", file_of(std::vector<Bytes>(40, plain_game("Game"))));
    FileHandle file(::open((folder / "G.DAT").string().c_str(), O_RDONLY));
    EXPECT_TRUE(file);
    std::filesystem::resize_file(folder / "G.DAT", 20 * RECORD_SIZE);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ShrunkFileReport made;
    made.status = report_every_game(report, "G.DAT", file.get(), 40 * RECORD_SIZE, format);
    made.output = testing::internal::GetCapturedStdout();
    made.error = testing::internal::GetCapturedStderr();
    return made;
}

constexpr const char* SHRUNK_FILE_MESSAGE
    = "gamehonours: G.DAT cannot be read: it became shorter while it was read\n";

} // namespace

TEST(ReportEveryStar, KeepsTheWholeLinesWrittenBeforeTheFileFails)
{
    for (const ReportFormat format : { ReportFormat::text, ReportFormat::json }) {
        const auto [status, output, error] = report_of_shrunk_file(EveryGame::stars, format);
        EXPECT_EQ(status, ReportResult::failed);
        EXPECT_EQ(error, SHRUNK_FILE_MESSAGE);
        if (format == ReportFormat::json) {
            EXPECT_EQ(output, "");
        } else {
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1 + 16 * 3);
            EXPECT_TRUE(output.ends_with("\n"));
        }
    }
}

TEST(ReportEveryGame, LeavesTheRatingsJsonUnfinishedAndNoOtherWhenTheFileFails)
{
    for (const EveryGame report : { EveryGame::stars, EveryGame::ratings, EveryGame::season }) {
        const auto [status, output, error] = report_of_shrunk_file(report, ReportFormat::json);
        SCOPED_TRACE(static_cast<int>(report));
        EXPECT_EQ(status, ReportResult::failed);
        EXPECT_EQ(error, SHRUNK_FILE_MESSAGE);
        if (report == EveryGame::ratings) {
            // The 16 games before the run that fails went out; the array is not closed.
            EXPECT_TRUE(output.starts_with("[\n{\"game\":1,")) << output;
            EXPECT_TRUE(
                output.ends_with("\"game\":16,\"kind\":\"skater\",\"number\":36,"
                                 "\"name\":\"Skater36, Sam\",\"team\":\"BRK\",\"GLS\":0,"
                                 "\"AST\":0,\"SHOTS\":0,\"FOW\":0,\"FOL\":0,\"SHG\":0,"
                                 "\"GWG\":0,\"GTG\":0,\"+/-\":0,\"PIM\":0,\"MIN\":0,"
                                 "\"HITS\":0,\"CW\":0,\"CL\":0,\"PC\":0,\"PI\":0,\"rating\":0}"))
                << output;
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 16 * 40);
        } else {
            EXPECT_EQ(output, "");
        }
    }
}

TEST(ReportEveryStar, GivesTheSystemsReasonForAReadThatFailed)
{
    ScratchDirectory folder;
    write_file(folder / "G.DAT", file_of({ plain_game("Game") }));
    // A descriptor open for writing only: every read of it fails.
    FileHandle file(::open((folder / "G.DAT").string().c_str(), O_WRONLY));
    ASSERT_TRUE(file);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const ReportResult status
        = report_every_game(EveryGame::stars, "G.DAT", file.get(), RECORD_SIZE, ReportFormat::csv);
    const std::string output = testing::internal::GetCapturedStdout();
    // The system's words, which differ between systems: never those for a file that shrank.
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(error.starts_with("gamehonours: G.DAT cannot be read: ")) << error;
    EXPECT_EQ(error.find("shorter"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_EQ(status, ReportResult::failed);
    EXPECT_EQ(output, "\"game\",\"place\",\"name\",\"team\",\"rating\"\r\n");
}

TEST(PartialGameWarning, NamesTheGameCutShortOrTheBytesNotRead)
{
    const std::uint64_t record = RECORD_SIZE;
    struct Case {
        std::uint64_t size;
        std::string want;
    };
    const Case cases[] = {
        { 0, "" },
        { 3 * record, "" },
        { 3 * record - 100,
            "gamehonours: G.DAT: game 3 is cut short by the end of the file; its last 100 bytes "
            "are missing and read as zeros" },
        // Half a record rounds to the even count: a second game, but no third.
        { record + record / 2,
            "gamehonours: G.DAT: game 2 is cut short by the end of the file; its last 9898 bytes "
            "are missing and read as zeros" },
        { 2 * record + record / 2,
            "gamehonours: G.DAT: its last 9898 bytes are not read: too few for a game of 19796 "
            "bytes" },
        { 7,
            "gamehonours: G.DAT: its last 7 bytes are not read: too few for a game of 19796 "
            "bytes" },
        { 32768 * record,
            "gamehonours: G.DAT: its last 19796 bytes are not read: a file holds at most 32767 "
            "games" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(partial_game_warning("G.DAT", c.size), c.want) << c.size;
}
