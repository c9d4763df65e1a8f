// The key decoder on any bytes a terminal may send. The input is cut into three parts: which keys
// the terminal's description adds, bytes fed as they are, and a script of keys typed after them.
// After the bytes and a pause the decoder holds nothing: no sequence, character or Alt begun, and
// every code it gave is a key (a plain code, or EXTENDED_KEY and a scan code, never more keys than
// bytes). Then each key of the script is sent in the form the terminal sends it, and exactly those
// keys come out: a pause ends whatever came before, and no byte of a key is lost or left over.
#include "fuzz_support.h"

#include "console.h"
#include "glyphs.h"
#include "key_decoder.h"

#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int extended(int scan_code) { return EXTENDED_KEY_BASE + scan_code; }

struct TypedKey {
    const char* bytes;
    int key;
};

// The forms that every terminal's keys may take, written out here and not taken from the
// decoder's own table, so that a wrong entry there cannot hide.
constexpr TypedKey COMMON_FORMS[] = {
    { "\x1b[A", extended(SCAN_UP) },
    { "\x1b[B", extended(SCAN_DOWN) },
    { "\x1b[C", extended(SCAN_RIGHT) },
    { "\x1b[D", extended(SCAN_LEFT) },
    { "\x1bOA", extended(SCAN_UP) },
    { "\x1bOB", extended(SCAN_DOWN) },
    { "\x1bOC", extended(SCAN_RIGHT) },
    { "\x1bOD", extended(SCAN_LEFT) },
    { "\x1b[1~", extended(SCAN_HOME) },
    { "\x1b[H", extended(SCAN_HOME) },
    { "\x1bOH", extended(SCAN_HOME) },
    { "\x1b[4~", extended(SCAN_END) },
    { "\x1b[F", extended(SCAN_END) },
    { "\x1bOF", extended(SCAN_END) },
    { "\x1b[2~", extended(SCAN_INSERT) },
    { "\x1b[3~", extended(SCAN_DELETE) },
    { "\x1b[5~", extended(SCAN_PAGE_UP) },
    { "\x1b[6~", extended(SCAN_PAGE_DOWN) },
    { "\x1bOP", extended(SCAN_F1) },
    { "\x1bOQ", extended(SCAN_F1 + 1) },
    { "\x1bOR", extended(SCAN_F1 + 2) },
    { "\x1bOS", extended(SCAN_F1 + 3) },
    { "\x1b[11~", extended(SCAN_F1) },
    { "\x1b[12~", extended(SCAN_F1 + 1) },
    { "\x1b[13~", extended(SCAN_F1 + 2) },
    { "\x1b[14~", extended(SCAN_F1 + 3) },
    { "\x1b[15~", extended(SCAN_F1 + 4) },
    { "\x1b[17~", extended(SCAN_F1 + 5) },
    { "\x1b[18~", extended(SCAN_F1 + 6) },
    { "\x1b[19~", extended(SCAN_F1 + 7) },
    { "\x1b[20~", extended(SCAN_F1 + 8) },
    { "\x1b[21~", extended(SCAN_F1 + 9) },
};

// Keys that terminal descriptions name in forms of their own; none is the start of another.
constexpr TypedKey DESCRIBED_FORMS[] = {
    { "\x1b[[A", extended(SCAN_F1) },
    { "\x1b[[B", extended(SCAN_F1 + 1) },
    { "\x1b[[C", extended(SCAN_F1 + 2) },
    { "\x1b[[D", extended(SCAN_F1 + 3) },
    { "\x1b[[E", extended(SCAN_F1 + 4) },
    { "\x1b[1;5A", extended(SCAN_UP) },
    { "\x1b[1;2B", extended(SCAN_DOWN) },
    { "\x1b[7~", extended(SCAN_HOME) },
    { "\x1b[8~", extended(SCAN_END) },
    { "\x1bOw", extended(SCAN_END) },
    { "\x1b[24~", extended(SCAN_F1 + 9) },
    { "\x1b[E", extended(SCAN_INSERT) },
};
constexpr std::size_t DESCRIBED_COUNT = std::size(DESCRIBED_FORMS);
static_assert(DESCRIBED_COUNT <= MOST_DESCRIBED_KEYS);

void fail(const char* what)
{
    std::fprintf(stderr, "key decoder: %s\n", what);
    std::abort();
}

// Every scan code that an extended key can have.
std::set<int> scan_codes()
{
    std::set<int> codes;
    for (const TypedKey& form : COMMON_FORMS)
        codes.insert(form.key - EXTENDED_KEY_BASE);
    for (const TypedKey& form : DESCRIBED_FORMS)
        codes.insert(form.key - EXTENDED_KEY_BASE);
    for (const std::uint8_t code : LETTER_SCAN_CODES)
        codes.insert(code);
    for (int digit = 0; digit < 10; ++digit)
        codes.insert(ALT_DIGIT_SCAN_BASE + digit);
    return codes;
}

