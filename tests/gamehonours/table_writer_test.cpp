// The table writer: each format's headings, quoting, alignment, absent values and numbers that
// have no JSON form, and the code page 437 texts written as UTF-8.
#include "table_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Runs the table writer against exact expected output. The helpers open a temporary file, hand it
// to a TableWriter, call finish(), then read the whole file back through contents_of(), which also
// closes it. The same three columns and rows serve most tests, so one set of cells shows how the
// formats differ. Later tests build their own columns to check HTML pages, or call the escaping
// and name parsing directly.
const std::vector<Column> COLUMNS = { { "game", true }, { "name", false }, { "value", true } };

// The rows of the table: a text to quote, code page 437 letters and a control code, a value left
// out, and a number that is none.
std::vector<Row> rows()
{
    // 0.5f is exact in binary, so it prints as 0.5 without stray digits. The bytes 0x81 and 0x01
    // must come out as U+00FC and U+263A. `Cell {}` is a value left out, which JSON treats
    // differently from empty_cell().
    return { { whole_cell(7), text_cell("A \"b\", c"), decimal_cell(0.5f) },
        { whole_cell(12), text_cell("\x81\x01"), Cell {} },
        { whole_cell(-3), text_cell(""), decimal_cell(std::nanf("")) } };
}

// What was written on the stream, which is closed.
std::string contents_of(std::FILE* stream)
{
    // The position stands at the end after writing, and C also requires a repositioning or flush
    // between writing and reading the same stream.
    std::rewind(stream);
    std::string text;
    // `c` is an int so that EOF stays distinct from a byte 0xFF.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
        text += static_cast<char>(c);
    std::fclose(stream);
    return text;
}

// What a table of `rows` in `format` writes, its text laid out to fit.
std::string written(TableFormat format, const std::vector<Row>& rows)
{
    // tmpfile() opens in binary mode, so the CSV's "\r\n" and the other formats' "\n" come back
    // unchanged on every system.
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    // Without rows the widths come from the headings alone. With rows() the name column grows to
    // the 8 characters of `A "b", c`, so NAME is followed by 6 blanks: 4 of padding and 2 between
    // columns.
    TableWriter table(format, COLUMNS,
        rows.empty() ? heading_layout(COLUMNS) : fitted_layout(COLUMNS, rows), stream);
    table.put_heading();
    table.put_rows(rows);
    // The file is complete only after finish(), which writes what closes the output, such as the
    // JSON bracket or the HTML end tags, so it must precede the reading.
    EXPECT_TRUE(table.finish());
    return contents_of(stream);
}

} // namespace

TEST(TableWriter, WritesEachFormatAsItsReadersExpect)
{
    struct Case {
        TableFormat format;
        bool empty;
        const char* expected;
    };
    // The value left out gives an empty field in CSV and HTML, ends the text line after the name
    // without trailing blanks, and drops the whole key in JSON. The empty name is still a value:
    // CSV writes it as "" and JSON keeps its key. NaN prints as nan except in JSON, where it
    // becomes null.
    const Case cases[] = {
        { TableFormat::text, false,
            "GAME  NAME      VALUE\n"
            "   7  A \"b\", c    0.5\n"
            "  12  \u00fc\u263a\n"
            "  -3              nan\n" },
        { TableFormat::text, true, "GAME  NAME  VALUE\n" },
        { TableFormat::csv, false,
            "\"game\",\"name\",\"value\"\r\n"
            "7,\"A \"\"b\"\", c\",0.5\r\n"
            "12,\"\u00fc\u263a\",\r\n"
            "-3,\"\",nan\r\n" },
        { TableFormat::csv, true, "\"game\",\"name\",\"value\"\r\n" },
        { TableFormat::json, false,
            "[\n"
            "{\"game\":7,\"name\":\"A \\\"b\\\", c\",\"value\":0.5},\n"
            "{\"game\":12,\"name\":\"\u00fc\u263a\"},\n"
            "{\"game\":-3,\"name\":\"\",\"value\":null}\n"
            "]\n" },
        { TableFormat::json, true, "[]\n" },
        { TableFormat::html, false,
            "<div class=\"table\"><table>\n<thead>\n"
            "<tr><th>GAME</th><th class=\"l\">NAME</th><th>VALUE</th></tr>\n"
            "</thead>\n<tbody>\n"
            "<tr><td>7</td><td class=\"l\">A &quot;b&quot;, c</td><td>0.5</td></tr>\n"
            "<tr><td>12</td><td class=\"l\">\u00fc\u263a</td><td></td></tr>\n"
            "<tr><td>-3</td><td class=\"l\"></td><td>nan</td></tr>\n"
            "</tbody>\n</table></div>\n" },
        { TableFormat::html, true,
            "<div class=\"table\"><table>\n<thead>\n"
            "<tr><th>GAME</th><th class=\"l\">NAME</th><th>VALUE</th></tr>\n"
            "</thead>\n<tbody>\n</tbody>\n</table></div>\n" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written(c.format, c.empty ? std::vector<Row> {} : rows()), c.expected)
            << static_cast<int>(c.format) << " " << c.empty;
    }
}

