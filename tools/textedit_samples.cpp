// Invented sample files for textedit: a play-by-play text for every catalogue number, coded into
// TXTTOK.DAT, TXTWRD.DAT and ACTION.DAT, and a LEAGUE.DAT naming colour 15 on 1. No XTRATEXT.DAT:
// the first run starts without one.
//
// The texts are written readable: "<name>" is a placeholder, "{...}" a literal run, and the rest is
// cut into words at blanks, each word keeping the blank after it.
#include "samples.h"

#include "dictionaries.h"
#include "little_endian.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Codes each readable text into a byte string and gathers the distinct words in a dictionary, then
// writes four files. One Coder takes the texts in table order, so its word numbers and token
// strings build up from call to call. action_file walks the same table and relies on that order to
// point each catalogue number at its string. Writing starts once all texts are coded and stops at
// the first file that fails.
struct SampleText {
    std::int16_t number;
    const char* text;
};

// Position, not number, decides which string a text becomes: 964 stands seventh and gets string 7,
// 963 after it gets 8. Each number must be unique and below ACTION_RECORD_COUNT, since it indexes
// the action records directly.
constexpr SampleText SAMPLE_TEXTS[] = {
    { 86, "<pwp> fires it past <dg> and scores!" },
    { 112, "<pwp> scores on a wrist shot from the slot!" },
    { 518, "<pwp> rips a slap shot into the top corner!" },
    { 931, "<pwp> tips it in from the edge of the crease!" },
    { 961, "The <otn> score on the power play." },
    { 962, "A power play goal for the <otn>." },
    { 964, "<otc> cashes in with the man advantage!" },
    { 963, "A short handed goal for the <otn>!" },
    { 519, "Assisted by <pwp-1> with a blast from the point." },
    { 943, "What a clutch goal by <pwp>!" },
    { 965, "A clutch goal while short handed!" },
    { 966, "{\xAE}The home crowd goes wild for the <htn>!{\xAF}" },
    { 967, "That one silences the crowd in <htc>!" },
    { 87, "<pwp> bangs home the rebound!" },
    { 88, "<pwp> beats <dg> on the breakaway!" },
    { 89, "<pwp> stuffs it in on the wraparound!" },
    { 340, "<pwp> scores into an empty net." },
    { 932, "<pwp> deflects it past <dg>!" },
    { 942, "<pwp> scores on a backhand!" },
    { 124, "<pwp> is hammered into the boards by <dld>!" },
    { 662, "<dld> lines up <pwp> with a big hit!" },
    { 663, "<drd> flattens <pwp> at the blue line!" },
    { 664, "<pwp> gets rubbed out along the boards." },
    { 665, "<dc> delivers a hard check on <pwp>." },
    { 667, "<pwp> is sent flying by <drw>!" },
    { 1017, "Crunching hit on <pwp> in the corner!" },
    { 1029, "<dlw> catches <pwp> with his head down!" },
    { 1030, "<pwp> takes a hit to make the play." },
    { 1031, "Big shoulder check on <pwp> at center ice!" },
    { 924, "<pwp> is checked into the glass and play is stopped." },
    { 925, "A late hit on <pwp> after the whistle." },
    { 1032, "The whistle blows after a hit on <pwp>." },
    { 66, "<pwp> is slow to get up after that hit..." },
    { 1021, "That hit on <pwp> could draw a penalty!" },
    { 1025, "The referee looks hard at that check on <pwp>." },
    { 126, "<pwp> shakes it off and gets back into the play." },
    { 1018, "<pwp> is back on his feet." },
    { 997, "<pwp> lands a flurry of punches!" },
    { 1012, "<pwp> wins the fight hands down!" },
    { 912, "<pwp> gets the better of that one." },
    { 1011, "The crowd cheers as <pwp> wins the bout." },
    { 566, "<pwp-1> drops the gloves and wins the fight!" },
    { 998, "<pwp-1> pulls the jersey over the head of {his opponent}!" },
    { 913, "<pwp-1> gets the decision in that fight." },
    { 1010, "<pwp-1> skates off the winner." },
    { 275, "Both players trade punches{\t}- call it a draw." },
    { 1013, "The linesmen step in and nobody wins that one." },
    { 910, "Call that fight a draw." },
    { 1014, "Neither player gives an inch." },
};

// Word codes run from FIRST_WORD_CODE up to 255, so that each fits in one byte.
constexpr int WORD_LIMIT = 256 - FIRST_WORD_CODE;
constexpr std::size_t LEAGUE_RECORD_SIZE = 457;

