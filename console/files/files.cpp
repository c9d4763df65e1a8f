// The parts of the file layer that are the same on every system; the system's own calls are in
// files_posix.cpp and files_windows.cpp.
#include "files.h"
#include "files_system.h"

#include "platform.h"

#include <utility>
#include <vector>

namespace {

// keep_backup needs the three apart: after `failed` it still tries a second link to the file,
// after `interrupted` it stops at once.
enum class WholeRead { read, failed, interrupted };

// Sizes the buffer from the open file and then asks for just that many bytes, so a short read
// shows that the file shrank: 100 bytes measured and 60 read gives `failed`, never a cut copy.
WholeRead read_whole(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    FileHandle file;
    const FileOpen opened = open_regular_file(path, FileAccess::read, file);
    if (opened != FileOpen::opened)
        return opened == FileOpen::interrupted ? WholeRead::interrupted : WholeRead::failed;
    const long long size = file_size(file.get());
    if (size < 0)
        return WholeRead::failed;
    bytes.resize(static_cast<std::size_t>(size));
    const long long got = read_up_to(file.get(), bytes.data(), bytes.size());
    if (got == READ_INTERRUPTED)
        return WholeRead::interrupted;
    // READ_FAILED needs no test of its own: it is negative and so never equals the size. An empty
    // file gives 0 on both sides and counts as read.
    return got == static_cast<long long>(bytes.size()) ? WholeRead::read : WholeRead::failed;
}

}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test a handle moved to itself would close its own descriptor and be left empty.
    if (this != &other) {
        close();
        fd = other.release();
    }
    return *this;
}

// The other window is left with a null mapping, so its destructor unmaps nothing and the pages
// have one owner.
FileWindow::FileWindow(FileWindow&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr))
    , size(std::exchange(other.size, 0))
    , mapping(std::exchange(other.mapping, nullptr))
    , mapping_size(std::exchange(other.mapping_size, 0))
{
}

FileWindow& FileWindow::operator=(FileWindow&& other) noexcept
{
    // The swaps hand this window's old mapping to `taken`, which unmaps it on return. A window
    // moved to itself gets its own mapping back.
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

// The caller's descriptor stays open and its own in every case; only `file` is changed.
Reopen reopen_to_read(int descriptor, FileHandle& file)
{
    file.close();
    if (!open_again(descriptor, file))
        return Reopen::failed;
    const FileIdentity first = identify_open_file(descriptor);
    const FileIdentity again = identify_open_file(file.get());
    // Tested before the comparison, since two identities that could not be had both hold device 0
    // and inode 0 and would pass for one file.
    if (!first.present || !again.present) {
        file.close();
        return Reopen::failed;
    }
    if (first.device != again.device || first.inode != again.inode) {
        file.close();
        return Reopen::other_file;
    }
    return Reopen::opened;
}

// With an obstacle "a.tmp" and a symbolic link there, this gives "a.tmp is in the way: a symbolic
// link". No fault and no obstacle give an empty text.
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
    if (failure.obstacle.empty())
        return reason;
    return failure.obstacle + " is in the way: " + reason;
}

// Meant for a result that is a failure: a pending stop signal replaces whatever is passed in.
FileOpen unless_interrupted(FileOpen result)
{
    return pending_stop_signal() != 0 ? FileOpen::interrupted : result;
}

FileFailure last_call_failure() { return { FileFault::system, last_system_error(), {} }; }

FileOpen open_regular_stream(
    const std::string& path, FileAccess access, StreamHandle& stream, FileFailure* failure)
{
    stream.reset();
    FileHandle file;
    const FileOpen result = open_regular_file(path, access, file, failure);
    if (result != FileOpen::opened)
        return result;
    stream = stream_of(file, access);
    // Read before `file` goes out of scope: it still owns the descriptor when no stream was made,
    // and closing it could change the system's last error.
    if (!stream && failure != nullptr)
        *failure = last_call_failure();
    return stream ? FileOpen::opened : FileOpen::refused;
}

