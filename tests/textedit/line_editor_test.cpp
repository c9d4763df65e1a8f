/*
 * Checks how a text is cut into shown lines, and how the cursor and the position in the text
 * follow those lines as keys come in. EditorFixture plays the editing loop: after a vertical key
 * or a typed character it cuts the text again and then places the cursor, so the next key works
 * with lines that match the text. A test that sets the position or calls a key function itself has
 * to call draw() before it looks at the cursor. Positions count from 0, rows and columns from 1,
 * and the first shown line is on row 3.
 */
#include "console.h"
#include "line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One expected line. `next` is where the following line starts: start + width + 1 when a break
// character is hidden between them, start + width when a word is cut. After the last line it is
// one more than the text's length, so an empty text gives 0, 0, 1.
struct Line {
    int start;
    int width;
    int next;
    bool operator==(const Line&) const = default;
};

// The lines of a text as typed, control bytes and all.
std::vector<Line> lines_of(const std::string& text)
{
    // Fills the buffer directly, because start_line_editor would drop the control bytes that the
    // cutting has to be tested with. The text must fit the buffer and hold no zero byte.
    LineEditor editor;
    std::strcpy(editor.text.bytes, text.c_str());
    editor.length = static_cast<int>(text.size());
    const ShownLines shown = cut_shown_lines(editor);
    std::vector<Line> lines;
    for (int i = 0; i < shown.count; ++i)
        lines.push_back({ shown.lines[i].start, shown.lines[i].width, shown.lines[i].next });
    return lines;
}

// Words of `length` letters each followed by one blank, cut to `total` characters.
std::string words(int length, int total)
{
    // Each round adds a whole word and its blank, so the text can overshoot `total` until it is
    // cut. With length 9 the blanks stand at 9, 19, 29 and so on.
    std::string text;
    while (static_cast<int>(text.size()) < total)
        text += std::string(length, 'w') + ' ';
    return text.substr(0, total);
}

// Replaces a character and so keeps the length; the position must lie inside the text. The text is
// taken by value, which leaves the caller's string free for the next case.
std::string with_blank_at(std::string text, int position)
{
    text[position] = ' ';
    return text;
}

// A place on the screen. A position on shown line i, counted from 0, normally gives row 3 + i and
// column position - start + 1. Row 1, column 1 means that no shown line holds the position.
struct Cursor {
    int row;
    int column;
    bool operator==(const Cursor&) const = default;
};

// GoogleTest finds this by the argument's type and uses it to print both cursors when a comparison
// fails.
void PrintTo(const Cursor& cursor, std::ostream* out)
{
    *out << "row " << cursor.row << ", column " << cursor.column;
}

// `lines` describes the text as it was at the last draw(), so it is out of date after any change
// made directly to `editor`.
struct EditorFixture {
    LineEditor editor;
    ShownLines lines;

    explicit EditorFixture(const std::string& text)
    {
        start_line_editor(editor, text.c_str());
        draw();
    }
    // What one pass of the editing loop does before it reads a key.
    void draw()
    {
        // The cut comes first: place_cursor looks the position up in these lines.
        lines = cut_shown_lines(editor);
        place_cursor(editor, lines);
    }
    void vertical(int key)
    {
        move_vertically(editor, lines, key);
        draw();
    }
    void type(const std::string& keys)
    {
        // Drawing after each character matters, since the next one must meet the position and
        // lines that the loop would give it. The cast keeps letters from 128 up from turning
        // negative where char is signed. The result of type_character is dropped here, so a test
        // of refusals has to call it directly.
        for (char key : keys) {
            type_character(editor, static_cast<std::uint8_t>(key));
            draw();
        }
    }
    Cursor cursor() const { return { editor.cursor_row, editor.cursor_column }; }
    // Ends at the zero byte, so a spare end position, which editor.length counts, does not show:
    // after typing "a" into an empty text this is "a" while the length is 2.
    std::string text() const { return editor.text.bytes; }
};

}

