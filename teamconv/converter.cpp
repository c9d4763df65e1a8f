// The converter's one pass: converts the game's version-2 team file TEAM.DAT into the version-3
// team file TEAMV3.DAT. TEAM.DAT is only read; an existing TEAMV3.DAT is reused after a question,
// and its first team record gives the computer-coach options of every team.
#include "converter.h"

#include "ascii_case.h"
#include "console.h"
#include "dos_files.h"
#include "files.h"
#include "prompts.h"
#include "record_file.h"
#include "system_error.h"
#include "team_records.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char TEAM_FILE_NAME[] = "TEAM.DAT";
constexpr char V3_FILE_NAME[] = "TEAMV3.DAT";
constexpr int MESSAGE_ROW = 13;

// How the preparing of TEAMV3.DAT ended.
enum class V3File { opened, declined, failed };

std::uint8_t v2_record[TEAM_V2_RECORD_SIZE];
std::uint8_t v3_record[TEAM_V3_RECORD_SIZE];

void show_menu()
{
    clear_screen();
    set_text_position(1, 1);
    write_standard_output("ZOVA Hockey V3.0 CONVERT PROGRAM\r\n"
                          "\r\n"
                          "a. Convert Version 2 data to Version 3\r\n"
                          "b. Exit\r\n");
}

// Waits for A or B in either case and echoes it; any other key, an extended one whole, is passed
// over, since only A leads to the files and only B is the way out. STOP_KEY when the program has
// to stop.
int take_menu_key()
{
    for (;;) {
        const int key = fold_to_upper(wait_key());
        if (key == STOP_KEY)
            return key;
        if (key == 'A' || key == 'B') {
            write_standard_output(static_cast<char>(key));
            set_text_position(MESSAGE_ROW, 1);
            return key;
        }
    }
}

bool same_inode(const FileIdentity& a, const FileIdentity& b)
{
    return a.present && b.present && a.device == b.device && a.inode == b.inode;
}

int descriptor_of(const StreamHandle& stream) { return stream_descriptor(stream.get()); }

// TEAM.DAT is only read, so a TEAMV3.DAT that is TEAM.DAT under another name (a link to it) is
// never written.
void report_same_file(const std::string& team_path, const std::string& v3_path)
{
    standard_printf("%s is the same file as %s\a\r\n", v3_path.c_str(), team_path.c_str());
}

void report_unable_to_open(const std::string& v3_path, const std::string& reason)
{
    standard_printf("Unable to open %s\r\n", v3_path.c_str());
    report_file_failure("cannot read and write", v3_path, reason);
}

bool confirm_reuse()
{
    screen_printf("Existing V3 TEAM data found.  Defaults for new computer coach\r\n");
    screen_printf("options will come from first team record of V3 data.\r\n");
    return ask_yes_no("Continue") == 1;
}

// An open file of the conversion and the path it was opened by, which the messages name.
struct OpenFile {
    std::FILE* stream;
    const std::string& path;
};

// A record that could not be read or written, named on standard error with the reason.
void report_record_reason(
    RecordTransfer transfer, std::int16_t record_number, const OpenFile& file, SystemError error)
{
    const bool reading = transfer == RecordTransfer::reading;
    const std::string doing = std::string(reading ? "cannot read" : "cannot write") + " record "
        + std::to_string(record_number) + " of";
    report_file_failure(doing.c_str(), file.path,
        reading && error == RECORD_PAST_END ? "the file ends before the record's end"
                                            : system_error_text(error));
}

// get_record and put_record, each failure also said on standard error: whether it went whole.
bool read_record(
    std::int16_t record_number, const OpenFile& file, std::uint8_t* buffer, std::int16_t size)
{
    SystemError error = RECORD_PAST_END;
    if (get_record(record_number, file.stream, buffer, size, &error) == 0)
        return true;
    report_record_reason(RecordTransfer::reading, record_number, file, error);
    return false;
}

bool write_record(
    std::int16_t record_number, const OpenFile& file, const std::uint8_t* buffer, std::int16_t size)
{
    SystemError error = RECORD_PAST_END;
    if (put_record(record_number, file.stream, buffer, size, &error) == RecordResult::done)
        return true;
    report_record_reason(RecordTransfer::writing, record_number, file, error);
    return false;
}

