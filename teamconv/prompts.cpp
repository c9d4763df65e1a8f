// The converter's messages and its yes/no question.
#include "prompts.h"

#include "ascii_case.h"
#include "console.h"
#include "files.h"

#include <system_error>

namespace {

constexpr char BELL = '\a';

}

// get_record hands the returned key code on as its own failure result, where 0 means a whole
// record was read, so this must not return 0.
int report_record_failure(RecordTransfer transfer, std::int16_t record_number)
{
    write_standard_output(BELL);
    standard_printf(transfer == RecordTransfer::reading ? "Error reading record # %d\r\n"
                                                        : "Error writing record # %d\r\n",
        record_number);
    write_standard_output("Press a key.\r\n");
    return wait_key();
}

void report_no_memory() { write_standard_output("Insufficient memory\a\r\n"); }

void report_cannot_create(const char* file_name, SystemError error)
{
    standard_printf("Cannot create %s\a\r\n", file_name);
    report_file_failure("cannot create", file_name, system_error_text(error));
}

void report_file_failure(
    const char* doing, const std::string& path, const std::string& reason, const char* advice)
{
    // The team files are found in the current folder by their bare names.
    const std::size_t cut = path.find_last_of("/\\");
    // A bare TEAM.DAT has no separator and gets the current folder; data/TEAM.DAT splits into data
    // and TEAM.DAT.
    const std::string folder = cut == std::string::npos ? current_folder() : path.substr(0, cut);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::string line
        = std::string("teamconv: ") + doing + " " + name + " in " + folder + ": " + reason;
    if (advice != nullptr)
        line += std::string("; ") + advice;
    report_at_end(line);
}

void report_converted(int teams, const char* file_name)
{
    if (teams == 0)
        standard_printf("No teams converted into %s.\r\n", file_name);
    else
        standard_printf(
            "%d team%s converted into %s.\r\n", teams, teams == 1 ? "" : "s", file_name);
}

int ask_yes_no(const char* question)
{
    screen_printf("%s (y/n) ? ", question);
    // The place just after the question is kept, so that each answer is drawn over the one before
    // it.
    const TextPosition field = get_text_position();
    int answer = 0;
    for (;;) {
        const int key = fold_to_upper(get_key());
        // open_existing_v3_file takes this 0 as a refusal and leaves the existing file unopened.
        if (key == STOP_KEY)
            return 0;
        if (key == ENTER_KEY) {
            if (answer == 'Y' || answer == 'N') {
                out_text("\r\n");
                return answer == 'Y' ? 1 : 0;
            }
            out_text("   ");
            set_text_position(field.row, field.column);
            write_standard_output(BELL);
            continue;
        }
        // Any key but Enter replaces the answer, even one that is neither Y nor N: Y, then X, then
        // Enter sounds the bell and the loop goes on.
        answer = key;
        // Each text is three characters wide, so "No " or the blanks fully cover an earlier "Yes".
        out_text(answer == 'Y' ? "Yes" : answer == 'N' ? "No " : "   ");
        set_text_position(field.row, field.column);
    }
}
