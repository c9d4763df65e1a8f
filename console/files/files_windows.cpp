// Opening the game's files and replacing a file so that it is never lost, on Windows. Descriptors
// are the C runtime's, as everywhere else in the programs; the Win32 calls reach the handle under
// one through _get_osfhandle. Paths come in UTF-8, as the programs take their arguments
// (program_arguments), and go to the wide ("W") calls in UTF-16.
//
// Every file here is opened with FILE_SHARE_DELETE among its sharing modes, so that a file that
// one program reads can still be replaced by another program's save, as on POSIX systems.
//
// Symbolic links are rare on Windows and making one needs rights that a user seldom has, so they
// are not followed by hand: resolve_links gives the path back as it is, and a replacement of a
// link replaces the link.
#include <windows.h>

#include "files.h"
#include "files_system.h"

#include "platform.h"
#include "windows_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <optional>

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a replacement's temporary file is opened for, by its maker and by one that removes it as a
// leftover.
constexpr DWORD TEMPORARY_ACCESS = GENERIC_READ | GENERIC_WRITE | DELETE;
// The most that one call reads or writes: far below what a DWORD or an int can count.
constexpr std::size_t LARGEST_TRANSFER = std::size_t { 1 } << 30;
// File times count 100-nanosecond ticks from 1601.
constexpr std::uint64_t TICKS_PER_SECOND = 10'000'000;
constexpr std::int64_t SECONDS_FROM_1601_TO_1970 = 11'644'473'600;
// The error that a device, a pipe or anything else that is not a file on a disk is refused with,
// for a caller that asks last_system_error why.
constexpr DWORD NOT_A_FILE = ERROR_BAD_DEVICE;

// A Win32 handle with one owner.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE opened)
        : handle(opened)
    {
    }
    ~OwnedHandle()
    {
        if (*this)
            ::CloseHandle(handle);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE get() const { return handle; }
    explicit operator bool() const { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
    HANDLE release()
    {
        const HANDLE given = handle;
        handle = INVALID_HANDLE_VALUE;
        return given;
    }

private:
    HANDLE handle;
};

// The path in UTF-16, as the wide calls take it; none for a path that is no UTF-8: no file has
// such a name.
std::optional<std::wstring> wide(const std::string& path) { return utf16_of(path); }

// Whether the path names a device rather than a file: "NUL", "CON", "COM1" and the like name one
// in every folder, and "\\.\" starts the devices' own names (pipes among them). Such a path is
// not even opened, since opening a device may do something to it.
bool is_device_path(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(
            path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return false;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    return full.rfind(L"\\\\.\\", 0) == 0;
}

bool is_missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
        || error == ERROR_INVALID_NAME;
}

// A folder as the C runtime words it, since Windows has no error of its own for it.
const FileFailure FOLDER_FAILURE { FileFault::system, -EISDIR, {} };

// Another program holds the file and shares it with nobody (or not for what is asked).
bool is_held_elsewhere(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

FileFailure open_failure(DWORD error)
{
    if (is_held_elsewhere(error))
        return { FileFault::in_use, static_cast<SystemError>(error), {} };
    return { FileFault::system, static_cast<SystemError>(error), {} };
}

HANDLE handle_of(int descriptor)
{
    if (descriptor < 0)
        return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

// A C runtime descriptor that owns the handle from then on; the handle stays the caller's when
// none could be made.
FileHandle descriptor_of(OwnedHandle& handle, FileAccess access)
{
    const int flags = (access == FileAccess::read ? _O_RDONLY : 0) | _O_BINARY | _O_NOINHERIT;
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), flags);
    if (descriptor >= 0)
        handle.release();
    return FileHandle(descriptor);
}

// A file on a disk, not a folder: what the programs read and write.
bool is_regular(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information {};
    return ::GetFileType(handle) == FILE_TYPE_DISK
        && ::GetFileInformationByHandle(handle, &information) != 0
        && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Removes the open file itself, whatever name it has now; the handle needs DELETE access. The
// name goes once the last handle to the file is closed.
bool delete_open_file(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition {};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(
               handle, FileDispositionInfo, &disposition, sizeof disposition)
        != 0;
}

std::uint64_t join_words(DWORD high, DWORD low)
{
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& information)
{
    const std::uint64_t ticks = join_words(
        information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime);
    timespec modified {};
    modified.tv_sec = static_cast<time_t>(
        static_cast<std::int64_t>(ticks / TICKS_PER_SECOND) - SECONDS_FROM_1601_TO_1970);
    modified.tv_nsec = static_cast<long>(ticks % TICKS_PER_SECOND * 100);
    // The file index is unique on a volume for NTFS and FAT; ReFS has longer file numbers, of
    // which this is a part.
    return { true, information.dwVolumeSerialNumber,
        join_words(information.nFileIndexHigh, information.nFileIndexLow),
        static_cast<std::int64_t>(join_words(information.nFileSizeHigh, information.nFileSizeLow)),
        modified };
}

FileIdentity identify_handle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information {};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &information))
        return {};
    return identity_of(information);
}

