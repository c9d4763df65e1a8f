// UTF-8 and UTF-16 for the Windows calls, through the system's own converter.
#include <windows.h>

#include "windows_text.h"

#include <climits>

namespace {

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Where the first surrogate without its other half stands, or the text's size.
std::size_t lone_surrogate_at(std::wstring_view utf16)
{
    // A whole pair is stepped over as one character, so its low half is not taken for a lone one.
    // For 0x41, 0xD83D, 0xDE00, 0xD800 the result is 3.
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        if (is_high_surrogate(utf16[i]) && i + 1 < utf16.size() && is_low_surrogate(utf16[i + 1]))
            ++i;
        else if (is_high_surrogate(utf16[i]) || is_low_surrogate(utf16[i]))
            return i;
    }
    return utf16.size();
}

}

std::optional<std::wstring> utf16_of(std::string_view utf8)
{
    // The size limit keeps the cast to int below exact.
    if (utf8.find('\0') != std::string_view::npos
        || utf8.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    // Answered here because the converter fails on a length of zero, which would turn empty text
    // into a refusal.
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // With no output buffer the call only measures. The length is passed explicitly, so no
    // terminator is counted.
    const int length
        = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, text.data(), length)
        != length)
        return std::nullopt;
    return text;
}

std::optional<std::string> utf8_of(std::wstring_view utf16)
{
    // Unlike utf16_of, this lets a zero unit through, and it becomes a zero byte.
    if (utf16.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    if (utf16.empty())
        return std::string();
    const int size = static_cast<int>(utf16.size());
    const int length = ::WideCharToMultiByte(
        CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, text.data(),
            length, nullptr, nullptr)
        != length)
        return std::nullopt;
    return text;
}

std::string utf8_of_any(std::wstring_view utf16)
{
    std::string text;
    while (!utf16.empty()) {
        const std::size_t lone = lone_surrogate_at(utf16);
        text += utf8_of(utf16.substr(0, lone)).value_or(std::string());
        // No lone surrogate is left. This must come before the read of utf16[lone], which would be
        // past the end.
        if (lone == utf16.size())
            break;
        const auto unit = static_cast<unsigned>(utf16[lone]);
        // The three-byte UTF-8 pattern holds 4, 6 and 6 bits of the unit: 0xD800 gives ED A0 80.
        text += static_cast<char>(0xE0 | unit >> 12);
        text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (unit & 0x3F));
        utf16.remove_prefix(lone + 1);
    }
    return text;
}