TEST(TableWriter, TakesTheFormatsByName)
{
    // Each accepted name below differs from the value `format` holds at that moment, so a parse
    // that returned true without storing anything would fail.
    TableFormat format = TableFormat::text;
    EXPECT_TRUE(parse_table_format("json", format));
    EXPECT_EQ(format, TableFormat::json);
    EXPECT_TRUE(parse_table_format("csv", format));
    EXPECT_EQ(format, TableFormat::csv);
    EXPECT_TRUE(parse_table_format("text", format));
    EXPECT_EQ(format, TableFormat::text);
    EXPECT_TRUE(parse_table_format("html", format));
    EXPECT_EQ(format, TableFormat::html);
    // Names match exactly: another case, a trailing blank or an empty name is refused.
    for (const char* name : { "", "JSON", "tsv", "text ", "HTML" })
        EXPECT_FALSE(parse_table_format(name, format)) << name;
}

namespace {

// What a JSON table writes when `put` has given it what it puts of rows().
std::string written_json(const std::function<void(TableWriter&, const std::vector<Row>&)>& put)
{
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    // No heading is put for JSON here; the keys come from COLUMNS and the brackets appear without
    // it.
    TableWriter table(TableFormat::json, COLUMNS, heading_layout(COLUMNS), stream);
    // The rows are a temporary that lasts only until `put` returns, so `put` must not keep
    // references to them.
    put(table, rows());
    EXPECT_TRUE(table.finish());
    return contents_of(stream);
}

} // namespace

TEST(TableWriter, WritesJsonAsItGoesAsItWouldHaveKeptIt)
{
    const std::string kept = written_json(
        [](TableWriter& table, const std::vector<Row>& rows) { table.put_rows(rows); });
    // The mode is chosen before the first row, and the bytes must equal those of the run without
    // it.
    const std::string streamed = written_json([](TableWriter& table, const std::vector<Row>& rows) {
        table.write_as_it_goes();
        table.put_rows(rows);
    });
    EXPECT_EQ(streamed, kept);
    // With no rows at all, finish() must still produce a valid empty array.
    EXPECT_EQ(
        written_json([](TableWriter& table, const std::vector<Row>&) { table.write_as_it_goes(); }),
        "[]\n");
}

TEST(TableWriter, WritesTheObjectsOfNamedArrays)
{
    const std::string text = written_json([](TableWriter& table, const std::vector<Row>& rows) {
        // Beginning an array closes the one before it, and finish() closes the last one and the
        // outer object. An array without rows, like "none", stays on one line as [].
        table.begin_json_array("first");
        table.put(table.row(rows[0]));
        table.put(table.row(rows[2]));
        table.begin_json_array("none");
        table.begin_json_array("last");
        // empty_cell() keeps its key with null, whereas the `Cell {}` of rows()[1] would leave the
        // key out.
        table.put(table.row({ whole_cell(1), text_cell("x"), empty_cell() }));
    });
    EXPECT_EQ(text,
        "{\n"
        "\"first\":[\n"
        "{\"game\":7,\"name\":\"A \\\"b\\\", c\",\"value\":0.5},\n"
        "{\"game\":-3,\"name\":\"\",\"value\":null}\n"
        "],\n"
        "\"none\":[],\n"
        "\"last\":[\n"
        "{\"game\":1,\"name\":\"x\",\"value\":null}\n"
        "]\n"
        "}\n");
}