// Sets the time of the last write to now, explicitly: a file system may otherwise stamp it again
// when the handle closes (FAT does), and the file would then look changed to the program that
// wrote it. Not every file system lets the time be set; the file is written all the same.
void settle_write_time(HANDLE handle)
{
    FILETIME now {};
    ::GetSystemTimeAsFileTime(&now);
    FILE_BASIC_INFO times {}; // zero: a time or the attributes that stay as they are
    times.LastWriteTime.QuadPart
        = static_cast<LONGLONG>(join_words(now.dwHighDateTime, now.dwLowDateTime));
    (void)::SetFileInformationByHandle(handle, FileBasicInfo, &times, sizeof times);
}

// Why the temporary file's name, taken by something that could not be taken for a leftover, is
// not the replacement's: a link, a folder, a read-only file, or what the system said.
FileFailure in_the_way(const std::wstring& name, const std::string& path, DWORD error)
{
    FileFailure failure { FileFault::system, static_cast<SystemError>(error), path };
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return failure;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        failure.fault = FileFault::symbolic_link;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        failure.error = FOLDER_FAILURE.error;
    else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        failure.error = ERROR_FILE_READ_ONLY;
    return failure;
}

// Why a move over the target failed. The move fails with "access denied" also when another
// program holds the target open without letting it be removed: that is said as such.
FileFailure move_failure(const std::wstring& target, DWORD error)
{
    if (error == ERROR_ACCESS_DENIED) {
        const OwnedHandle probe(::CreateFileW(target.c_str(), DELETE, SHARE_ALL, nullptr,
            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!probe)
            error = ::GetLastError();
    }
    return open_failure(error);
}

// Where the last component of a path starts: after its last separator, or after a drive ("C:").
std::size_t name_start(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"/\\");
    if (separator != std::wstring::npos)
        return separator + 1;
    return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

}

void FileHandle::close()
{
    if (fd >= 0)
        ::_close(fd);
    fd = -1;
}

