// A table written on a stream as aligned text, CSV, JSON or HTML: columns with a name each, and
// rows of values. It knows nothing of what the table shows. Texts are given in code page 437 and
// written as the UTF-8 of their glyphs, so no byte of them reaches the output as it stands (a
// control code shows as its glyph), and no text is ever used as a format.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TableFormat { text, csv, json, html };

// "text", "csv", "json" or "html"; false for any other name.
bool parse_table_format(std::string_view name, TableFormat& format);

// A text in code page 437 as HTML text in UTF-8, with &, <, >, " and ' as references.
std::string html_text(std::string_view cp437);

// A number in the shortest decimal form that reads back as the same single-precision value.
std::string shortest_text(float value);

// An absent value is left out of JSON; an empty one, a value that the row cannot have (the
// average of no games), is empty in text and CSV and null in JSON.
enum class CellKind { absent, text, whole, decimal, empty };

// One value of a row. Texts stay in code page 437 until they are written, so that the text
// format's widths count characters.
struct Cell {
    CellKind kind = CellKind::absent;
    std::string text; // a text in code page 437, or the decimal form of a number
    float decimal = 0;
};

Cell text_cell(std::string_view cp437);
Cell whole_cell(long long value);
// In JSON a value that is no finite number has no form and is null.
Cell decimal_cell(float value);
Cell empty_cell();

using Row = std::vector<Cell>; // a cell for each column, in their order

struct Column {
    const char* name; // the CSV heading and the JSON name; in upper case, the text heading
    bool right_aligned; // in the text format
};

// The columns that the text format shows, and their widths in characters.
struct TextLayout {
    std::vector<std::size_t> columns;
    std::vector<std::size_t> widths;
};

// Every column, each as wide as its heading.
TextLayout heading_layout(const std::vector<Column>& columns);
// The columns that some row has a value in, each as wide as its widest value or heading.
TextLayout fitted_layout(const std::vector<Column>& columns, const std::vector<Row>& rows);

// A table being written: text and CSV go out a line at a time (CSV lines end in CR LF, text lines
// leave out their trailing blanks); JSON, an array of objects without the absent values, is kept
// until finish, so that a failure part way writes none of it, unless it is to go out as it comes.
// HTML goes out a row at a time too: each heading starts a table of the layout's columns (closing
// the one before), in a <div class="table"> so that a page can let it scroll; text columns' cells
// are of class "l".
class TableWriter {
public:
    TableWriter(TableFormat format, const std::vector<Column>& columns, TextLayout layout,
        std::FILE* output);

    TableFormat format() const { return format_; }
    // The text format's layout from here on.
    void set_layout(TextLayout layout) { layout_ = std::move(layout); }
    // JSON goes out as it is put, for a table too large to keep: a failure part way then leaves
    // an array that is not closed. Before anything is put.
    void write_as_it_goes() { json_as_it_goes_ = true; }
    // JSON put from here on goes into an array of this name, and the table is written as one
    // object of these arrays, in their order. Kept JSON only.
    void begin_json_array(const char* name);

    // In HTML, the page that the tables go on: `start` is written before anything else is put,
    // `end` by finish, after the last table.
    void set_page(std::string start, std::string end);

    // The headings' line (none in JSON) and a row's, as put would write them; safe to make from
    // several threads at once.
    std::string heading() const;
    std::string row(const Row& row) const;
    // The row's, added to `output`: in HTML without a string of its own.
    void append_row(std::string& output, const Row& row) const;
    // In HTML, what ends a table that heading began, for a table made whole without put_heading;
    // "" in the other formats.
    std::string table_end() const;

    // Writes what heading and row made, or keeps it for JSON.
    void put(const std::string& output);
    void put_heading();
    void put_rows(const std::vector<Row>& rows);

    // Writes what is kept back and flushes the stream: false when some of it did not go out.
    bool finish();

private:
    void write_json_array(std::size_t first, std::size_t end);
    void end_html_table();

    TableFormat format_;
    const std::vector<Column>& columns_;
    TextLayout layout_;
    std::FILE* output_;
    std::vector<std::string> json_names_; // the columns' names as JSON strings
    std::vector<std::string> json_parts_; // objects, each followed by ",\n"
    // The named arrays: each name as a JSON string, and the first of json_parts_ in it.
    std::vector<std::pair<std::string, std::size_t>> json_arrays_;
    bool json_as_it_goes_ = false;
    bool json_begun_ = false; // "[" went out, written as it goes
    std::string page_start_;
    std::string page_end_;
    bool page_started_ = false;
    bool table_open_ = false;
};
