// Counts the bytes that textedit writes to a real terminal for one keystroke in the line editor, on
// a text of 4,000 characters: an overwritten character, the Right arrow, and a character inserted
// at the start, which moves every shown line by one place. The program runs on a pseudo-terminal of
// 80x25 as the terminal type given; after each key the output is read until it has been quiet for a
// while.
//
//   keystroke_bytes TEXTEDIT FOLDER TERM hyphens|words    (FOLDER holds the sample files;
//   XTRATEXT.DAT is written there)
#include <pty.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int QUIET_MS = 250;
constexpr int REPEATS = 8;
constexpr std::size_t TEXT_LENGTH = 4000;

// Keys as xterm and tmux send them with the keypad in application mode.
const std::string RIGHT_KEY = "\x1bOC";
const std::string LEFT_KEY = "\x1bOD";
const std::string INSERT_KEY = "\x1b[2~";
const std::string DELETE_KEY = "\x1b[3~";
const std::string ESCAPE_KEY = "\x1b";

int terminal = -1;
pid_t child = -1;

// The words of the texts: 2 to 9 letters, the same every run.
struct WordMaker {
    unsigned seed = 12345;

    std::size_t next_length()
    {
        seed = seed * 1103515245 + 12345;
        return 2 + (seed >> 16) % 8;
    }
    std::string word(std::size_t length) const
    {
        std::string letters;
        for (std::size_t i = 0; i < length; ++i)
            letters += static_cast<char>('a' + (seed >> (i + 3)) % 26);
        return letters;
    }
};

std::string end_text(std::string text)
{
    text.resize(TEXT_LENGTH);
    text.back() = '.';
    return text;
}

// Words joined by hyphens. With no blank in it every shown line is cut after 78 characters, so a
// character inserted at the start moves every line by one cell.
std::string hyphenated_text()
{
    WordMaker words;
    std::string text;
    while (text.size() < TEXT_LENGTH) {
        text += words.word(words.next_length());
        text += '-';
    }
    return end_text(text);
}

// A shown line of words joined by blanks, exactly width characters, beginning with a word of
// first_length letters and ending with one of last_length.
std::string worded_line(
    WordMaker& words, std::size_t width, std::size_t first_length, std::size_t last_length)
{
    std::string line = words.word(first_length);
    const std::size_t body = width - last_length - 1;
    while (line.size() < body) {
        const std::size_t left = body - line.size() - 1;
        std::size_t length = words.next_length();
        // The last word fills the body; none leaves too little room for a blank and a word.
        if (left <= 9)
            length = left;
        else if (left - length == 1)
            length = length >= 4 ? length - 2 : length + 1;
        else if (left - length == 2)
            length = length >= 3 ? length - 1 : length + 2;
        line += ' ' + words.word(length);
    }
    words.next_length();
    return line + ' ' + words.word(last_length);
}

// Words joined by blanks, every shown line broken at a blank so that a character inserted at the
// start moves the last word of each line, and only that word, to the start of the next. Line 1 is
// 78 characters; a line after one whose last word has n letters is 78 - n characters, so it takes
// that word and gives up its own, and the first word of each line is too long for the line before.
std::string worded_text()
{
    WordMaker words;
    std::string text;
    std::size_t moved = 0; // the letters of the last word of the line before
    std::size_t shortened = 0; // how much shorter than 78 the line before is
    while (text.size() < TEXT_LENGTH) {
        const std::size_t first = std::max<std::size_t>(shortened, words.next_length());
        const std::size_t last = words.next_length();
        text += worded_line(words, 78 - moved, first, last) + ' ';
        shortened = moved;
        moved = last;
    }
    return end_text(text);
}