// Teams 2 to count, each written before the next is read; the header's count goes in last, so an
// interrupted run leaves a header that does not claim records it never wrote. After a record that
// could not be written whole the header is left as it was, for the same reason. The exit status;
// `converted` counts the teams read whole and written whole: a team the file ends inside or
// before is written with zeros for what is missing, but it is no team converted.
int convert_teams(const OpenFile& team_file, const OpenFile& v3_file, bool reuse,
    std::int16_t count, int& converted)
{
    bool all_read = true;
    bool all_written = true;
    std::memset(v3_record, 0, sizeof v3_record);
    if (reuse)
        all_read = read_record(2, v3_file, v3_record, TEAM_V3_RECORD_SIZE);
    // A stop at a failure report ends the pass there: the header claims no record after it.
    for (int number = 2; number <= count && !console_stopped(); ++number) {
        const auto record_number = static_cast<std::int16_t>(number);
        const bool read_whole
            = read_record(record_number, team_file, v2_record, TEAM_V2_RECORD_SIZE);
        all_read = all_read && read_whole;
        if (console_stopped())
            break;
        build_v3_team(v2_record, v3_record);
        if (!write_record(record_number, v3_file, v3_record, TEAM_V3_RECORD_SIZE))
            all_written = false;
        else if (read_whole)
            ++converted;
    }
    if (console_stopped() || !all_written)
        return EXIT_FAILED;
    std::uint8_t header_fields[V3_HEADER_FIELDS_SIZE];
    build_v3_header_fields(count, header_fields);
    SystemError error = RECORD_PAST_END;
    if (put_bytes(v3_file.stream, 0, header_fields, sizeof header_fields, 1, &error)
        != RecordResult::done) {
        report_record_reason(RecordTransfer::writing, 1, v3_file, error);
        return EXIT_FAILED;
    }
    return all_read ? EXIT_DONE : EXIT_FAILED;
}

// A new TEAMV3.DAT, made here and so no file of the user's, open for the conversion.
V3File create_v3_file(const std::string& v3_path, StreamHandle& v3_file)
{
    FileHandle created;
    if (create_record_file(v3_path.c_str(), TEAM_V3_RECORD_SIZE, created) != RecordResult::done)
        return V3File::failed;
    v3_file = stream_of(created, FileAccess::read_write);
    if (!v3_file) {
        report_unable_to_open(v3_path, system_error_text(last_system_error()));
        return V3File::failed;
    }
    created.release();
    return V3File::opened;
}

// An existing TEAMV3.DAT, opened for reuse once the user agreed.
V3File open_existing_v3_file(const std::string& team_path, const StreamHandle& team_file,
    const std::string& v3_path, StreamHandle& v3_file)
{
    if (same_inode(identify_open_file(descriptor_of(team_file)), identify_file(v3_path))) {
        report_same_file(team_path, v3_path);
        return V3File::failed;
    }
    if (!confirm_reuse())
        return V3File::declined;
    FileFailure failure;
    const FileOpen opened = open_regular_stream(v3_path, FileAccess::read_write, v3_file, &failure);
    if (opened == FileOpen::interrupted)
        stop_for_signal();
    else if (opened != FileOpen::opened)
        report_unable_to_open(v3_path, failure_text(failure));
    if (opened != FileOpen::opened)
        return V3File::failed;
    return V3File::opened;
}

// Opens both files, asks before an existing TEAMV3.DAT is reused, and converts: the exit status.
int convert_files()
{
    const std::string team_path = find_dos_file("", TEAM_FILE_NAME);
    StreamHandle team_file;
    FileFailure failure;
    const FileOpen opened = open_regular_stream(team_path, FileAccess::read, team_file, &failure);
    if (opened == FileOpen::interrupted) {
        stop_for_signal();
        return EXIT_FAILED;
    }
    if (opened != FileOpen::opened) {
        const std::string reason = failure_text(failure);
        standard_printf("Can't open %s\r\n", team_path.c_str());
        write_standard_output("Run teamconv in the game's folder, where its TEAM.DAT is.\r\n");
        report_file_failure("cannot read", team_path, reason, "run teamconv in the game's folder");
        return EXIT_FAILED;
    }
    // Without its count nothing of TEAM.DAT can be converted, and TEAMV3.DAT is not touched.
    std::int16_t count = 0;
    SystemError error = RECORD_PAST_END;
    if (get_record_count(team_file.get(), count, &error) != 0) {
        report_record_reason(
            RecordTransfer::reading, 1, OpenFile { team_file.get(), team_path }, error);
        return EXIT_FAILED;
    }

    const std::string v3_path = find_dos_file("", V3_FILE_NAME);
    // Anything at the name, a link to nothing included, is reused: only a free name gets a new
    // file.
    const bool reuse = path_exists(v3_path);
    StreamHandle v3_file;
    const V3File v3 = reuse ? open_existing_v3_file(team_path, team_file, v3_path, v3_file)
                            : create_v3_file(v3_path, v3_file);
    if (v3 != V3File::opened)
        return v3 == V3File::declined ? EXIT_DONE : EXIT_FAILED;
    // Looked at again on the open files: the name may have been given to TEAM.DAT meanwhile.
    if (same_inode(identify_open_file(descriptor_of(team_file)),
            identify_open_file(descriptor_of(v3_file)))) {
        report_same_file(team_path, v3_path);
        return EXIT_FAILED;
    }
    int converted = 0;
    const int status = convert_teams(OpenFile { team_file.get(), team_path },
        OpenFile { v3_file.get(), v3_path }, reuse, count, converted);
    if (!console_stopped())
        report_converted(converted, v3_path.c_str());
    return status;
}

}

int run_converter()
{
    show_menu();
    const int key = take_menu_key();
    if (key == 'B' || key == STOP_KEY)
        return EXIT_DONE;
    return convert_files();
}
