// Opening the game's files without blocking, and replacing a file so that it is never lost.
#include "files.h"
#include "files_system.h"

#include "console.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr int LONGEST_LINK_CHAIN = 40;
constexpr const char* TEMPORARY_SUFFIX = ".tmp";

bool same_inode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FileIdentity identity_of(const struct stat& status)
{
    return { true, static_cast<std::uint64_t>(status.st_dev),
        static_cast<std::uint64_t>(status.st_ino), static_cast<std::int64_t>(status.st_size),
        status.st_mtim };
}

std::string folder_of(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// A rename is only lasting once the folder that holds it is on the disk. A file system that
// cannot sync a folder says EINVAL, and there is nothing more to do there.
bool sync_folder(const std::string& path)
{
    const FileHandle folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return false;
    return ::fsync(folder.get()) == 0 || errno == EINVAL;
}

bool sync_file(int descriptor) { return ::fsync(descriptor) == 0 || errno == EINVAL; }

// Locks without waiting. A file system without locks (some network ones) counts as locked, since
// nothing could be done there anyway.
bool try_lock(int descriptor)
{
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return true;
    return errno != EWOULDBLOCK && errno != EINTR;
}

// Why a file that is no regular file cannot be used: a folder as the system says it.
FileFailure not_regular(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return { FileFault::system, EISDIR, {} };
    return { FileFault::not_regular, 0, {} };
}

// Why the temporary file's name, taken by something that could not be opened as a leftover, is
// not the replacement's to take: a link, a folder, a FIFO, or a file it may not write.
FileFailure in_the_way(const std::string& path)
{
    FileFailure failure = last_call_failure();
    struct stat status { };
    if (::lstat(path.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode))
            failure = { FileFault::symbolic_link, 0, {} };
        else if (!S_ISREG(status.st_mode))
            failure = not_regular(status);
    }
    failure.obstacle = path;
    return failure;
}

// The permissions that a new file gets.
mode_t new_file_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}

void FileHandle::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

FileOpen open_regular_file(
    const std::string& path, FileAccess access, FileHandle& file, FileFailure* failure)
{
    file.close();
    FileFailure unasked;
    FileFailure& why = failure != nullptr ? *failure : unasked;
    why = {};
    // Looked at first, so that a device is not even opened; looked at again once open, since the
    // name may have been given to something else in between.
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0) {
        why = last_call_failure();
        end_if_signalled();
        return why.error == ENOENT || why.error == ENOTDIR ? FileOpen::missing : FileOpen::refused;
    }
    if (!S_ISREG(status.st_mode)) {
        why = not_regular(status);
        return FileOpen::refused;
    }
    const int flags
        = (access == FileAccess::read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileHandle opened(::open(path.c_str(), flags));
    if (!opened) {
        why = last_call_failure();
        end_if_signalled();
        return why.error == ENOENT ? FileOpen::missing : FileOpen::refused;
    }
    if (::fstat(opened.get(), &status) != 0) {
        why = last_call_failure();
        return FileOpen::refused;
    }
    if (!S_ISREG(status.st_mode)) {
        why = not_regular(status);
        return FileOpen::refused;
    }
    const int status_flags = ::fcntl(opened.get(), F_GETFL);
    if (status_flags < 0 || ::fcntl(opened.get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
        why = last_call_failure();
        return FileOpen::refused;
    }
    file = std::move(opened);
    return FileOpen::opened;
}

StreamHandle stream_of(FileHandle& file, FileAccess access)
{
    StreamHandle stream(::fdopen(file.get(), access == FileAccess::read ? "rb" : "r+b"));
    if (stream)
        file.release();
    return stream;
}

int stream_descriptor(std::FILE* stream) { return ::fileno(stream); }

bool stream_switches_direction(std::FILE* stream, bool next_is_read)
{
    return next_is_read ? ::__fwriting(stream) != 0 : ::__freading(stream) != 0;
}

StreamHandle open_named_stream(const std::string& path, const char* mode)
{
    return StreamHandle(std::fopen(path.c_str(), mode));
}

bool create_new_file(const std::string& path, FileHandle& file)
{
    file = FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file)
        end_if_signalled();
    return static_cast<bool>(file);
}