FileOpen open_regular_file(
    const std::string& path, FileAccess access, FileHandle& file, FileFailure* failure)
{
    file.close();
    FileFailure unasked;
    FileFailure& why = failure != nullptr ? *failure : unasked;
    why = {};
    const std::optional<std::wstring> name = wide(path);
    if (!name) {
        why = { FileFault::system, ERROR_INVALID_NAME, {} };
        return FileOpen::missing;
    }
    // Looked at first, so that a device or a folder is not even opened; looked at again once
    // open, since the name may have been given to something else in between.
    if (is_device_path(*name)) {
        why.fault = FileFault::not_regular;
        ::SetLastError(NOT_A_FILE);
        return FileOpen::refused;
    }
    const DWORD attributes = ::GetFileAttributesW(name->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        why = open_failure(::GetLastError());
        return unless_interrupted(is_missing(why.error) ? FileOpen::missing : FileOpen::refused);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = FOLDER_FAILURE;
        return FileOpen::refused;
    }
    const DWORD wanted = access == FileAccess::read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    OwnedHandle opened(::CreateFileW(
        name->c_str(), wanted, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened) {
        why = open_failure(::GetLastError());
        return unless_interrupted(is_missing(why.error) ? FileOpen::missing : FileOpen::refused);
    }
    if (!is_regular(opened.get())) {
        why.fault = FileFault::not_regular;
        ::SetLastError(NOT_A_FILE);
        return FileOpen::refused;
    }
    file = descriptor_of(opened, access);
    if (!file)
        why = last_call_failure();
    return file ? FileOpen::opened : FileOpen::refused;
}

StreamHandle stream_of(FileHandle& file, FileAccess access)
{
    StreamHandle stream(::_fdopen(file.get(), access == FileAccess::read ? "rb" : "r+b"));
    if (stream)
        file.release();
    return stream;
}

int stream_descriptor(std::FILE* stream) { return ::_fileno(stream); }

// The C runtime does not tell which way a stream last went, so the caller always seeks.
bool stream_switches_direction(std::FILE*, bool) { return true; }

// Emptied only once it is known to be a file on a disk, so that nothing else is even written to.
FileOpen open_named_stream(const std::string& path, const char* mode, StreamHandle& stream)
{
    stream.reset();
    const bool writing = mode[0] == 'w';
    const std::optional<std::wstring> name = wide(path);
    if (!name) {
        ::SetLastError(ERROR_INVALID_NAME);
        return FileOpen::refused;
    }
    if (is_device_path(*name)) {
        ::SetLastError(NOT_A_FILE);
        return FileOpen::refused;
    }
    OwnedHandle opened(::CreateFileW(name->c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
        SHARE_ALL, nullptr, writing ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened)
        return unless_interrupted(FileOpen::refused);
    if (!is_regular(opened.get())) {
        ::SetLastError(NOT_A_FILE);
        return FileOpen::refused;
    }
    if (writing && !::SetEndOfFile(opened.get()))
        return FileOpen::refused;
    FileHandle file = descriptor_of(opened, writing ? FileAccess::read_write : FileAccess::read);
    stream.reset(::_fdopen(file.get(), mode));
    if (!stream)
        return FileOpen::refused;
    file.release();
    return FileOpen::opened;
}

FileOpen create_new_file(const std::string& path, FileHandle& file)
{
    file.close();
    const std::optional<std::wstring> name = wide(path);
    if (!name || is_device_path(*name))
        return FileOpen::refused;
    // A link at the name counts as a file there, and is not followed to make its target.
    OwnedHandle made(::CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!made)
        return unless_interrupted(FileOpen::refused);
    // Some devices take any creation for an open: such a thing is nothing to write into.
    if (!is_regular(made.get()))
        return FileOpen::refused;
    file = descriptor_of(made, FileAccess::read_write);
    if (!file)
        (void)delete_open_file(made.get());
    return file ? FileOpen::opened : FileOpen::refused;
}

long long read_up_to(int descriptor, std::uint8_t* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const auto part = static_cast<unsigned>(std::min(size - done, LARGEST_TRANSFER));
        const int got = ::_read(descriptor, bytes + done, part);
        if (got < 0)
            return pending_stop_signal() != 0 ? READ_INTERRUPTED : READ_FAILED;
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
        const auto part = static_cast<unsigned>(std::min(size - done, LARGEST_TRANSFER));
        const int written = ::_write(descriptor, bytes + done, part);
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// ReadFile at an offset given in an OVERLAPPED is what pread is on Windows: on a handle opened for
// synchronous use it reads there whatever other threads do with the same handle (the system takes
// their reads one at a time). Unlike pread it leaves the file's position after the bytes read;
// the programs never mix these reads with reads from the position on one descriptor.
long long read_at(int descriptor, std::uint8_t* bytes, std::size_t size, std::uint64_t offset)
{
    const HANDLE handle = handle_of(descriptor);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        OVERLAPPED position {};
        position.Offset = static_cast<DWORD>(at & 0xFFFF'FFFFu);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto part = static_cast<DWORD>(std::min(size - done, LARGEST_TRANSFER));
        DWORD got = 0;
        if (!::ReadFile(handle, bytes + done, part, &got, &position)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return static_cast<long long>(done);
}

bool open_again(int descriptor, FileHandle& file)
{
    OwnedHandle again(::ReOpenFile(handle_of(descriptor), GENERIC_READ, SHARE_ALL, 0));
    if (!again)
        return false;
    file = descriptor_of(again, FileAccess::read);
    return static_cast<bool>(file);
}

bool in_memory(int, std::uint64_t) { return true; }

// A view of a file raises an exception here, not a signal, when its file shrinks under it, and the
// C++ of mingw cannot catch that: files are read, never mapped.
FileWindow::~FileWindow() { }

bool map_window(FileWindow&, int, std::uint64_t, std::size_t) { return false; }

WindowFaultGuard::WindowFaultGuard() { }

WindowFaultGuard::~WindowFaultGuard() { }

bool copy_from_windows(const WindowCopy* copies, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(copies[i].into, copies[i].from, copies[i].size);
    return true;
}

bool map_window_pages(const FileWindow&) { return true; }

long long file_size(int descriptor)
{
    LARGE_INTEGER size {};
    const HANDLE handle = handle_of(descriptor);
    if (handle == INVALID_HANDLE_VALUE || !::GetFileSizeEx(handle, &size) || size.QuadPart < 0)
        return -1;
    return static_cast<long long>(size.QuadPart);
}

bool path_exists(const std::string& path)
{
    const std::optional<std::wstring> name = wide(path);
    return name && ::GetFileAttributesW(name->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_folder(const std::string& path)
{
    const std::optional<std::wstring> name = wide(path);
    if (!name)
        return false;
    const DWORD attributes = ::GetFileAttributesW(name->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string current_folder()
{
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length
            = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0)
            return ".";
        if (length < folder.size()) {
            folder.resize(length);
            break;
        }
        folder.resize(length);
    }
    const std::optional<std::string> text = utf8_of(folder);
    return text ? *text : std::string(".");
}

// The file is compared and removed through one handle, so a file that has taken the name between
// the two is never the one removed.
void remove_if_same_file(const std::string& path, int descriptor)
{
    const std::optional<std::wstring> name = wide(path);
    const FileIdentity made = identify_handle(handle_of(descriptor));
    if (!name || !made.present)
        return;
    const OwnedHandle named(::CreateFileW(name->c_str(), DELETE | FILE_READ_ATTRIBUTES, SHARE_ALL,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!named)
        return;
    const FileIdentity there = identify_handle(named.get());
    if (there.present && there.device == made.device && there.inode == made.inode)
        (void)delete_open_file(named.get());
}

FileIdentity identify_file(const std::string& path)
{
    const std::optional<std::wstring> name = wide(path);
    if (!name || is_device_path(*name))
        return {};
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as well.
    const OwnedHandle opened(::CreateFileW(name->c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!opened)
        return {};
    return identify_handle(opened.get());
}

FileIdentity identify_open_file(int descriptor) { return identify_handle(handle_of(descriptor)); }

bool same_file(const std::string& a, const std::string& b)
{
    const FileIdentity first = identify_file(a);
    const FileIdentity second = identify_file(b);
    return first.present && second.present && first.device == second.device
        && first.inode == second.inode;
}

std::string resolve_links(const std::string& path) { return path; }

// The temporary file is created sharing nothing but FILE_SHARE_DELETE, and held so to the end:
// that is its lock. No other program can open it to read or write (a second replacement takes
// that for a replacement under way), while the move over the target, which needs only DELETE
// access, works on the open file.
//
// Windows has nothing for the owner and group that the POSIX version keeps: the new file gets the
// permissions that its folder passes on. Nor can a folder be synced there: MOVEFILE_WRITE_THROUGH
// is all that asks for the rename to reach the disk.

void remove_temporary(FileHandle& temporary, const std::string&)
{
    (void)delete_open_file(handle_of(temporary.get()));
    temporary.close();
}

ReplacedFile look_at_target(const std::string& path, FileFailure& failure)
{
    const std::optional<std::wstring> target = wide(path);
    if (!target) {
        failure = { FileFault::system, ERROR_INVALID_NAME, {} };
        return { TargetState::refused };
    }
    if (is_device_path(*target)) {
        failure.fault = FileFault::not_regular;
        return { TargetState::refused };
    }
    const DWORD old = ::GetFileAttributesW(target->c_str());
    if (old == INVALID_FILE_ATTRIBUTES)
        return {};
    if ((old & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = FOLDER_FAILURE;
        return { TargetState::refused };
    }
    // The read-only attribute means "keep this file" to its owner.
    if ((old & FILE_ATTRIBUTE_READONLY) != 0) {
        failure = { FileFault::system, ERROR_FILE_READ_ONLY, {} };
        return { TargetState::read_only };
    }
    // A hidden file stays hidden.
    constexpr DWORD KEPT_ATTRIBUTES
        = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    return { TargetState::file, old & KEPT_ATTRIBUTES };
}

Creation create_temporary(
    const std::string& path, const ReplacedFile& old, FileHandle& file, FileFailure& failure)
{
    const std::optional<std::wstring> name = wide(path);
    if (!name) {
        failure = { FileFault::system, ERROR_INVALID_NAME, {} };
        return Creation::failed;
    }
    // The archive attribute is set whatever the old file had: this is new content, which a backup
    // has not seen. The name is not followed if it is a link: a link at the name is something
    // else's.
    OwnedHandle made(::CreateFileW(name->c_str(), TEMPORARY_ACCESS, FILE_SHARE_DELETE, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE | old.mode | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!made) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return Creation::taken;
        failure = { FileFault::system, static_cast<SystemError>(error), {} };
        return Creation::failed;
    }
    file = descriptor_of(made, FileAccess::read_write);
    if (!file) {
        failure = last_call_failure();
        (void)delete_open_file(made.get());
        return Creation::failed;
    }
    return Creation::made;
}

Leftover remove_leftover(const std::string& path, FileFailure& failure)
{
    const std::optional<std::wstring> name = wide(path);
    if (!name) {
        failure = { FileFault::system, ERROR_INVALID_NAME, path };
        return Leftover::in_the_way;
    }
    // Opened with no sharing at all, it is ours alone until it is gone.
    const OwnedHandle left(::CreateFileW(name->c_str(), TEMPORARY_ACCESS, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!left) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return Leftover::removed;
        if (error == ERROR_SHARING_VIOLATION)
            return Leftover::held;
        failure = in_the_way(*name, path, error);
        return Leftover::in_the_way;
    }
    BY_HANDLE_FILE_INFORMATION information {};
    if (::GetFileType(left.get()) != FILE_TYPE_DISK
        || !::GetFileInformationByHandle(left.get(), &information)
        || (information.dwFileAttributes
               & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            != 0) {
        failure = in_the_way(*name, path, ERROR_ACCESS_DENIED);
        return Leftover::in_the_way;
    }
    if (!delete_open_file(left.get())) {
        failure = in_the_way(*name, path, ::GetLastError());
        return Leftover::in_the_way;
    }
    return Leftover::removed;
}

std::string path_beside(const std::string& path, const std::string& name)
{
    const std::optional<std::wstring> wide_path = wide(path);
    const std::optional<std::wstring> wide_name = wide(name);
    std::optional<std::string> joined;
    if (wide_path && wide_name)
        joined = utf8_of(wide_path->substr(0, name_start(*wide_path))
            + wide_name->substr(name_start(*wide_name)));
    // A name that is no path here is kept as given, and the commit fails on it.
    return joined ? *joined : name;
}

ReplaceResult put_in_place(FileHandle& temporary, const std::string& temporary_path,
    const std::string& target, bool replace, FileIdentity* written, FileFailure& failure)
{
    const HANDLE handle = handle_of(temporary.get());
    const std::optional<std::wstring> made_name = wide(temporary_path);
    const std::optional<std::wstring> target_name = wide(target);
    if (!made_name || !target_name) {
        failure = { FileFault::system, ERROR_INVALID_NAME, {} };
        return ReplaceResult::failed;
    }
    if (!::FlushFileBuffers(handle)) {
        failure = last_call_failure();
        return ReplaceResult::failed;
    }
    settle_write_time(handle);
    FileIdentity made = identify_handle(handle);
    // Never std::rename, which does not replace a file on Windows. Without
    // MOVEFILE_REPLACE_EXISTING the move fails where the name is taken, and only then.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!::MoveFileExW(made_name->c_str(), target_name->c_str(), flags)) {
        const DWORD error = ::GetLastError();
        if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
            failure = { FileFault::taken, 0, {} };
            return ReplaceResult::exists;
        }
        failure = move_failure(*target_name, error);
        return ReplaceResult::failed;
    }
    // Asked again of the file under its new name, since on FAT the file index follows the name.
    // The volume stays the one it was on: a move without MOVEFILE_COPY_ALLOWED never leaves it
    // (and Wine forgets the volume of a handle whose file was moved).
    const FileIdentity moved = identify_handle(handle);
    if (moved.present && made.present)
        made = { true, made.device, moved.inode, moved.size, moved.modified };
    temporary.close();
    if (written != nullptr)
        *written = made;
    return ReplaceResult::done;
}

// keep_backup's way for a file that cannot be read.
BackupResult link_backup(
    const std::string& target, const std::string& backup_path, FileFailure& failure)
{
    const std::optional<std::wstring> existing = wide(target);
    const std::optional<std::wstring> backup = wide(backup_path);
    if (!existing || !backup) {
        failure = { FileFault::system, ERROR_INVALID_NAME, {} };
        return BackupResult::failed;
    }
    if (::CreateHardLinkW(backup->c_str(), existing->c_str(), nullptr) != 0)
        return BackupResult::kept;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        failure = { FileFault::taken, 0, {} };
        return BackupResult::taken;
    }
    failure = open_failure(error);
    return BackupResult::failed;
}