TEST(TableWriter, WritesAnEmptyValueAsNothingOrNull)
{
    const std::vector<Row> empty_rows = { { whole_cell(1), text_cell("x"), empty_cell() } };
    EXPECT_EQ(written(TableFormat::csv, empty_rows), "\"game\",\"name\",\"value\"\r\n1,\"x\",\r\n");
    EXPECT_EQ(written(TableFormat::text, empty_rows), "GAME  NAME  VALUE\n   1  x\n");
    EXPECT_NE(written(TableFormat::html, empty_rows)
                  .find("<tr><td>1</td><td class=\"l\">x</td><td></td></tr>"),
        std::string::npos);
}

TEST(TableWriter, PutsHtmlTablesOnTheirPageEachClosedBeforeTheNext)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    const std::vector<Column> columns = { { "a", true }, { "b", true } };
    TableWriter table(TableFormat::html, columns, heading_layout(columns), stream);
    // The page must be set before the first heading, because its start is written ahead of the
    // first table.
    table.set_page("[start]\n", "[end]\n");
    table.put_heading();
    table.put(table.row({ whole_cell(1), whole_cell(2) }));
    // The new layout shows column 1 alone, counted from 0, so the second heading holds only B.
    table.set_layout({ { 1 }, { 1 } });
    // This heading first closes the open table; finish() then closes the second one and adds the
    // page's end.
    table.put_heading();
    EXPECT_TRUE(table.finish());
    EXPECT_EQ(contents_of(stream),
        "[start]\n"
        "<div class=\"table\"><table>\n<thead>\n<tr><th>A</th><th>B</th></tr>\n</thead>\n<tbody>\n"
        "<tr><td>1</td><td>2</td></tr>\n"
        "</tbody>\n</table></div>\n"
        "<div class=\"table\"><table>\n<thead>\n<tr><th>B</th></tr>\n</thead>\n<tbody>\n"
        "</tbody>\n</table></div>\n"
        "[end]\n");
}

// A table made whole elsewhere (by another thread) is put as one text, after the page's start.
TEST(TableWriter, PutsAWholeHtmlTableAfterThePageStart)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    const std::vector<Column> columns = { { "a", true } };
    TableWriter page(TableFormat::html, columns, heading_layout(columns), stream);
    page.set_page("[start]\n", "[end]\n");
    // This writer has no stream: it only makes strings, through heading(), row() and table_end().
    const TableWriter table(TableFormat::html, columns, heading_layout(columns), nullptr);
    // `page` never opened a table itself, so finish() adds just the page's end and no second set
    // of closing tags.
    page.put(table.heading() + table.row({ whole_cell(1) }) + table.table_end());
    EXPECT_TRUE(page.finish());
    EXPECT_EQ(contents_of(stream),
        "[start]\n"
        "<div class=\"table\"><table>\n<thead>\n<tr><th>A</th></tr>\n</thead>\n<tbody>\n"
        "<tr><td>1</td></tr>\n"
        "</tbody>\n</table></div>\n"
        "[end]\n");
}

TEST(TableWriter, WritesEveryMarkupCharacterOfAnHtmlTextAsAReference)
{
    // Text is escaped as it stands, so an existing "&amp;" becomes "&amp;amp;" and shows as typed.
    // The control code 0x0e becomes U+266B.
    EXPECT_EQ(html_text("<a href='x'>\"&amp;\"</a>\x0e"),
        "&lt;a href=&#39;x&#39;&gt;&quot;&amp;amp;&quot;&lt;/a&gt;\u266b");
}
