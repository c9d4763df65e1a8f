// Opening the game's files without blocking, and replacing a file so that it is never lost.
#include "files.h"
#include "files_system.h"

#include "platform.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr int LONGEST_LINK_CHAIN = 40;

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
        return unless_interrupted(
            why.error == ENOENT || why.error == ENOTDIR ? FileOpen::missing : FileOpen::refused);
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
        return unless_interrupted(why.error == ENOENT ? FileOpen::missing : FileOpen::refused);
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

FileOpen open_named_stream(const std::string& path, const char* mode, StreamHandle& stream)
{
    stream.reset(std::fopen(path.c_str(), mode));
    return stream ? FileOpen::opened : unless_interrupted(FileOpen::refused);
}

FileOpen create_new_file(const std::string& path, FileHandle& file)
{
    file = FileHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
    return file ? FileOpen::opened : unless_interrupted(FileOpen::refused);
}

long long read_up_to(int descriptor, std::uint8_t* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, bytes + done, size - done);
        if (got < 0 && pending_stop_signal() != 0)
            return READ_INTERRUPTED;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return READ_FAILED;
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

long long read_at(int descriptor, std::uint8_t* bytes, std::size_t size, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got
            = ::pread(descriptor, bytes + done, size - done, static_cast<off_t>(offset + done));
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

long long file_size(int descriptor)
{
    struct stat status { };
    if (::fstat(descriptor, &status) != 0 || status.st_size < 0)
        return -1;
    return static_cast<long long>(status.st_size);
}

// The system's own name for the open file, whatever has become of the name it was opened by.
bool open_again(int descriptor, FileHandle& file)
{
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    file = FileHandle(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return static_cast<bool>(file);
}

bool in_memory(int descriptor, std::uint64_t offset)
{
    // A read of one byte that takes only what is in memory already.
    std::uint8_t first = 0;
    iovec vector { &first, 1 };
    return ::preadv2(descriptor, &vector, 1, static_cast<off_t>(offset), RWF_NOWAIT) >= 0
        || errno != EAGAIN;
}

namespace {

// Where a thread that copies from a window goes back to when a page cannot be had.
thread_local sigjmp_buf* window_fault_return = nullptr;

std::mutex window_guards_mutex;
int window_guards = 0;
struct sigaction bus_error_before { };

// A page of a mapped file beyond its end, or one that the disk could not give, is a SIGBUS. In a
// copy from a window the copy fails; any other SIGBUS is given the action that it had before.
void on_bus_error(int number, siginfo_t* info, void*)
{
    if (window_fault_return != nullptr)
        siglongjmp(*window_fault_return, 1);
    ::sigaction(SIGBUS, &bus_error_before, nullptr);
    // A fault comes again when the handler returns; a signal that was sent does not.
    if (info->si_code <= 0)
        ::raise(number);
}

// A large page on common systems: a PMD's worth on x86-64 and on 64-bit ARM with 4 KB pages.
constexpr std::size_t LARGE_PAGE = std::size_t { 2 } << 20;

// Addresses in an empty part of the address space for `length` bytes from a multiple of
// LARGE_PAGE: reserved, with nothing mapped to them; null when there is no room.
void* reserve_aligned(std::size_t length)
{
    void* reserved = ::mmap(nullptr, length + LARGE_PAGE, PROT_NONE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = (start + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
    if (aligned > start)
        ::munmap(reserved, aligned - start);
    ::munmap(reinterpret_cast<void*>(aligned + length), start + LARGE_PAGE - aligned);
    return reinterpret_cast<void*>(aligned);
}

}

FileWindow::~FileWindow()
{
    if (mapping != nullptr)
        ::munmap(mapping, mapping_size);
}

// A window is mapped from a multiple of LARGE_PAGE in the file to an address that is one too, in
// whole large pages: where the file's pages are in memory as large pages, each is then mapped at
// once instead of page by page, which is most of what reading a mapping costs.
bool map_window(FileWindow& window, int descriptor, std::uint64_t offset, std::size_t size)
{
    const std::uint64_t lead = offset % LARGE_PAGE;
    window.bytes = nullptr;
    window.size = 0;
    if (size == 0 || size > SIZE_MAX - lead - LARGE_PAGE)
        return false;
    const std::size_t length = (lead + size + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
    if (window.mapping_size < length) {
        window = FileWindow {};
        void* reserved = reserve_aligned(length);
        if (reserved == nullptr)
            return false;
        window.mapping = reserved;
        window.mapping_size = length;
    }
    if (::mmap(window.mapping, length, PROT_READ, MAP_SHARED | MAP_FIXED, descriptor,
            static_cast<off_t>(offset - lead))
        == MAP_FAILED) {
        // A mapping over the window's addresses that failed may have left them unmapped, and
        // something else may have been mapped there since: they are left alone.
        window.mapping = nullptr;
        window.mapping_size = 0;
        return false;
    }
    window.bytes = static_cast<const std::uint8_t*>(window.mapping) + lead;
    window.size = size;
    return true;
}

WindowFaultGuard::WindowFaultGuard()
{
    const std::lock_guard lock(window_guards_mutex);
    if (window_guards++ > 0)
        return;
    struct sigaction action { };
    action.sa_sigaction = on_bus_error;
    // Not blocked while handled, since the handler leaves by a jump that keeps the signal mask.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &bus_error_before);
}

WindowFaultGuard::~WindowFaultGuard()
{
    const std::lock_guard lock(window_guards_mutex);
    if (--window_guards == 0)
        ::sigaction(SIGBUS, &bus_error_before, nullptr);
}

namespace {

// Runs `reach` (which reads from windows) so that a page of a window that cannot be had ends it
// and makes this false, while a WindowFaultGuard is held.
template <typename Reach> bool reached_from_windows(Reach reach)
{
    sigjmp_buf fault_return;
    if (sigsetjmp(fault_return, 0) != 0) {
        window_fault_return = nullptr;
        return false;
    }
    window_fault_return = &fault_return;
    // The handler reads it in this thread: the reads stay between the two stores.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    reach();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    window_fault_return = nullptr;
    return true;
}

// Linux maps the pages of a file in memory around the one touched, 64 KB of them at a fault
// (fault_around_bytes): one byte in each such stretch maps them all. Where the file's pages lie in
// larger pieces, those are mapped whole at the first touch, and the later touches cost next to
// nothing.
constexpr std::size_t BYTES_MAPPED_AT_A_FAULT = std::size_t { 64 } << 10;

}

bool copy_from_windows(const WindowCopy* copies, std::size_t count)
{
    return reached_from_windows([&] {
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(copies[i].into, copies[i].from, copies[i].size);
    });
}

bool map_window_pages(const FileWindow& window)
{
    return reached_from_windows([&] {
        const volatile std::uint8_t* bytes = window.bytes;
        for (std::size_t at = 0; at < window.size; at += BYTES_MAPPED_AT_A_FAULT)
            (void)bytes[at];
        if (window.size > 0)
            (void)bytes[window.size - 1];
    });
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

ReplacedFile look_at_target(const std::string& path, FileFailure& failure)
{
    struct stat old { };
    if (::stat(path.c_str(), &old) != 0)
        return {};
    if (!S_ISREG(old.st_mode)) {
        failure = not_regular(old);
        return { TargetState::refused };
    }
    // No write bit means "keep this file" to its owner, and root is not exempt.
    if ((old.st_mode & 0222) == 0) {
        failure = { FileFault::system, EACCES, {} };
        return { TargetState::read_only };
    }
    if (::access(path.c_str(), W_OK) != 0) {
        failure = last_call_failure();
        return { TargetState::read_only };
    }
    return { TargetState::file, static_cast<std::uint32_t>(old.st_mode & 07777),
        static_cast<std::uint32_t>(old.st_uid), static_cast<std::uint32_t>(old.st_gid) };
}

Creation create_temporary(
    const std::string& path, const ReplacedFile& old, FileHandle& file, FileFailure& failure)
{
    FileHandle made(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!made) {
        if (errno == EEXIST)
            return Creation::taken;
        failure = last_call_failure();
        return Creation::failed;
    }
    // Between the creation and the lock another program may have taken the new file for a
    // leftover and removed it: then it is not ours to write.
    struct stat mine { };
    struct stat named { };
    if (!try_lock(made.get()) || ::fstat(made.get(), &mine) != 0
        || ::lstat(path.c_str(), &named) != 0 || !same_inode(mine, named))
        return Creation::lost;
    if (old.state == TargetState::file) {
        // Owner and group first: a change of owner may clear the mode's set-id bits. Either may
        // be refused (a file of another user, a file system without owners); the save goes on.
        (void)::fchown(made.get(), static_cast<uid_t>(old.owner), static_cast<gid_t>(old.group));
        (void)::fchmod(made.get(), static_cast<mode_t>(old.mode));
    } else {
        (void)::fchmod(made.get(), new_file_mode());
    }
    file = std::move(made);
    return Creation::made;
}

Leftover remove_leftover(const std::string& path, FileFailure& failure)
{
    const FileHandle left(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!left) {
        if (errno == ENOENT)
            return Leftover::removed;
        failure = in_the_way(path);
        return Leftover::in_the_way;
    }
    if (!try_lock(left.get()))
        return Leftover::held;
    struct stat left_status { };
    struct stat named { };
    if (::fstat(left.get(), &left_status) != 0 || !S_ISREG(left_status.st_mode)) {
        failure = in_the_way(path);
        return Leftover::in_the_way;
    }
    if (::lstat(path.c_str(), &named) == 0 && same_inode(left_status, named))
        ::unlink(path.c_str());
    return Leftover::removed;
}

void remove_temporary(FileHandle& temporary, const std::string& path)
{
    ::unlink(path.c_str());
    temporary.close();
}

std::string path_beside(const std::string& path, const std::string& name)
{
    return (std::filesystem::path(folder_of(path)) / std::filesystem::path(name).filename())
        .string();
}

ReplaceResult put_in_place(FileHandle& temporary, const std::string& temporary_path,
    const std::string& target, bool replace, FileIdentity* written, FileFailure& failure)
{
    if (!sync_file(temporary.get())) {
        failure = last_call_failure();
        return ReplaceResult::failed;
    }
    const FileIdentity made = identify_open_file(temporary.get());
    if (replace) {
        if (::rename(temporary_path.c_str(), target.c_str()) != 0) {
            failure = last_call_failure();
            return ReplaceResult::failed;
        }
    } else if (::link(temporary_path.c_str(), target.c_str()) == 0) {
        ::unlink(temporary_path.c_str());
    } else if (errno == EEXIST) {
        failure = { FileFault::taken, 0, {} };
        return ReplaceResult::exists;
    } else {
        // A file system without hard links: a rename, once the name is seen to be free.
        struct stat status { };
        if (::lstat(target.c_str(), &status) == 0) {
            failure = { FileFault::taken, 0, {} };
            return ReplaceResult::exists;
        }
        if (::rename(temporary_path.c_str(), target.c_str()) != 0) {
            failure = last_call_failure();
            return ReplaceResult::failed;
        }
    }
    temporary.close();
    if (written != nullptr)
        *written = made;
    if (!sync_folder(target)) {
        failure = last_call_failure();
        return ReplaceResult::failed;
    }
    return ReplaceResult::done;
}

// keep_backup's way for a file that cannot be read.
BackupResult link_backup(
    const std::string& target, const std::string& backup_path, FileFailure& failure)
{
    if (::link(target.c_str(), backup_path.c_str()) != 0) {
        failure = last_call_failure();
        if (failure.error != EEXIST)
            return BackupResult::failed;
        failure = { FileFault::taken, 0, {} };
        return BackupResult::taken;
    }
    if (!sync_folder(backup_path)) {
        failure = last_call_failure();
        return BackupResult::failed;
    }
    return BackupResult::kept;
}