TEST(CutShownLines, BreaksAtTheLastBreakCharacterFromColumn42On)
{
    // Holds no break character, so a line can end only where a case puts one or at the full width
    // of 78.
    const std::string letters(100, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::vector<Line> want;
    };
    // The rest of the text is one line if it has at most 78 characters. Otherwise the last break
    // character at positions 41 to 78 of the line ends it and is hidden; without one the line is
    // cut after 78. With 79 characters and a blank at 60, line one is 0 to 59, and line two starts
    // at 61 with 79 - 61 = 18 characters.
    const Case cases[] = {
        { "empty text", "", { { 0, 0, 1 } } },
        { "78 characters are one line", letters.substr(0, 78), { { 0, 78, 79 } } },
        { "79 characters break at the last blank", with_blank_at(letters.substr(0, 79), 60),
            { { 0, 60, 61 }, { 61, 18, 80 } } },
        { "a blank at position 78 is still taken", with_blank_at(letters.substr(0, 90), 78),
            { { 0, 78, 79 }, { 79, 11, 91 } } },
        { "a blank at position 41 is the shortest line", with_blank_at(letters.substr(0, 90), 41),
            { { 0, 41, 42 }, { 42, 48, 91 } } },
        { "a blank before position 41 cuts inside the word",
            with_blank_at(letters.substr(0, 90), 40), { { 0, 78, 78 }, { 78, 12, 91 } } },
        { "a control byte breaks like a blank",
            letters.substr(0, 60) + "\x01" + letters.substr(0, 30),
            { { 0, 60, 61 }, { 61, 30, 92 } } },
        // A letter from 128 up (\x84 is a-umlaut) is no break, so none is hidden at a line end.
        { "a letter from 128 up is part of its word",
            with_blank_at(letters.substr(0, 78) + "\x84\x99\xFF" + letters.substr(0, 9), 60),
            { { 0, 60, 61 }, { 61, 29, 91 } } },
        { "a letter from 128 up at position 78 stays in the word cut there",
            letters.substr(0, 78) + "\x84" + letters.substr(0, 10),
            { { 0, 78, 78 }, { 78, 11, 90 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines_of(c.text), c.want) << c.name;
}

TEST(CutShownLines, ShowsAtMostTwentyOneLines)
{
    // At 70 positions a line the 4000 characters would need 58 lines, so the count of 21 comes
    // from the limit and not from the end of the text.
    const std::vector<Line> lines = lines_of(words(9, 4000));
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], (Line { 0, 69, 70 }));
    EXPECT_EQ(lines[20].start, 20 * 70);
}

TEST(StartLineEditor, DropsOnlyBytesBelow32AndCutsTheTextToTheBuffer)
{
    LineEditor editor;
    // 23 bytes go in and 20 stay: the tab, \x01 and \x1f are dropped, while \x7f and the bytes
    // from 128 up are kept.
    start_line_editor(editor, "A\tshot\x82 on goal\x01\x1f! \x7f\x80\xAE\xFF");
    EXPECT_STREQ(editor.text.bytes, "Ashot\x82 on goal! \x7f\x80\xAE\xFF");
    EXPECT_EQ(editor.length, 20);
    EXPECT_EQ(editor.position, 0);
    EXPECT_FALSE(editor.insert_mode);

    // Starting again on a used editor replaces its text. The cut leaves one byte of the buffer for
    // the closing zero.
    const std::string long_text(6000, 'a');
    start_line_editor(editor, long_text.c_str());
    EXPECT_EQ(editor.length, static_cast<int>(TEXT_WORK_BUFFER_SIZE) - 1);
}

TEST(PlaceCursor, PutsTheCursorOnTheLineThatHoldsThePosition)
{
    const std::string text = words(9, 200); // lines of 69 characters, broken at blanks 69 and 139
    struct Case {
        int position;
        Cursor want;
    };
    const Case cases[] = {
        { 0, { 3, 1 } }, { 68, { 3, 69 } },
        { 69, { 3, 70 } }, // the break blank belongs to the line it ends
        { 70, { 4, 1 } }, { 199, { 5, 60 } }, { 500, { 5, 60 } }, // held at the last position
    };
    for (const Case& c : cases) {
        // The constructor has already drawn at position 0, so the position set next takes effect
        // only with the second draw.
        EditorFixture fixture(text);
        fixture.editor.position = c.position;
        fixture.draw();
        EXPECT_EQ(fixture.cursor(), c.want) << c.position;
    }
}

TEST(PlaceCursor, GoesToTheTopLeftWhenNoShownLineHoldsThePosition)
{
    EditorFixture empty("");
    EXPECT_EQ(empty.cursor(), (Cursor { 1, 1 }));

    EditorFixture past(words(9, 4000));
    // The 21 shown lines cover positions 0 to 1469. 3000 is inside the text but on none of them,
    // and it is not pulled back as a position past the end would be.
    past.editor.position = 3000;
    past.draw();
    EXPECT_EQ(past.cursor(), (Cursor { 1, 1 }));
    // A vertical key is the way back from there: it leads to the start of the first shown line.
    past.vertical(SCAN_UP);
    EXPECT_EQ(past.cursor(), (Cursor { 3, 1 }));
    EXPECT_EQ(past.editor.position, 0);
}

TEST(TypeCharacter, OverwritesInsertsAndOpensASpareEndPosition)
{
    EditorFixture empty("");
    empty.type("a");
    EXPECT_EQ(empty.text(), "a");
    // Typing at the last position adds a place for the cursor to stand on, hence length 2 for a
    // text of one letter.
    EXPECT_EQ(empty.editor.length, 2);
    EXPECT_EQ(empty.editor.position, 1);
    EXPECT_EQ(empty.cursor(), (Cursor { 3, 2 }));

    EditorFixture insert("abc");
    insert.editor.insert_mode = true;
    insert.editor.position = 2;
    insert.type("X");
    EXPECT_EQ(insert.text(), "abXc");
    EXPECT_EQ(insert.editor.length, 4);

    // C overwrites c at the last position and opens position 3; D fills that and opens position 4.
    // The length is therefore 5 with four letters.
    EditorFixture append("abc");
    append.editor.position = 2;
    append.type("CD");
    EXPECT_EQ(append.text(), "abCD");
    EXPECT_EQ(append.editor.length, 5);
    EXPECT_EQ(append.editor.position, 4);
    // In insert mode too, a letter typed at the spare place goes straight after the D.
    append.editor.insert_mode = true;
    append.type("E");
    EXPECT_EQ(append.text(), "abCDE");
}

TEST(TypeCharacter, RefusesACharacterThatWouldNotFitTheBuffer)
{
    const int longest = static_cast<int>(TEXT_WORK_BUFFER_SIZE) - 1;
    // One character short of the longest text, so there is room for exactly one spare end
    // position.
    EditorFixture fixture(std::string(longest - 1, 'a'));
    fixture.editor.position = longest - 2;
    EXPECT_TRUE(type_character(fixture.editor, 'b')); // opens the spare end position
    EXPECT_EQ(fixture.editor.length, longest);
    // Filling the spare place would call for another one, beyond the buffer. Inserting at the
    // front below would also lengthen the text, so both modes refuse and leave the text as it was.
    EXPECT_FALSE(type_character(fixture.editor, 'c'));
    fixture.editor.insert_mode = true;
    fixture.editor.position = 0;
    EXPECT_FALSE(type_character(fixture.editor, 'd'));
    EXPECT_EQ(fixture.text().size(), static_cast<std::size_t>(longest - 1));
    EXPECT_EQ(fixture.text()[longest - 2], 'b');
}

TEST(DeleteKeys, RemoveCharactersAroundThePosition)
{
    EditorFixture fixture("abcd");
    fixture.editor.position = 2;
    delete_before_position(fixture.editor);
    EXPECT_EQ(fixture.text(), "acd");
    EXPECT_EQ(fixture.editor.position, 1);
    delete_at_position(fixture.editor);
    EXPECT_EQ(fixture.text(), "ad");
    EXPECT_EQ(fixture.editor.position, 1);
    delete_at_position(fixture.editor);
    // With d gone the text is "a" and position 1 lies past its end. Drawing brings the position
    // back to 0, where the next delete takes the a.
    fixture.draw();
    delete_at_position(fixture.editor);
    EXPECT_EQ(fixture.text(), "");
    EXPECT_EQ(fixture.editor.length, 0);
    // On an empty text both keys must leave the length at 0 and not take it below.
    delete_before_position(fixture.editor);
    delete_at_position(fixture.editor);
    EXPECT_EQ(fixture.editor.length, 0);
}

TEST(MoveVertically, KeepsTheColumnWhileThePositionIsHeldAtShorterLines)
{
    // Lines of 69, 44, 69 and 10 characters, the first three broken at a blank.
    const std::string text = std::string(69, 'a') + ' ' + std::string(44, 'b') + ' '
        + std::string(69, 'c') + ' ' + std::string(10, 'd');
    // The lines start at 0, 70, 115 and 185, and the text has 195 characters.
    EditorFixture fixture(text);
    ASSERT_EQ(fixture.lines.count, 4);
    fixture.editor.position = 59;
    fixture.draw();
    fixture.vertical(SCAN_DOWN);
    EXPECT_EQ(fixture.cursor(), (Cursor { 4, 60 }));
    EXPECT_EQ(fixture.editor.position, 114); // the blank that ends line 2
    fixture.vertical(SCAN_DOWN);
    EXPECT_EQ(fixture.cursor(), (Cursor { 5, 60 }));
    EXPECT_EQ(fixture.editor.position, 115 + 59);
    fixture.vertical(SCAN_DOWN);
    EXPECT_EQ(fixture.cursor(), (Cursor { 6, 10 })); // the last line brings the column back
    EXPECT_EQ(fixture.editor.position, 194);
    fixture.vertical(SCAN_DOWN);
    EXPECT_EQ(fixture.cursor(), (Cursor { 6, 10 }));
    fixture.vertical(SCAN_UP);
    EXPECT_EQ(fixture.cursor(), (Cursor { 5, 10 }));
    EXPECT_EQ(fixture.editor.position, 124);
    fixture.vertical(ENTER_KEY);
    EXPECT_EQ(fixture.cursor(), (Cursor { 6, 1 }));
    EXPECT_EQ(fixture.editor.position, 185);
    move_left(fixture.editor);
    fixture.draw();
    EXPECT_EQ(fixture.cursor(), (Cursor { 5, 70 }));
    // Two moves reach the first line; the other three must change nothing. Column 70 survives the
    // short second line on the way.
    for (int i = 0; i < 5; ++i)
        fixture.vertical(SCAN_UP);
    EXPECT_EQ(fixture.cursor(), (Cursor { 3, 70 }));
    EXPECT_EQ(fixture.editor.position, 69);
}

TEST(HomeAndEnd, MoveToTheEndsOfTheCursorsShownLine)
{
    // Lines of 69, 44, 69 and 10 characters, the first three broken at a blank.
    const std::string text = std::string(69, 'a') + ' ' + std::string(44, 'b') + ' '
        + std::string(69, 'c') + ' ' + std::string(10, 'd');
    const std::string unbroken(100, 'x'); // lines of 78 and 22 characters, cut inside the word
    struct Case {
        const char* name;
        std::string text;
        int position;
        bool end; // End, otherwise Home
        int want_position;
        int want_length;
        Cursor want_cursor;
    };
    // End goes to the hidden break blank if the line has one. A line cut inside a word has none,
    // so End stays on its last character: 77, as 78 already belongs to the next line. On the last
    // line it opens a spare place, which raises the length from 195 to 196.
    const Case cases[] = {
        { "Home on the first line", text, 30, false, 0, 195, { 3, 1 } },
        { "Home on a later line", text, 80, false, 70, 195, { 4, 1 } },
        { "End stops on the break blank", text, 30, true, 69, 195, { 3, 70 } },
        { "End on a later line", text, 70, true, 114, 195, { 4, 45 } },
        { "End on the last line opens the place after it", text, 185, true, 195, 196, { 6, 11 } },
        { "End on a line cut inside a word", unbroken, 10, true, 77, 100, { 3, 78 } },
        { "Home on the rest of the word", unbroken, 99, false, 78, 100, { 4, 1 } },
        { "an empty text", "", 0, true, 0, 0, { 1, 1 } },
    };
    for (const Case& c : cases) {
        EditorFixture fixture(c.text);
        fixture.editor.position = c.position;
        // Home and End work on the line the cursor is on, so the new position has to be drawn
        // first.
        fixture.draw();
        if (c.end)
            move_to_line_end(fixture.editor, fixture.lines);
        else
            move_to_line_start(fixture.editor, fixture.lines);
        fixture.draw();
        EXPECT_EQ(fixture.editor.position, c.want_position) << c.name;
        EXPECT_EQ(fixture.editor.length, c.want_length) << c.name;
        EXPECT_EQ(fixture.cursor(), c.want_cursor) << c.name;
        // The place that End opens adds to the length but never to the text.
        EXPECT_EQ(fixture.text(), c.text) << c.name;
    }
}

TEST(HomeAndEnd, FollowTheCursorAfterAVerticalMoveAndDoNothingOffTheShownLines)
{
    EditorFixture fixture(std::string(69, 'a') + ' ' + std::string(44, 'b'));
    fixture.editor.position = 60;
    fixture.draw();
    fixture.vertical(SCAN_DOWN);
    move_to_line_start(fixture.editor, fixture.lines);
    fixture.draw();
    EXPECT_EQ(fixture.editor.position, 70);
    fixture.vertical(SCAN_UP);
    move_to_line_end(fixture.editor, fixture.lines);
    fixture.draw();
    EXPECT_EQ(fixture.editor.position, 69);

    EditorFixture empty("");
    // Even after a vertical key End must not open a place in an empty text.
    empty.vertical(SCAN_DOWN);
    move_to_line_end(empty.editor, empty.lines);
    empty.draw();
    EXPECT_EQ(empty.editor.position, 0);
    EXPECT_EQ(empty.editor.length, 0);

    EditorFixture past(words(9, 4000));
    past.editor.position = 3000;
    past.draw();
    move_to_line_start(past.editor, past.lines);
    move_to_line_end(past.editor, past.lines);
    EXPECT_EQ(past.editor.position, 3000);
    EXPECT_EQ(past.editor.length, 4000);
}

TEST(HomeAndEnd, TypingAfterEndAppendsInEitherMode)
{
    // Without the place that End opens, overwriting would replace the c.
    for (const bool insert_mode : { false, true }) {
        EditorFixture fixture("abc");
        fixture.editor.insert_mode = insert_mode;
        move_to_line_end(fixture.editor, fixture.lines);
        fixture.draw();
        fixture.type("de");
        EXPECT_EQ(fixture.text(), "abcde") << insert_mode;
        EXPECT_EQ(fixture.editor.position, 5) << insert_mode;
    }
}

TEST(RestoreLineEditor, TakesTheTextAfreshAndKeepsTheMode)
{
    EditorFixture fixture("mine");
    fixture.editor.insert_mode = true;
    fixture.editor.position = 3;
    // Leaves text, length and position all different from what the restore must give, so none of
    // the checks below can pass by chance.
    fixture.type("xyz");
    restore_line_editor(fixture.editor, "game\ttext");
    fixture.draw();
    EXPECT_EQ(fixture.text(), "gametext");
    EXPECT_EQ(fixture.editor.length, 8);
    EXPECT_EQ(fixture.editor.position, 0);
    EXPECT_TRUE(fixture.editor.insert_mode);
    EXPECT_EQ(fixture.cursor(), (Cursor { 3, 1 }));
}
