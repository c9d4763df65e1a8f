// The saved-game file: counting its games, reading the game list and reading one saved game. The
// file is only ever opened for reading, and each operation closes it again before it returns.
#pragma once

#include "record_layout.h"
#include "record_reader.h"
#include "system_error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The count is a signed 16-bit number; a larger file counts this many and lists only these.
constexpr std::int16_t MAX_GAMES = 32767;

struct SavedGameRecord {
    std::array<std::uint8_t, RECORD_SIZE> bytes;
};

// The length of a fixed-width field's text: up to the first zero byte, without trailing blanks,
// but a field of blanks keeps one.
std::size_t trimmed_length(const std::uint8_t* field, std::size_t width);
// The text of a fixed-width field, trimmed so.
std::string trim_field(const std::uint8_t* field, std::size_t width);

// A fixed-width field kept in place, its text trimmed when it is asked for: a list of 32,767 games
// stays small and needs no allocation per game, and reading it costs one copy a field: most of a
// list is never shown, and trimming every field as it was read cost a twentieth of a long list's
// reading on one core.
// Without initializers, so that a list's entries are first written where they are read (GameList):
// `FieldText {}` is empty.
template <std::size_t Width> struct FieldText {
    std::array<char, Width> characters;

    void assign(const std::uint8_t* field) { std::memcpy(characters.data(), field, Width); }
    std::string_view text() const
    {
        return std::string_view(characters.data(),
            trimmed_length(reinterpret_cast<const std::uint8_t*>(characters.data()), Width));
    }
};

struct GameListEntry {
    FieldText<DESCRIPTION_WIDTH> description;
    FieldText<TEAM_NAME_WIDTH> first_team_1;
    FieldText<TEAM_NAME_WIDTH> first_team_2;
    FieldText<TEAM_NAME_WIDTH> second_team_1;
    FieldText<TEAM_NAME_WIDTH> second_team_2;
};

// An allocator that leaves what it default-constructs as it is. A list of 32,767 games takes
// 3 MB, and zeroing it first would cost one thread the first touch of all its pages before any
// game is read; the threads that read the entries touch them instead, side by side.
template <typename T> struct UnzeroedAllocator : std::allocator<T> {
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Arguments> void construct(U* place, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};
static_assert(std::is_trivially_default_constructible_v<GameListEntry>);
// The entries of a game list, game 1 first. Read a list with read_game_list or read_list_entries,
// which write every entry.
using GameList = std::vector<GameListEntry, UnzeroedAllocator<GameListEntry>>;

// The number of games for a file of `size` bytes: records rounded half to even, at most MAX_GAMES.
std::int16_t games_in_size(std::uint64_t size);

// Counts the games of the file at `path` (a file-system path).
GameFileResult count_games(const std::string& path, std::int16_t& count);

// Reads the list entries of games 1 to count into `list`. Records that the file ends inside or
// before read as if the missing bytes were zero.
GameFileResult read_game_list(const std::string& path, std::int16_t count, GameList& list);

// How many threads read_game_list reads a list of `count` games with, side by side: one per core,
// at most twelve, and one for a short list.
int list_readers(std::int16_t count);

// read_game_list on a file already open, of `size` bytes, read by `readers` threads side by side
// (the calling one among them): at least one, and at most one per game. On a failure the list is
// left empty and `error`, when given, says why.
GameFileResult read_list_entries(int descriptor, std::uint64_t size, std::int16_t count,
    int readers, GameList& list, SystemError* error = nullptr);

// Reads game n (from 1); the bytes past the end of the file are zero.
GameFileResult read_saved_game(const std::string& path, std::int16_t n, SavedGameRecord& record);
// The same from a file already open; on a failure `error`, when given, says why.
GameFileResult read_game_at(
    int descriptor, std::int16_t n, SavedGameRecord& record, SystemError* error = nullptr);
