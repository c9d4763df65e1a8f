// The user's files: a game file is used only when it is a regular file and is opened without
// blocking, and a file that is replaced is never lost on the way, whatever happens to the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "system_error.h"

// An open file descriptor with one owner, closed when the handle goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor)
        : fd(descriptor)
    {
    }
    ~FileHandle() { close(); }
    FileHandle(FileHandle&& other) noexcept
        : fd(other.release())
    {
    }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }
    // Gives the descriptor up without closing it.
    int release();
    void close();

private:
    int fd = -1;
};

struct CloseStream {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using StreamHandle = std::unique_ptr<std::FILE, CloseStream>;

enum class FileOpen {
    opened,
    missing, // no file of that name (or a link to nothing)
    refused, // it is there, but could not be opened or is no regular file
    interrupted, // a request to end the program came while it was tried: the caller stops
};

enum class FileAccess { read, read_write };

// Why the file layer could not do what it was asked, for the message that reports it.
enum class FileFault {
    none,
    system, // a system call failed: see FileFailure::error
    not_regular, // a FIFO, a device or the like stands at the path
    symbolic_link, // a symbolic link stands where only a file of the program's own may be
    in_use, // another program holds the file open and lets nobody replace it (Windows)
    busy, // another program is replacing the same file
    taken, // a file of the name that was to be made is there already
};
struct FileFailure {
    FileFault fault = FileFault::none;
    SystemError error = 0; // for FileFault::system, captured at the call that failed
    // The file that stands in the way, when it is not the one asked for: a temporary file of the
    // replacement's name that is no leftover of an earlier one.
    std::string obstacle;
};
// The failure in words, without a final stop: the system's text ("Permission denied", "Is a
// directory"), or the file layer's own ("not a regular file"), after the obstacle's name.
std::string failure_text(const FileFailure& failure);
// The failure of the system call that just failed (read before anything else calls the system).
FileFailure last_call_failure();

// Opens an existing regular file, or a symlink to one, without blocking: a FIFO, a device or a
// folder is refused and never waited on. An attempt that fails once a signal has asked the program
// to end is the signal's: FileOpen::interrupted. Unless it opens, `failure` (when given) gets why.
FileOpen open_regular_file(
    const std::string& path, FileAccess access, FileHandle& file, FileFailure* failure = nullptr);
// The same as a stdio stream in binary mode.
FileOpen open_regular_stream(const std::string& path, FileAccess access, StreamHandle& stream,
    FileFailure* failure = nullptr);

// Opens a file that the user names (an export's output, an import's input) as std::fopen does,
// in the mode "rb" (to read) or "wb" (made, or emptied, to write); the path is UTF-8 on every
// system. On Windows only a file on a disk is opened: a device (every folder has "NUL", "COM1",
// "nul.txt", and "\\.\" begins the names of pipes and the like) is refused unopened, since there
// a name that looks like a file's may be one. Elsewhere a device or a FIFO is named as such
// ("/dev/stdin", a shell's "<(...)") and is opened as std::fopen opens it, waiting as it waits.
// FileOpen::opened, FileOpen::interrupted, or FileOpen::refused with last_system_error telling
// why (a missing file too).
[[nodiscard]] FileOpen open_named_stream(
    const std::string& path, const char* mode, StreamHandle& stream);

// Creates a new regular file that must not exist yet (a link counts as existing), for reading and
// writing, with the permissions that the umask leaves of 0666: FileOpen::opened, FileOpen::refused
// (last_system_error tells why) or FileOpen::interrupted.
[[nodiscard]] FileOpen create_new_file(const std::string& path, FileHandle& file);

// What read_up_to gives in place of a count.
constexpr long long READ_FAILED = -1;
constexpr long long READ_INTERRUPTED = -2; // a request to end the program came during the read
// Reads up to `size` bytes, fewer only where the file ends: the count, READ_FAILED or
// READ_INTERRUPTED.
long long read_up_to(int descriptor, std::uint8_t* bytes, std::size_t size);
// Writes every byte: false when the file system took fewer.
bool write_all(int descriptor, const std::uint8_t* bytes, std::size_t size);

// Reads up to `size` bytes at `offset` without moving the file's position, so that threads may
// share one descriptor: fewer only where the file ends, -1 on a read error.
long long read_at(int descriptor, std::uint8_t* bytes, std::size_t size, std::uint64_t offset);
// The size of an open file in bytes, or -1 when it cannot be told.
long long file_size(int descriptor);

// Opens the open file once more, to read only, as a descriptor of its own: threads that read side
// by side through one descriptor each cost the system less than through a shared one. `other_file`
// when what opened is not the same file (device and inode), and then `file` stays empty.
enum class Reopen { opened, other_file, failed };
Reopen reopen_to_read(int descriptor, FileHandle& file);
// Whether the byte at `offset` is in memory already, so that a read of it would not wait for the
// disk; true where the system cannot tell.
bool in_memory(int descriptor, std::uint64_t offset);

// A part of an open file mapped into memory to be read: `bytes` holds its `size` bytes from the
// offset asked for, or is null when nothing is mapped. Unmapped when the window goes.
struct FileWindow {
    FileWindow() = default;
    ~FileWindow();
    FileWindow(FileWindow&& other) noexcept;
    FileWindow& operator=(FileWindow&& other) noexcept;
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    void* mapping = nullptr; // where the system put the window's whole pages
    std::size_t mapping_size = 0;
};
// Maps `size` bytes of the file from `offset` for reading, in the place of what `window` held: in
// the same addresses when they have room, which costs the system less than a new mapping. False,
// and an empty window, where this system's programs do not map files (Windows) or the address
// space has no room: the caller reads instead. Before reading a window, hold a WindowFaultGuard
// and copy from it with copy_from_windows.
bool map_window(FileWindow& window, int descriptor, std::uint64_t offset, std::size_t size);

// While one is held, a page of a window that cannot be had (the file shrank since it was mapped,
// or the disk failed) makes copy_from_windows or map_window_pages fail instead of the program
// getting a signal. Any number may be held at once, by any threads.
class WindowFaultGuard {
public:
    WindowFaultGuard();
    ~WindowFaultGuard();
    WindowFaultGuard(const WindowFaultGuard&) = delete;
    WindowFaultGuard& operator=(const WindowFaultGuard&) = delete;
};
struct WindowCopy {
    std::uint8_t* into;
    const std::uint8_t* from; // in a window
    std::size_t size;
};
// Does each copy, in order; false when a page of a window could not be had, and then the copies
// may be part done. Only while a WindowFaultGuard is held.
bool copy_from_windows(const WindowCopy* copies, std::size_t count);
// Has the system map every page of the window now, as many at a time as it maps at one fault: a
// window read so, then copied from, costs less than one whose pages are mapped one fault at a time
// between the copies. False when a page could not be had. Only while a WindowFaultGuard is held.
bool map_window_pages(const FileWindow& window);

// Whether anything stands at the path, a link to nothing included.
bool path_exists(const std::string& path);
// Whether the path names a folder, links followed.
bool is_folder(const std::string& path);
// The absolute path of the current folder, for messages; "." when it cannot be told.
std::string current_folder();
// Removes the file at the path when it is still the open file (one made here), not another that
// has taken its name since.
void remove_if_same_file(const std::string& path, int descriptor);

// The open file as a stdio stream in binary mode, which then owns it; an empty handle (and the
// file still the caller's) when no stream could be made.
StreamHandle stream_of(FileHandle& file, FileAccess access);
// The descriptor under a stream.
int stream_descriptor(std::FILE* stream);
// Whether a stream whose next transfer goes the given way needs a seek first, as the C library
// asks between reading and writing: true where the library cannot tell.
bool stream_switches_direction(std::FILE* stream, bool next_is_read);

// Which file stands at a path (links followed), to notice that another program replaced, changed,
// created or removed it.
struct FileIdentity {
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0; // the file's number on its device (on Windows, its file index)
    std::int64_t size = 0;
    timespec modified {};
};
FileIdentity identify_file(const std::string& path);
FileIdentity identify_open_file(int descriptor);
bool same_identity(const FileIdentity& a, const FileIdentity& b);
// True when both paths name one file (one device and inode), links followed.
bool same_file(const std::string& a, const std::string& b);

// The file that a path finally names, its symlinks followed (a link to nothing gives the path it
// points to). A path without links comes back unchanged.
std::string resolve_links(const std::string& path);

// How FileReplacement::begin and its commits went.
enum class [[nodiscard]] ReplaceResult {
    done = 0,
    failed = 1, // nothing was changed
    busy = 2, // another program is replacing the same file
    read_only = 3, // the file has no write bit or may not be written
    exists = 4, // commit_new: a file of that name appeared
};

// The name of a replacement's temporary file is the target's with this after it.
constexpr const char* REPLACEMENT_SUFFIX = ".tmp";

// A new version of a file, written beside the file that the path finally names (through its
// links) under one fixed temporary name, synced, renamed over it and the folder synced; the new
// file keeps the old one's owner, group and mode where the process may set them. The temporary
// file is locked while it is written, so two programs never write into one, and a temporary file
// that a killed program left is removed by the next replacement; something else at that name (a
// link, a folder) is left alone and named in the failure. Until commit nothing but the temporary
// file is touched; a replacement that goes without commit removes it.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    ReplaceResult begin(const std::string& path);
    // The file that will be replaced, the path's links followed.
    const std::string& target() const { return target_path; }
    bool write(const std::uint8_t* bytes, std::size_t size);
    // Replaces the target; the identity of the new file is kept for the caller.
    ReplaceResult commit(FileIdentity* written = nullptr);
    // Puts the new file in place only when no file of the target's name exists: `exists`
    // otherwise, and the temporary file stays for another name.
    ReplaceResult commit_new(FileIdentity* written = nullptr);
    // Moves the new file to another name in the same folder, replacing nothing.
    void retarget(const std::string& path);
    // Why the last begin, write or commit that did not succeed failed.
    const FileFailure& failure() const { return failed; }

private:
    ReplaceResult finish(bool replace, FileIdentity* written);
    void abandon();

    std::string target_path;
    std::string temporary_path;
    FileHandle temporary;
    bool written_ok = true;
    FileFailure failed;
};

// How keep_backup went.
enum class [[nodiscard]] BackupResult {
    kept = 0,
    taken = 1, // something has the backup's name already: it is left alone
    failed = 2,
    interrupted = 3, // a request to end the program came while the file was read
};

// Keeps the file at `path` whole under `backup_path`, which must be free: as a copy of its bytes,
// or, when they cannot be read, as a second link to the same file where the file system allows
// it. An older backup is never replaced. Unless the backup is kept, `failure` (when given) gets
// why.
BackupResult keep_backup(
    const std::string& path, const std::string& backup_path, FileFailure* failure = nullptr);
