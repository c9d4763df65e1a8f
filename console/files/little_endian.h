// Integers in the game's files are little-endian whatever the host is.
#pragma once

#include <cstdint>

// Shifts join and split the two bytes at p, which needs no alignment.
inline std::int16_t read_i16le(const std::uint8_t* p)
{
    // Bytes FE FF join to 0xFFFE, which the signed cast turns into -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

inline std::uint16_t read_u16le(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline void write_u16le(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void write_i16le(std::uint8_t* p, std::int16_t value)
{
    // The conversion wraps modulo 65536, so -2 is stored as FE FF.
    write_u16le(p, static_cast<std::uint16_t>(value));
}
