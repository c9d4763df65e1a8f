// The converter's messages and its yes/no question.
#pragma once

#include "system_error.h"

#include <cstdint>
#include <string>

enum class RecordTransfer { reading, writing };

// Reports a record that could not be read or written, with the bell, and waits for a key, taken
// whole: its code, never 0 (STOP_KEY when the program has to stop).
int report_record_failure(RecordTransfer transfer, std::int16_t record_number);
// "Insufficient memory" and "Cannot create NAME", each with the bell; the creation's failure is
// also reported on standard error with the system's reason (report_file_failure).
void report_no_memory();
void report_cannot_create(const char* file_name, SystemError error);
// Says on standard error, at the end of the run (report_at_end), why a file could not be used:
// "teamconv: DOING NAME in FOLDER: REASON", FOLDER the absolute folder of the path, then
// "; ADVICE" when there is one.
void report_file_failure(const char* doing, const std::string& path, const std::string& reason,
    const char* advice = nullptr);
// The last line of a conversion: how many team records were written whole into the file.
void report_converted(int teams, const char* file_name);

// Asks the question with " (y/n) ? " and returns 1 for yes, 0 for no. The last Y or N typed before
// Enter decides; Enter without one sounds the bell and waits on. A stop counts as no.
int ask_yes_no(const char* question);
