// The converter's one pass: converts the game's version-2 team file TEAM.DAT into the version-3
// team file TEAMV3.DAT. TEAM.DAT is only read; an existing TEAMV3.DAT is reused after a question,
// and its first team record gives the computer-coach options of every team.
#include "converter.h"

#include "console.h"
#include "dos_files.h"
#include "record_file.h"
#include "team_records.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char TEAM_FILE_NAME[] = "TEAM.DAT";
constexpr char V3_FILE_NAME[] = "TEAMV3.DAT";
constexpr int MESSAGE_ROW = 13;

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
// over, since only A leads to the files and only B is the way out.
int take_menu_key()
{
    for (;;) {
        const int key = fold_key(wait_key());
        if (key == 'A' || key == 'B') {
            write_standard_output(static_cast<char>(key));
            set_text_position(MESSAGE_ROW, 1);
            return key;
        }
    }
}

bool file_exists(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

bool confirm_reuse()
{
    screen_printf("Existing V3 TEAM data found.  Defaults for new computer coach\r\n");
    screen_printf("options will come from first team record of V3 data.\r\n");
    return ask_yes_no("Continue") == 1;
}

// Teams 2 to count, each written before the next is read; the header's count goes in last, so an
// interrupted run leaves a header that does not claim records it never wrote.
void convert_teams(std::FILE* team_file, std::FILE* v3_file, bool reuse, std::int16_t count)
{
    std::memset(v3_record, 0, sizeof v3_record);
    if (reuse)
        get_record(2, v3_file, v3_record, TEAM_V3_RECORD_SIZE);
    for (int number = 2; number <= count; ++number) {
        const auto record_number = static_cast<std::int16_t>(number);
        get_record(record_number, team_file, v2_record, TEAM_V2_RECORD_SIZE);
        build_v3_team(v2_record, v3_record);
        put_record(record_number, v3_file, v3_record, TEAM_V3_RECORD_SIZE);
    }
    std::uint8_t header_fields[V3_HEADER_FIELDS_SIZE];
    build_v3_header_fields(count, header_fields);
    put_bytes(v3_file, 0, header_fields, sizeof header_fields, 1);
}

}

void run_converter()
{
    show_menu();
    if (take_menu_key() == 'B')
        end_program(0);

    const std::string team_path = find_dos_file("", TEAM_FILE_NAME);
    std::FILE* team_file = std::fopen(team_path.c_str(), "rb");
    if (team_file == nullptr) {
        standard_printf("Can't open %s\r\n", team_path.c_str());
        end_program(0);
    }
    const std::int16_t count = get_record_count(team_file);

    const std::string v3_path = find_dos_file("", V3_FILE_NAME);
    const bool reuse = file_exists(v3_path);
    if (reuse) {
        if (!confirm_reuse()) {
            std::fclose(team_file);
            end_program(0);
        }
    } else {
        create_record_file(v3_path.c_str(), TEAM_V3_RECORD_SIZE);
    }
    std::FILE* v3_file = std::fopen(v3_path.c_str(), "r+b");
    if (v3_file == nullptr) {
        std::fclose(team_file);
        standard_printf("Unable to open %s\r\n", v3_path.c_str());
        end_program(0);
    }

    convert_teams(team_file, v3_file, reuse, count);
    std::fclose(team_file);
    std::fclose(v3_file);
    end_program(0);
}
