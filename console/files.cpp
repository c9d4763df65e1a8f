// Opening the game's files without blocking, and replacing a file so that it is never lost.
#include "files.h"

#include "console.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int LONGEST_LINK_CHAIN = 40;
constexpr const char* TEMPORARY_SUFFIX = ".tmp";

bool same_inode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FileIdentity identity_of(const struct stat& status)
{
    return { true, status.st_dev, status.st_ino, status.st_size, status.st_mtim };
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

// The permissions that a new file gets.
mode_t new_file_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool read_whole(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    FileHandle file;
    if (open_regular_file(path, FileAccess::read, file) != FileOpen::opened)
        return false;
    struct stat status { };
    if (::fstat(file.get(), &status) != 0 || status.st_size < 0)
        return false;
    bytes.resize(static_cast<std::size_t>(status.st_size));
    return read_up_to(file.get(), bytes.data(), bytes.size())
        == static_cast<long long>(bytes.size());
}

}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd = other.release();
    }
    return *this;
}

int FileHandle::release()
{
    const int descriptor = fd;
    fd = -1;
    return descriptor;
}

void FileHandle::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

FileOpen open_regular_file(const std::string& path, FileAccess access, FileHandle& file)
{
    file.close();
    // Looked at first, so that a device is not even opened; looked at again once open, since the
    // name may have been given to something else in between.
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0) {
        end_if_signalled();
        return errno == ENOENT || errno == ENOTDIR ? FileOpen::missing : FileOpen::refused;
    }
    if (!S_ISREG(status.st_mode))
        return FileOpen::refused;
    const int flags
        = (access == FileAccess::read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileHandle opened(::open(path.c_str(), flags));
    if (!opened) {
        end_if_signalled();
        return errno == ENOENT ? FileOpen::missing : FileOpen::refused;
    }
    if (::fstat(opened.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileOpen::refused;
    const int status_flags = ::fcntl(opened.get(), F_GETFL);
    if (status_flags < 0 || ::fcntl(opened.get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0)
        return FileOpen::refused;
    file = std::move(opened);
    return FileOpen::opened;
}

FileOpen open_regular_stream(const std::string& path, FileAccess access, StreamHandle& stream)
{
    stream.reset();
    FileHandle file;
    const FileOpen result = open_regular_file(path, access, file);
    if (result != FileOpen::opened)
        return result;
    stream.reset(::fdopen(file.get(), access == FileAccess::read ? "rb" : "r+b"));
    if (!stream)
        return FileOpen::refused;
    file.release();
    return FileOpen::opened;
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

bool same_identity(const FileIdentity& a, const FileIdentity& b)
{
    if (!a.present || !b.present)
        return a.present == b.present;
    return a.device == b.device && a.inode == b.inode && a.size == b.size
        && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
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

FileReplacement::~FileReplacement() { abandon(); }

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
    target_path = resolve_links(path);
    struct stat old { };
    const bool exists = ::stat(target_path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return REPLACE_FAILED;
    // No write bit means "keep this file" to its owner, and root is not exempt.
    if (exists && ((old.st_mode & 0222) == 0 || ::access(target_path.c_str(), W_OK) != 0))
        return REPLACE_READ_ONLY;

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
        if (errno != EEXIST)
            return REPLACE_FAILED;
        // A temporary file is there: a replacement under way holds its lock, a leftover does not.
        FileHandle left(
            ::open(temporary_path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!left) {
            if (errno == ENOENT)
                continue;
            return REPLACE_FAILED;
        }
        struct stat left_status { };
        struct stat named { };
        if (!try_lock(left.get()))
            return REPLACE_BUSY;
        if (::fstat(left.get(), &left_status) == 0 && S_ISREG(left_status.st_mode)
            && ::lstat(temporary_path.c_str(), &named) == 0 && same_inode(left_status, named))
            ::unlink(temporary_path.c_str());
    }
    if (!temporary)
        return REPLACE_BUSY;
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

bool FileReplacement::write(const std::uint8_t* bytes, std::size_t size)
{
    if (!temporary || !written_ok)
        return false;
    written_ok = write_all(temporary.get(), bytes, size);
    return written_ok;
}

int FileReplacement::commit(FileIdentity* written) { return finish(true, written); }

int FileReplacement::commit_new(FileIdentity* written) { return finish(false, written); }

int FileReplacement::finish(bool replace, FileIdentity* written)
{
    if (!temporary || !written_ok || !sync_file(temporary.get())) {
        abandon();
        return REPLACE_FAILED;
    }
    const FileIdentity made = identify_open_file(temporary.get());
    if (replace) {
        if (::rename(temporary_path.c_str(), target_path.c_str()) != 0) {
            abandon();
            return REPLACE_FAILED;
        }
    } else if (::link(temporary_path.c_str(), target_path.c_str()) == 0) {
        ::unlink(temporary_path.c_str());
    } else if (errno == EEXIST) {
        return REPLACE_EXISTS;
    } else {
        // A file system without hard links: a rename, once the name is seen to be free.
        struct stat status { };
        if (::lstat(target_path.c_str(), &status) == 0)
            return REPLACE_EXISTS;
        if (::rename(temporary_path.c_str(), target_path.c_str()) != 0) {
            abandon();
            return REPLACE_FAILED;
        }
    }
    temporary.close();
    if (written != nullptr)
        *written = made;
    return sync_folder(target_path) ? REPLACE_DONE : REPLACE_FAILED;
}

bool keep_backup(const std::string& path, const std::string& backup_path)
{
    std::vector<std::uint8_t> bytes;
    if (read_whole(path, bytes)) {
        FileReplacement backup;
        return backup.begin(backup_path) == REPLACE_DONE && backup.write(bytes.data(), bytes.size())
            && backup.commit() == REPLACE_DONE;
    }
    // What cannot be read now is kept as it stands: the same file under a second name.
    const std::string target = resolve_links(path);
    if (::unlink(backup_path.c_str()) != 0 && errno != ENOENT)
        return false;
    return ::link(target.c_str(), backup_path.c_str()) == 0 && sync_folder(backup_path);
}
