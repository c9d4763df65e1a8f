// The case of A to Z as DOS knew it: the one fold of letters that the programs use, for keys and
// names alike. Every other code, code page 437's letters included, stays as it is.
#pragma once

#include <algorithm>
#include <string_view>

// a to z become A to Z; every other code stays. For key codes (STOP_KEY too), bytes taken as
// unsigned char and decoded characters alike.
template <typename Code> constexpr Code fold_to_upper(Code code)
{
    return code >= 'a' && code <= 'z' ? static_cast<Code>(code - 'a' + 'A') : code;
}

// True when the two texts are the same but for the case of A to Z.
constexpr bool same_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
            [](unsigned char x, unsigned char y) { return fold_to_upper(x) == fold_to_upper(y); });
}
