// What the shared part of the file layer (files.cpp) takes from each system's own files_*.cpp,
// beyond files.h. For those files only.
#pragma once

#include "files.h"

#include <cstdint>
#include <string>

// Gives the file at `target` the second name `backup_path`, without copying it and never in place
// of a file of that name: taken then. Unless it is kept, `failure` gets why.
BackupResult link_backup(
    const std::string& target, const std::string& backup_path, FileFailure& failure);
// Opens the file under the descriptor again, to read only, without looking at what opened.
bool open_again(int descriptor, FileHandle& file);

// The steps of a FileReplacement, whose order and retries files.cpp keeps.

enum class TargetState {
    missing, // nothing there: the replacement makes the file
    file, // a regular file that may be replaced
    refused, // a folder, a device, or a name that the system cannot hold
    read_only, // a file that its owner keeps from being written
};
// The file that a replacement replaces, and what the new file keeps of it.
struct ReplacedFile {
    TargetState state = TargetState::missing;
    std::uint32_t mode = 0; // the mode on POSIX, the attributes kept on Windows
    std::uint32_t owner = 0; // POSIX only, as is the group
    std::uint32_t group = 0;
};
// Looks at the replacement's target (its links already followed); unless the replacement may go
// on, `failure` gets why.
ReplacedFile look_at_target(const std::string& path, FileFailure& failure);

enum class Creation {
    made, // the handle holds the new file, locked, with what it keeps of the old one
    lost, // made, but another program took it for a leftover and removed it in between
    taken, // something has the name already
    failed, // `failure` says why
};
// Creates the temporary file at `path`, which must not exist yet; a link there is not followed.
Creation create_temporary(
    const std::string& path, const ReplacedFile& old, FileHandle& file, FileFailure& failure);

enum class Leftover {
    removed, // a leftover of a replacement that went without finishing is gone (or went itself)
    held, // a replacement under way holds it
    in_the_way, // something else has the name: `failure` names it and says what it is
};
// Removes the temporary file at `path` when nobody holds it and it is a regular file.
Leftover remove_leftover(const std::string& path, FileFailure& failure);

// Puts the written temporary file in place of `target` (replacing a file there only when
// `replace`), closing the handle once it is there; `written` (when given) gets the new file's
// identity then. On `failed` with the handle still open, the caller removes the temporary file;
// on `exists` it stays for another name.
ReplaceResult put_in_place(FileHandle& temporary, const std::string& temporary_path,
    const std::string& target, bool replace, FileIdentity* written, FileFailure& failure);

// Removes the temporary file that the handle holds, and closes it.
void remove_temporary(FileHandle& temporary, const std::string& path);

// The path of `name`'s last component in the folder that holds `path`.
std::string path_beside(const std::string& path, const std::string& name);
// What an open that failed gives: FileOpen::interrupted once a signal has asked the program to end,
// since the failure is then the signal's, and `result` before.
FileOpen unless_interrupted(FileOpen result);