long long read_up_to(int descriptor, std::uint8_t* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, bytes + done, size - done);
        if (got < 0 && errno == EINTR) {
            end_if_signalled();
            continue;
        }
        if (got < 0) {
            end_if_signalled();
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

bool write_all(int descriptor, const std::uint8_t* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(descriptor, bytes + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

long long read_parts_at(
    int descriptor, const ReadPart* parts, std::size_t count, std::uint64_t offset)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += parts[i].size;
    std::size_t done = 0;
    while (done < total) {
        // The parts not yet filled, the first of them from where the last read stopped.
        std::array<iovec, MOST_READ_PARTS> vectors {};
        int used = 0;
        std::size_t skip = done;
        for (std::size_t i = 0; i < count && i < MOST_READ_PARTS; ++i) {
            if (skip >= parts[i].size) {
                skip -= parts[i].size;
                continue;
            }
            vectors[static_cast<std::size_t>(used++)]
                = { parts[i].bytes + skip, parts[i].size - skip };
            skip = 0;
        }
        const ssize_t got
            = ::preadv(descriptor, vectors.data(), used, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

long long read_at(int descriptor, std::uint8_t* bytes, std::size_t size, std::uint64_t offset)
{
    const ReadPart whole { bytes, size };
    return read_parts_at(descriptor, &whole, 1, offset);
}

long long file_size(int descriptor)
{
    struct stat status { };
    if (::fstat(descriptor, &status) != 0 || status.st_size < 0)
        return -1;
    return static_cast<long long>(status.st_size);
}

bool path_exists(const std::string& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0;
}

bool is_folder(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string current_folder()
{
    std::error_code unknown;
    const std::filesystem::path folder = std::filesystem::current_path(unknown);
    return unknown || folder.empty() ? std::string(".") : folder.string();
}

void remove_if_same_file(const std::string& path, int descriptor)
{
    struct stat named { };
    struct stat made { };
    if (::lstat(path.c_str(), &named) == 0 && ::fstat(descriptor, &made) == 0
        && same_inode(named, made))
        ::unlink(path.c_str());
}

FileIdentity identify_file(const std::string& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return identity_of(status);
}

FileIdentity identify_open_file(int descriptor)
{
    struct stat status { };
    if (::fstat(descriptor, &status) != 0)
        return {};
    return identity_of(status);
}

bool same_file(const std::string& a, const std::string& b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0
        && same_inode(first, second);
}

std::string resolve_links(const std::string& path)
{
    std::filesystem::path at(path);
    for (int step = 0; step < LONGEST_LINK_CHAIN; ++step) {
        struct stat status { };
        if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 256), '\0');
        const ssize_t length = ::readlink(at.c_str(), link.data(), link.size());
        if (length <= 0)
            break;
        link.resize(static_cast<std::size_t>(length));
        const std::filesystem::path pointed(link);
        at = pointed.is_absolute() ? pointed : at.parent_path() / pointed;
    }
    return at.string();
}

void FileReplacement::abandon()
{
    if (temporary) {
        ::unlink(temporary_path.c_str());
        temporary.close();
    }
}

int FileReplacement::begin(const std::string& path)
{
    abandon();
    written_ok = true;
    failed = {};
    target_path = resolve_links(path);
    struct stat old { };
    const bool exists = ::stat(target_path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        failed = not_regular(old);
        return REPLACE_FAILED;
    }
    // No write bit means "keep this file" to its owner, and root is not exempt.
    if (exists && (old.st_mode & 0222) == 0) {
        failed = { FileFault::system, EACCES, {} };
        return REPLACE_READ_ONLY;
    }
    if (exists && ::access(target_path.c_str(), W_OK) != 0) {
        failed = last_call_failure();
        return REPLACE_READ_ONLY;
    }

    temporary_path = target_path + TEMPORARY_SUFFIX;
    for (int attempt = 0; attempt < 4 && !temporary; ++attempt) {
        FileHandle made(::open(temporary_path.c_str(),
            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (made) {
            // Between the creation and the lock another program may have taken the new file for a
            // leftover and removed it: then it is not ours to write.
            struct stat mine { };
            struct stat named { };
            if (try_lock(made.get()) && ::fstat(made.get(), &mine) == 0
                && ::lstat(temporary_path.c_str(), &named) == 0 && same_inode(mine, named))
                temporary = std::move(made);
            continue;
        }
        if (errno != EEXIST) {
            failed = last_call_failure();
            return REPLACE_FAILED;
        }
        // A temporary file is there: a replacement under way holds its lock, a leftover does not.
        FileHandle left(
            ::open(temporary_path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!left) {
            if (errno == ENOENT)
                continue;
            failed = in_the_way(temporary_path);
            return REPLACE_FAILED;
        }
        struct stat left_status { };
        struct stat named { };
        if (!try_lock(left.get())) {
            failed.fault = FileFault::busy;
            return REPLACE_BUSY;
        }
        if (::fstat(left.get(), &left_status) != 0 || !S_ISREG(left_status.st_mode)) {
            failed = in_the_way(temporary_path);
            return REPLACE_FAILED;
        }
        if (::lstat(temporary_path.c_str(), &named) == 0 && same_inode(left_status, named))
            ::unlink(temporary_path.c_str());
    }
    if (!temporary) {
        failed.fault = FileFault::busy;
        return REPLACE_BUSY;
    }
    if (exists) {
        // Owner and group first: a change of owner may clear the mode's set-id bits. Either may
        // be refused (a file of another user, a file system without owners); the save goes on.
        (void)::fchown(temporary.get(), old.st_uid, old.st_gid);
        (void)::fchmod(temporary.get(), old.st_mode & 07777);
    } else {
        (void)::fchmod(temporary.get(), new_file_mode());
    }
    return REPLACE_DONE;
}

void FileReplacement::retarget(const std::string& path)
{
    target_path = (std::filesystem::path(folder_of(temporary_path))
        / std::filesystem::path(path).filename())
                      .string();
}

int FileReplacement::finish(bool replace, FileIdentity* written)
{
    if (!temporary || !written_ok) {
        abandon();
        return REPLACE_FAILED;
    }
    if (!sync_file(temporary.get())) {
        failed = last_call_failure();
        abandon();
        return REPLACE_FAILED;
    }
    const FileIdentity made = identify_open_file(temporary.get());
    if (replace) {
        if (::rename(temporary_path.c_str(), target_path.c_str()) != 0) {
            failed = last_call_failure();
            abandon();
            return REPLACE_FAILED;
        }
    } else if (::link(temporary_path.c_str(), target_path.c_str()) == 0) {
        ::unlink(temporary_path.c_str());
    } else if (errno == EEXIST) {
        failed = { FileFault::taken, 0, {} };
        return REPLACE_EXISTS;
    } else {
        // A file system without hard links: a rename, once the name is seen to be free.
        struct stat status { };
        if (::lstat(target_path.c_str(), &status) == 0) {
            failed = { FileFault::taken, 0, {} };
            return REPLACE_EXISTS;
        }
        if (::rename(temporary_path.c_str(), target_path.c_str()) != 0) {
            failed = last_call_failure();
            abandon();
            return REPLACE_FAILED;
        }
    }
    temporary.close();
    if (written != nullptr)
        *written = made;
    if (!sync_folder(target_path)) {
        failed = last_call_failure();
        return REPLACE_FAILED;
    }
    return REPLACE_DONE;
}

// keep_backup's way for a file that cannot be read.
int link_backup(const std::string& target, const std::string& backup_path, FileFailure& failure)
{
    if (::link(target.c_str(), backup_path.c_str()) != 0) {
        failure = last_call_failure();
        if (failure.error != EEXIST)
            return BACKUP_FAILED;
        failure = { FileFault::taken, 0, {} };
        return BACKUP_TAKEN;
    }
    if (!sync_folder(backup_path)) {
        failure = last_call_failure();
        return BACKUP_FAILED;
    }
    return BACKUP_KEPT;
}
