// XTRATEXT.DAT: records laid end to end, ended by a zero text number. Integers little-endian.
//
//   offset  width  field
//   0       2      text number, signed; 0 ends the file
//   2       2      length n, unsigned: the text's bytes including its terminating zero
//   4       n      the text and a zero byte
//
// The file is replaced, never rewritten in place: the new contents go to a temporary file in the
// same directory, which is renamed over the old file only when every write has succeeded.
#include "extra_text_store.h"

#include "dos_files.h"
#include "little_endian.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t RECORD_HEAD_SIZE = 4;
// The length word counts the terminating zero, so a text can hold at most 65,534 bytes.
constexpr std::size_t LONGEST_TEXT = 65534;

bool read_exactly(std::FILE* file, std::uint8_t* bytes, std::size_t count)
{
    return std::fread(bytes, 1, count, file) == count;
}

void append_record(std::vector<std::uint8_t>& bytes, std::int16_t number, const char* text)
{
    const std::size_t length = std::strlen(text);
    std::uint8_t head[RECORD_HEAD_SIZE];
    write_i16le(&head[0], number);
    write_u16le(&head[2], static_cast<std::uint16_t>(length + 1));
    bytes.insert(bytes.end(), head, head + RECORD_HEAD_SIZE);
    bytes.insert(bytes.end(), text, text + length + 1);
}

bool write_all(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The permissions the new file gets: those of the file it replaces, or for a new file what the
// umask allows.
mode_t mode_for(const std::string& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) == 0)
        return status.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool replace_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // A file that could not be opened for writing is not replaced behind its back either.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return false;
    const std::filesystem::path target(path);
    std::string temporary
        = (target.parent_path() / (target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // Permissions are kept where the file system allows it; a folder that has none (a DOS disk)
    // refuses fchmod, and the save goes on.
    (void)::fchmod(fd, mode_for(path));
    bool written = write_all(fd, bytes);
    if (written && ::fsync(fd) != 0 && errno != EINVAL)
        written = false;
    if (::close(fd) != 0)
        written = false;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}

ExtraTextStore::ExtraTextStore(const char* name)
    : file_name(name)
{
}

ExtraTextStore::~ExtraTextStore()
{
    for (std::unique_ptr<char[]>& slot_text : texts)
        slot_text.reset();
}

const std::string& ExtraTextStore::file_path()
{
    if (found_path.empty())
        found_path = find_dos_path(file_name);
    return found_path;
}

const char* ExtraTextStore::text(int slot) const
{
    return slot >= 0 && slot < TEXT_ITEM_COUNT ? texts[slot].get() : nullptr;
}

bool ExtraTextStore::put_text(int slot, std::string_view new_text)
{
    texts[slot].reset();
    const std::size_t length = std::min(new_text.size(), LONGEST_TEXT);
    texts[slot].reset(new (std::nothrow) char[length + 1]);
    if (!texts[slot])
        return false;
    std::memcpy(texts[slot].get(), new_text.data(), length);
    texts[slot][length] = '\0';
    return true;
}

std::int16_t ExtraTextStore::load()
{
    std::FILE* file = std::fopen(file_path().c_str(), "rb");
    if (file == nullptr)
        return LOAD_CANNOT_OPEN;
    std::int16_t result = LOAD_DONE;
    std::uint8_t head[RECORD_HEAD_SIZE];
    // A record cut short by the end of the file keeps the bytes that are there.
    while (
        read_exactly(file, head, 2) && read_i16le(head) != 0 && read_exactly(file, head + 2, 2)) {
        const int slot = find_text_item(read_i16le(head));
        if (slot == NO_TEXT_ITEM) {
            result = LOAD_UNKNOWN_NUMBER;
            break;
        }
        const std::size_t length = read_u16le(head + 2);
        std::unique_ptr<char[]> bytes(new (std::nothrow) char[length + 1]);
        if (!bytes) {
            texts[slot].reset();
            result = LOAD_NO_MEMORY;
            break;
        }
        const std::size_t got = std::fread(bytes.get(), 1, length, file);
        const void* zero = std::memchr(bytes.get(), 0, got);
        const std::size_t text_length = zero == nullptr
            ? got
            : static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.get());
        if (!put_text(slot, std::string_view(bytes.get(), text_length))) {
            result = LOAD_NO_MEMORY;
            break;
        }
        if (got < length)
            break;
    }
    if (result == LOAD_DONE && std::ferror(file))
        result = LOAD_CANNOT_OPEN;
    std::fclose(file);
    return result;
}

std::int16_t ExtraTextStore::save()
{
    std::vector<std::uint8_t> bytes;
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
        if (texts[slot])
            append_record(bytes, text_item(slot).number, texts[slot].get());
    bytes.push_back(0);
    bytes.push_back(0);
    return replace_file(file_path(), bytes) ? SAVE_DONE : SAVE_FAILED;
}
