// Text between the programs and Windows: inside the programs every path and argument is UTF-8,
// and the system's wide ("W") calls take and give UTF-16. Converted strictly, never by a best fit
// or a stand-in, so that a name always reaches the file it names or none. For the console's
// Windows files only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8 as UTF-16: none for bytes that are not UTF-8 (an overlong form or a surrogate among
// them) or that hold a zero, since no name has those.
std::optional<std::wstring> utf16_of(std::string_view utf8);
// UTF-16 as UTF-8: none where it is not whole characters (a surrogate without its other half).
std::optional<std::string> utf8_of(std::wstring_view utf16);
// As utf8_of, but a lone surrogate (which Windows allows in a name) becomes the three bytes that
// UTF-8 would give it were it a character. No UTF-8 has them, so utf16_of refuses the result:
// such an argument names no file rather than another file.
std::string utf8_of_any(std::wstring_view utf16);
