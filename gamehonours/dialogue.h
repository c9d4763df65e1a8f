// The pieces every screen of gamehonours shares: its colours, lines, prompts, the error screens
// and the reading of a typed number.
#pragma once

#include <string>
#include <string_view>

constexpr int PROGRAM_TEXT_COLOR = 9; // light blue
constexpr int PROGRAM_BACKGROUND_COLOR = 0;

constexpr const char* BAD_PATH_MESSAGE = "BAD PATH OR FILENAME DOES NOT EXIST";
constexpr const char* DAMAGED_FILE_MESSAGE = "DAMAGED FILE OR BAD FILE READ";
constexpr const char* NOT_NUMERIC_MESSAGE = "INPUT FOR GAME NUMBER MUST BE NUMERIC";

// The command line after the program name: the arguments joined by single blanks.
std::string command_line_text(int argc, const char* const* argv);
// True when the text, leading blanks skipped and a to z folded to upper case, is exactly "/CHECK".
bool check_switch_given(std::string_view command_line);

void use_program_colors();
// Writes the text and a line end at the cursor.
void write_line(std::string_view text);
// A number as the game shows it: a blank or a minus sign, the digits, one trailing blank.
std::string signed_number_text(int value);
// The text without the blanks and tabs around it.
std::string trim_blanks(std::string_view text);
// Writes the prompt and "? ", then reads one line and gives it without the blanks around it.
std::string prompt_answer(std::string_view prompt);

// Clears the screen, writes the message at row 8, column 12 and waits for any key.
void show_error_screen(const char* message);

// A whole number is, blanks around it aside, an optional sign and decimal digits. Its value is
// kept to -99,999 to 99,999, which still tells every number outside the 16-bit range from those
// inside it. False for any other text.
bool parse_whole_number(std::string_view text, int& value);