bool write_extra_texts(const std::string& folder, const std::string& text)
{
    std::string file = "\x56";
    file += '\0';
    file += static_cast<char>((text.size() + 1) & 0xFF);
    file += static_cast<char>((text.size() + 1) >> 8);
    file += text;
    file.append(3, '\0');
    std::FILE* out = std::fopen((folder + "/XTRATEXT.DAT").c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

// Reads what the program writes until it has been quiet for QUIET_MS; returns the byte count.
std::size_t drain()
{
    std::size_t total = 0;
    char buffer[65536];
    for (;;) {
        pollfd wait { terminal, POLLIN, 0 };
        const int ready = poll(&wait, 1, QUIET_MS);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return total;
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            return total;
        total += static_cast<std::size_t>(got);
    }
}

std::size_t send(const std::string& keys)
{
    if (write(terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        std::perror("write to the terminal");
        std::exit(1);
    }
    return drain();
}

struct Figure {
    const char* name;
    double goal;
    std::vector<std::size_t> bytes;
};

void report(const Figure& figure)
{
    const std::size_t worst = *std::max_element(figure.bytes.begin(), figure.bytes.end());
    std::size_t sum = 0;
    for (std::size_t b : figure.bytes)
        sum += b;
    const double mean = static_cast<double>(sum) / static_cast<double>(figure.bytes.size());
    std::printf("%-34s worst %5zu bytes, mean %7.1f  ratio %.3f of %g (goal: at most 1.00)\n",
        figure.name, worst, mean, static_cast<double>(worst) / figure.goal, figure.goal);
}

}

int main(int argc, char** argv)
{
    const std::string joints = argc == 5 ? argv[4] : "";
    if (joints != "hyphens" && joints != "words") {
        std::fprintf(stderr, "usage: keystroke_bytes TEXTEDIT FOLDER TERM hyphens|words\n");
        return 2;
    }
    if (!write_extra_texts(argv[2], joints == "words" ? worded_text() : hyphenated_text())) {
        std::fprintf(stderr, "keystroke_bytes: cannot write XTRATEXT.DAT in %s\n", argv[2]);
        return 1;
    }
    winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) {
        if (chdir(argv[2]) != 0)
            _exit(126);
        setenv("TERM", argv[3], 1);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }

    const std::size_t menu = drain();
    const std::size_t chooser = send("1");
    const std::size_t editor = send("86\r");
    if (menu == 0 || editor == 0) {
        std::fprintf(stderr, "keystroke_bytes: %s showed no editor on the terminal\n", argv[1]);
        kill(child, SIGTERM);
        return 1;
    }
    std::printf("TERM=%s, words joined by %s\n", argv[3], joints == "words" ? "blanks" : "hyphens");
    std::printf("opening: menu %zu bytes, goal list %zu, editor on %zu characters %zu\n", menu,
        chooser, TEXT_LENGTH, editor);

    Figure overwrite { "overwritten character", 64, {} };
    for (int i = 0; i < REPEATS; ++i)
        overwrite.bytes.push_back(send(std::string(1, static_cast<char>('A' + i))));
    Figure right { "Right arrow", 16, {} };
    for (int i = 0; i < REPEATS; ++i)
        right.bytes.push_back(send(RIGHT_KEY));
    for (int i = 0; i < 2 * REPEATS; ++i)
        send(LEFT_KEY);
    send(INSERT_KEY);
    Figure insert { "inserted character at the start", 600, {} };
    // Each character is deleted again, so that every insert moves the lines of the same text.
    for (int i = 0; i < REPEATS; ++i) {
        insert.bytes.push_back(send(std::string(1, static_cast<char>('a' + i))));
        send(LEFT_KEY);
        send(DELETE_KEY);
    }

    report(overwrite);
    report(right);
    report(insert);

    // Store the text, close the list and leave; the folder is the caller's to remove.
    send(ESCAPE_KEY);
    send("0\r");
    send("0");
    int status = 0;
    for (int i = 0; i < 20 && waitpid(child, &status, WNOHANG) == 0; ++i)
        usleep(100000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
    }
    return 0;
}
