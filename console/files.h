// The user's files: a game file is used only when it is a regular file and is opened without
// blocking, and a file that is replaced is never lost on the way, whatever happens to the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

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
};

enum class FileAccess { read, read_write };

// Opens an existing regular file, or a symlink to one, without blocking: a FIFO, a device or a
// folder is refused and never waited on. When a signal that ends the program came during the
// attempt, the program ends with 128 + its number instead of taking it for a failed open.
FileOpen open_regular_file(const std::string& path, FileAccess access, FileHandle& file);
// The same as a stdio stream in binary mode.
FileOpen open_regular_stream(const std::string& path, FileAccess access, StreamHandle& stream);

// Opens a file that the user names (an export's output, an import's input) as std::fopen does,
// in the mode "rb" (to read) or "wb" (made, or emptied, to write); the path is UTF-8 on every
// system. On Windows only a file on a disk is opened: a device (every folder has "NUL", "COM1",
// "nul.txt", and "\\.\" begins the names of pipes and the like) is refused unopened, since there
// a name that looks like a file's may be one. Elsewhere a device or a FIFO is named as such
// ("/dev/stdin", a shell's "<(...)") and is opened as std::fopen opens it. An empty handle when
// it is not opened, with last_system_error telling why.
StreamHandle open_named_stream(const std::string& path, const char* mode);

// Creates a new regular file that must not exist yet (a link counts as existing), for reading and
// writing, with the permissions that the umask leaves of 0666.
bool create_new_file(const std::string& path, FileHandle& file);

// Reads up to `size` bytes, fewer only where the file ends: the count, or -1 on a read error.
long long read_up_to(int descriptor, std::uint8_t* bytes, std::size_t size);
// Writes every byte: false when the file system took fewer.
bool write_all(int descriptor, const std::uint8_t* bytes, std::size_t size);

// Reads up to `size` bytes at `offset` without moving the file's position, so that threads may
// share one descriptor: fewer only where the file ends, -1 on a read error.
long long read_at(int descriptor, std::uint8_t* bytes, std::size_t size, std::uint64_t offset);
// One part of the buffers that read_parts_at fills in order.
struct ReadPart {
    std::uint8_t* bytes;
    std::size_t size;
};
constexpr std::size_t MOST_READ_PARTS = 64;
// As read_at, into up to MOST_READ_PARTS buffers one after the other with as few system calls as
// the system allows.
long long read_parts_at(
    int descriptor, const ReadPart* parts, std::size_t count, std::uint64_t offset);
// The size of an open file in bytes, or -1 when it cannot be told.
long long file_size(int descriptor);

// Whether anything stands at the path, a link to nothing included.
bool path_exists(const std::string& path);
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

// Results of FileReplacement::begin and commit.
constexpr int REPLACE_DONE = 0;
constexpr int REPLACE_FAILED = 1; // nothing was changed
constexpr int REPLACE_BUSY = 2; // another program is replacing the same file
constexpr int REPLACE_READ_ONLY = 3; // the file has no write bit or may not be written
constexpr int REPLACE_EXISTS = 4; // commit_new: a file of that name appeared

// A new version of a file, written beside the file that the path finally names (through its
// links) under one fixed temporary name, synced, renamed over it and the folder synced; the new
// file keeps the old one's owner, group and mode where the process may set them. The temporary
// file is locked while it is written, so two programs never write into one, and a temporary file
// that a killed program left is removed by the next replacement. Until commit nothing but the
// temporary file is touched; a replacement that goes without commit removes it.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    int begin(const std::string& path);
    // The file that will be replaced, the path's links followed.
    const std::string& target() const { return target_path; }
    bool write(const std::uint8_t* bytes, std::size_t size);
    // Replaces the target; the identity of the new file is kept for the caller.
    int commit(FileIdentity* written = nullptr);
    // Puts the new file in place only when no file of the target's name exists: REPLACE_EXISTS
    // otherwise, and the temporary file stays for another name.
    int commit_new(FileIdentity* written = nullptr);
    // Moves the new file to another name in the same folder, replacing nothing.
    void retarget(const std::string& path);

private:
    int finish(bool replace, FileIdentity* written);
    void abandon();

    std::string target_path;
    std::string temporary_path;
    FileHandle temporary;
    bool written_ok = true;
};

// Keeps the file at `path` whole under `backup_path` (replacing an older backup): as a second link
// to the same file where the file system allows it, otherwise as a copy. False when it could not.
bool keep_backup(const std::string& path, const std::string& backup_path);