std::string literal_run(std::string_view text)
{
    const char mark = static_cast<char>(LITERAL_RUN);
    return mark + std::string(text) + mark;
}

struct Coder {
    std::string token_file;
    std::string word_file;
    // Maps each word to its zero-based position in word_file. The trailing blank is part of the
    // key, so "hit " and "hit" would be two entries.
    std::map<std::string, int> words;

    // A word goes into the dictionary while there is room, and into a literal run after that.
    void add_word(std::string& tokens, const std::string& word)
    {
        auto found = words.find(word);
        if (found == words.end() && static_cast<int>(words.size()) < WORD_LIMIT) {
            // The size is read before the insertion, so the first word gets 0 and the numbers
            // follow the order in word_file.
            found = words.emplace(word, static_cast<int>(words.size())).first;
            word_file += word;
            word_file += '\0';
        }
        if (found != words.end())
            tokens += static_cast<char>(FIRST_WORD_CODE + found->second);
        else
            tokens += literal_run(word);
    }

    void add_placeholder(std::string& tokens, std::string_view name)
    {
        // The index in the name table is the offset from the first placeholder code; a name that
        // is not in the table adds no byte.
        for (int i = 0; i < PLACEHOLDER_COUNT; ++i)
            if (PLACEHOLDER_NAMES[i] == name)
                tokens += static_cast<char>(FIRST_PLACEHOLDER_CODE + i);
    }

    // The first sample becomes <pwp>, " ", "fires ", "it ", "past ", <dg>, " ", "and ", "scores!".
    // The blank after a placeholder is a word of its own, and its second use repeats the same
    // code.
    void add_text(std::string_view text)
    {
        std::string tokens;
        std::string word;
        for (std::size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            const char close = c == '<' ? '>' : c == '{' ? '}' : '\0';
            if (close != '\0') {
                // Text may touch a bracket without a blank, as in "punches{\t}", so the pending
                // word goes out first to keep the order.
                if (!word.empty())
                    add_word(tokens, word);
                word.clear();
                // Each opening bracket needs its closing one: with npos here, the loop's increment
                // would wrap to 0 and begin the text again.
                const std::size_t end = text.find(close, at);
                const std::string_view inside = text.substr(at + 1, end - at - 1);
                if (c == '<')
                    add_placeholder(tokens, inside);
                else
                    tokens += literal_run(inside);
                // Leaves the index on the closing bracket, which the loop's increment then steps
                // over.
                at = end;
                continue;
            }
            word += c;
            if (c == ' ') {
                add_word(tokens, word);
                word.clear();
            }
        }
        // The last word has no blank after it to trigger its coding.
        if (!word.empty())
            add_word(tokens, word);
        token_file += tokens;
        token_file += '\0';
    }
};

// Takes the length from the view, because the contents hold zero bytes that would cut a C string
// short.
bool write_bytes(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it can also report a
    // failure to flush buffered bytes.
    return std::fclose(file) == 0 && written;
}

std::string action_file()
{
    std::string bytes(ACTION_RECORD_COUNT * ACTION_RECORD_SIZE, '\0');
    auto* records = reinterpret_cast<std::uint8_t*>(bytes.data());
    // Records whose number has no sample text keep -1 in their first two bytes; the bytes after
    // those stay zero.
    for (int number = 0; number < ACTION_RECORD_COUNT; ++number)
        write_i16le(&records[number * ACTION_RECORD_SIZE], -1);
    // Token strings are numbered from 1 in file order.
    for (std::size_t i = 0; i < std::size(SAMPLE_TEXTS); ++i)
        write_i16le(&records[SAMPLE_TEXTS[i].number * ACTION_RECORD_SIZE],
            static_cast<std::int16_t>(i + 1));
    return bytes;
}

std::string league_file()
{
    std::string bytes(LEAGUE_RECORD_SIZE, '\0');
    // Replaces as many bytes as the name has, so the record keeps its length and the offsets below
    // stay in place.
    const std::string_view name = "Sample Hockey League";
    bytes.replace(0, name.size(), name);
    bytes[451] = 15;
    bytes[452] = 1;
    return bytes;
}

}

int write_textedit_samples(const std::string& directory)
{
    Coder coder;
    for (const SampleText& sample : SAMPLE_TEXTS)
        coder.add_text(sample.text);
    const std::string folder = directory + "/";
    const bool written = write_bytes(folder + "TXTTOK.DAT", coder.token_file)
        && write_bytes(folder + "TXTWRD.DAT", coder.word_file)
        && write_bytes(folder + "ACTION.DAT", action_file())
        && write_bytes(folder + "LEAGUE.DAT", league_file());
    return written ? 0 : 1;
}
