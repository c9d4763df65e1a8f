// The parts of the file layer that are the same on every system; the system's own calls are in
// files_posix.cpp and files_windows.cpp.
#include "files.h"
#include "files_system.h"

#include <utility>
#include <vector>

namespace {

// Moves descriptors and file windows between owners, turns failures into words and keeps backups,
// leaving the system's own calls to functions declared elsewhere. The whole-file read here takes
// the size first and succeeds only when that many bytes arrive, so a file that shrinks meanwhile
// counts as unreadable. keep_backup uses it to copy a file through a FileReplacement, and gives
// the file a second name when it cannot be read. Reasons travel as FileFailure values, recorded
// right after the failing call and worded later by failure_text.
bool read_whole(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    FileHandle file;
    if (open_regular_file(path, FileAccess::read, file) != FileOpen::opened)
        return false;
    const long long size = file_size(file.get());
    if (size < 0)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    return read_up_to(file.get(), bytes.data(), bytes.size())
        == static_cast<long long>(bytes.size());
}

}

// The handle's own descriptor is closed before the other's is taken. Without the self check,
// assigning a handle to itself would close the descriptor it should keep.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd = other.release();
    }
    return *this;
}

// The source is left empty, so two windows never hold the same mapping.
FileWindow::FileWindow(FileWindow&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr))
    , size(std::exchange(other.size, 0))
    , mapping(std::exchange(other.mapping, nullptr))
    , mapping_size(std::exchange(other.mapping_size, 0))
{
}

// The old mapping is swapped into the local window and goes with it on return. Assigning a window
// to itself also works: its contents move out and are swapped back.
FileWindow& FileWindow::operator=(FileWindow&& other) noexcept
{
    FileWindow taken(std::move(other));
    std::swap(bytes, taken.bytes);
    std::swap(size, taken.size);
    std::swap(mapping, taken.mapping);
    std::swap(mapping_size, taken.mapping_size);
    return *this;
}

int FileHandle::release()
{
    const int descriptor = fd;
    fd = -1;
    return descriptor;
}

Reopen reopen_to_read(int descriptor, FileHandle& file)
{
    file.close();
    if (!open_again(descriptor, file))
        return Reopen::failed;
    const FileIdentity first = identify_open_file(descriptor);
    const FileIdentity again = identify_open_file(file.get());
    if (!first.present || !again.present) {
        file.close();
        return Reopen::failed;
    }
    // Only device and inode are compared, because size and time may change between the two looks
    // while the file is still the same one.
    if (first.device != again.device || first.inode != again.inode) {
        file.close();
        return Reopen::other_file;
    }
    return Reopen::opened;
}

std::string failure_text(const FileFailure& failure)
{
    std::string reason;
    switch (failure.fault) {
    case FileFault::none:
        break;
    case FileFault::system:
        reason = system_error_text(failure.error);
        break;
    case FileFault::not_regular:
        reason = "not a regular file";
        break;
    case FileFault::symbolic_link:
        reason = "a symbolic link";
        break;
    case FileFault::in_use:
        reason = "in use by another program";
        break;
    case FileFault::busy:
        reason = "another program is saving it";
        break;
    case FileFault::taken:
        reason = "a file of that name is there already";
        break;
    }
    // With the obstacle "a.tmp" and the fault symbolic_link, the text is "a.tmp is in the way: a
    // symbolic link".
    if (failure.obstacle.empty())
        return reason;
    return failure.obstacle + " is in the way: " + reason;
}

// Call it directly after the call that failed, before another system call can change the error.
FileFailure last_call_failure() { return { FileFault::system, last_system_error(), {} }; }

FileOpen open_regular_stream(
    const std::string& path, FileAccess access, StreamHandle& stream, FileFailure* failure)
{
    stream.reset();
    FileHandle file;
    const FileOpen result = open_regular_file(path, access, file, failure);
    if (result != FileOpen::opened)
        return result;
    // On success the stream owns the descriptor. Otherwise the local handle still does and closes
    // it on return, after the error has been noted.
    stream = stream_of(file, access);
    if (!stream && failure != nullptr)
        *failure = last_call_failure();
    return stream ? FileOpen::opened : FileOpen::refused;
}

bool same_identity(const FileIdentity& a, const FileIdentity& b)
{
    // Two absent files count as the same, an absent and a present one as different.
    if (!a.present || !b.present)
        return a.present == b.present;
    return a.device == b.device && a.inode == b.inode && a.size == b.size
        && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

FileReplacement::~FileReplacement() { abandon(); }

bool FileReplacement::write(const std::uint8_t* bytes, std::size_t size)
{
    // After one failed write all later ones are refused, so the recorded failure remains that of
    // the first and no bytes follow a gap.
    if (!temporary || !written_ok)
        return false;
    written_ok = write_all(temporary.get(), bytes, size);
    if (!written_ok)
        failed = last_call_failure();
    return written_ok;
}

int FileReplacement::commit(FileIdentity* written) { return finish(true, written); }

int FileReplacement::commit_new(FileIdentity* written) { return finish(false, written); }

int keep_backup(const std::string& path, const std::string& backup_path, FileFailure* failure)
{
    FileFailure unasked;
    // Reasons can be stored without a check at each step, even when the caller passed nullptr.
    FileFailure& why = failure != nullptr ? *failure : unasked;
    why = {};
    // This early look spares a needless copy; the commit below decides for good.
    if (path_exists(backup_path)) {
        why.fault = FileFault::taken;
        return BACKUP_TAKEN;
    }
    std::vector<std::uint8_t> bytes;
    // Links are resolved first, so the second name goes to the file itself and not to a symlink
    // that leads to it.
    if (!read_whole(path, bytes)) {
        // What cannot be read now is kept as it stands: the same file under a second name.
        return link_backup(resolve_links(path), backup_path, why);
    }
    FileReplacement backup;
    // The write is tried only after begin has succeeded. On each early return the destructor
    // abandons the replacement, so the reason is copied out before that.
    if (backup.begin(backup_path) != REPLACE_DONE || !backup.write(bytes.data(), bytes.size())) {
        why = backup.failure();
        return BACKUP_FAILED;
    }
    // Another program may have taken the name since it was looked at.
    const int result = backup.commit_new();
    if (result == REPLACE_DONE)
        return BACKUP_KEPT;
    why = backup.failure();
    return result == REPLACE_EXISTS ? BACKUP_TAKEN : BACKUP_FAILED;
}