const std::set<int> SCAN_CODES = scan_codes();

// The number of keys in the codes, or a failure when they are no keys.
std::size_t count_keys(const std::deque<int>& codes)
{
    std::size_t keys = 0;
    for (std::size_t i = 0; i < codes.size(); ++i, ++keys) {
        if (codes[i] == EXTENDED_KEY) {
            if (++i == codes.size() || SCAN_CODES.count(codes[i]) == 0)
                fail("an extended key without a scan code it can have");
        } else if (codes[i] < 1 || codes[i] > 255) {
            fail("a code that is no key");
        }
    }
    return keys;
}

void expect_nothing_held(const KeyDecoder& decoder)
{
    if (key_decoder_waiting(decoder) || decoder.pending_length != 0 || decoder.overlong
        || decoder.alt || decoder.character_bytes_due != 0)
        fail("something is held after a pause");
}

void push_expected(int key, std::vector<int>& keys)
{
    if (key >= EXTENDED_KEY_BASE) {
        keys.push_back(EXTENDED_KEY);
        keys.push_back(key - EXTENDED_KEY_BASE);
    } else {
        keys.push_back(key);
    }
}

// One key of the script, as a terminal sends it: the bytes and whether a pause follows them (a
// lone Escape, and Escape with O, are only whole once no more comes).
struct Sent {
    std::string bytes;
    bool pause = false;
};

Sent send_key(std::uint8_t choice, std::uint8_t detail, bool described, std::vector<int>& keys)
{
    if (choice < 96) { // a character of code page 437, as UTF-8 outside ASCII
        const std::uint8_t code = detail == 0 ? ' ' : detail;
        if (code == 127 || (code < 32 && code != 0)) {
            // A control code: Backspace, Enter and Tab as such, others as their code.
            const std::uint8_t control = code == 127 ? 127 : code;
            if (control == 27 || control == 0)
                return {};
            push_expected(control == 127 || control == 8 ? BACKSPACE_KEY
                    : control == '\n' || control == '\r' ? ENTER_KEY
                                                         : control,
                keys);
            return { std::string(1, static_cast<char>(control)) };
        }
        std::string bytes;
        append_utf8(bytes, code < 128 ? static_cast<char32_t>(code) : cp437_glyph(code));
        push_expected(code, keys);
        return { bytes };
    }
    if (choice < 160) {
        const TypedKey& form = COMMON_FORMS[detail % std::size(COMMON_FORMS)];
        push_expected(form.key, keys);
        return { form.bytes };
    }
    if (choice < 192 && described) {
        const TypedKey& form = DESCRIBED_FORMS[detail % DESCRIBED_COUNT];
        push_expected(form.key, keys);
        return { form.bytes };
    }
    if (choice < 240) { // Alt with a letter, either case, or a digit
        const int which = detail % 36;
        char character = 0;
        int scan_code = 0;
        if (which < 26) {
            character = static_cast<char>((choice & 1 ? 'a' : 'A') + which);
            scan_code = LETTER_SCAN_CODES[which];
        } else {
            character = static_cast<char>('0' + which - 26);
            scan_code = ALT_DIGIT_SCAN_BASE + (character == '0' ? 9 : character - '1');
        }
        push_expected(extended(scan_code), keys);
        return { std::string("\x1b") + character, character == 'O' };
    }
    push_expected(ESCAPE_KEY, keys);
    return { "\x1b", true };
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts = split_input(data, size, 3);
    KeyDecoder decoder;
    // The description adds the forms whose bit is set, all of them or none.
    const bool described = !parts[0].empty() && (parts[0][0] & 1) != 0;
    if (described) {
        for (const TypedKey& form : DESCRIBED_FORMS) {
            if (!describe_key(decoder, form.bytes, form.key))
                fail("a description was refused");
        }
    }

    std::deque<int> codes;
    for (const char byte : parts[1])
        decode_key_byte(decoder, static_cast<unsigned char>(byte), codes);
    decode_key_pause(decoder, codes);
    expect_nothing_held(decoder);
    if (count_keys(codes) > parts[1].size())
        fail("more keys than bytes");

    std::vector<int> expected;
    std::deque<int> decoded;
    const std::string& script = parts[2];
    for (std::size_t i = 0; i + 1 < script.size(); i += 2) {
        const Sent sent = send_key(static_cast<std::uint8_t>(script[i]),
            static_cast<std::uint8_t>(script[i + 1]), described, expected);
        for (const char byte : sent.bytes)
            decode_key_byte(decoder, static_cast<unsigned char>(byte), decoded);
        if (sent.pause)
            decode_key_pause(decoder, decoded);
    }
    decode_key_pause(decoder, decoded);
    expect_nothing_held(decoder);
    if (std::vector<int>(decoded.begin(), decoded.end()) != expected)
        fail("the keys typed after the pause did not come out as they were typed");
    return 0;
}