// Two absent files count as the same, one absent and one present as a change. Size and time are
// compared too, so a file rewritten in place is noticed.
bool same_identity(const FileIdentity& a, const FileIdentity& b)
{
    if (!a.present || !b.present)
        return a.present == b.present;
    return a.device == b.device && a.inode == b.inode && a.size == b.size
        && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon()
{
    // An open handle means that the temporary name is still this replacement's. Once the file is
    // in place the handle is closed, and the name may be another program's, so nothing is removed.
    if (temporary)
        remove_temporary(temporary, temporary_path);
}

ReplaceResult FileReplacement::begin(const std::string& path)
{
    abandon();
    written_ok = true;
    failed = {};
    // With the links followed first, the rename replaces the file itself and not a link to it, and
    // the temporary file lies in that file's folder.
    target_path = resolve_links(path);
    temporary_path = target_path + REPLACEMENT_SUFFIX;
    const ReplacedFile old = look_at_target(target_path, failed);
    if (old.state == TargetState::refused)
        return ReplaceResult::failed;
    if (old.state == TargetState::read_only)
        return ReplaceResult::read_only;

    // A few tries, since other programs may take the name or remove a leftover in between.
    for (int attempt = 0; attempt < 4 && !temporary; ++attempt) {
        switch (create_temporary(temporary_path, old, temporary, failed)) {
        // Both go back to the loop's condition: `made` has set `temporary` and ends the loop,
        // `lost` uses up one attempt and tries again.
        case Creation::made:
        case Creation::lost:
            continue;
        case Creation::failed:
            return ReplaceResult::failed;
        case Creation::taken:
            break;
        }
        // A temporary file is there: a replacement under way holds it, a leftover nobody does.
        switch (remove_leftover(temporary_path, failed)) {
        case Leftover::removed:
            break;
        case Leftover::held:
            failed.fault = FileFault::busy;
            return ReplaceResult::busy;
        case Leftover::in_the_way:
            return ReplaceResult::failed;
        }
    }
    if (!temporary) {
        failed.fault = FileFault::busy;
        return ReplaceResult::busy;
    }
    return ReplaceResult::done;
}

bool FileReplacement::write(const std::uint8_t* bytes, std::size_t size)
{
    // After one failed write the later ones are refused, so `failed` keeps the first error and no
    // bytes follow a gap.
    if (!temporary || !written_ok)
        return false;
    written_ok = write_all(temporary.get(), bytes, size);
    if (!written_ok)
        failed = last_call_failure();
    return written_ok;
}

ReplaceResult FileReplacement::commit(FileIdentity* written) { return finish(true, written); }

ReplaceResult FileReplacement::commit_new(FileIdentity* written) { return finish(false, written); }

void FileReplacement::retarget(const std::string& path)
{
    // Only the last part of `path` counts: with the temporary file "/a/x.tmp", "/b/y" becomes
    // "/a/y".
    target_path = path_beside(temporary_path, path);
}

ReplaceResult FileReplacement::finish(bool replace, FileIdentity* written)
{
    if (!temporary || !written_ok) {
        abandon();
        return ReplaceResult::failed;
    }
    const ReplaceResult result
        = put_in_place(temporary, temporary_path, target_path, replace, written, failed);
    // After `exists` the temporary file and its lock are kept, so that the caller can retarget and
    // call commit_new again.
    if (result == ReplaceResult::failed)
        abandon();
    return result;
}

BackupResult keep_backup(
    const std::string& path, const std::string& backup_path, FileFailure* failure)
{
    FileFailure unasked;
    FileFailure& why = failure != nullptr ? *failure : unasked;
    why = {};
    if (path_exists(backup_path)) {
        why.fault = FileFault::taken;
        return BackupResult::taken;
    }
    std::vector<std::uint8_t> bytes;
    const WholeRead read = read_whole(path, bytes);
    if (read == WholeRead::interrupted)
        return BackupResult::interrupted;
    // What cannot be read now is kept as it stands: the same file under a second name.
    if (read == WholeRead::failed)
        return link_backup(resolve_links(path), backup_path, why);
    // Every return below leaves the removal of an unused temporary file to this object's
    // destructor, `exists` included.
    FileReplacement backup;
    if (backup.begin(backup_path) != ReplaceResult::done
        || !backup.write(bytes.data(), bytes.size())) {
        why = backup.failure();
        return BackupResult::failed;
    }
    // Another program may have taken the name since it was looked at.
    const ReplaceResult result = backup.commit_new();
    if (result == ReplaceResult::done)
        return BackupResult::kept;
    why = backup.failure();
    return result == ReplaceResult::exists ? BackupResult::taken : BackupResult::failed;
}
