// CSV quoting is libcsv's and JSON is nlohmann's; the code here only lays the values out.
#include "table_writer.h"

#include "ascii_case.h"
#include "console.h"
#include "glyphs.h"
#include "platform.h"

#include <csv.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <system_error>
#include <utility>

namespace {

// A text in code page 437 as UTF-8, byte by byte through the code page.
std::string glyph_text(std::string_view cp437)
{
    std::string text;
    text.reserve(cp437.size());
    append_cp437_as_utf8(text, cp437);
    return text;
}

// A line of code page 437 as UTF-8 with its end: in place when it is all ASCII, as most are.
std::string glyph_line(std::string&& line, std::string_view end)
{
    const bool ascii = std::all_of(
        line.begin(), line.end(), [](char byte) { return byte >= ' ' && byte <= '~'; });
    if (!ascii)
        line = glyph_text(line);
    line += end;
    return std::move(line);
}

constexpr const char* COLUMN_GAP = "  ";

// One aligned line; the blanks at its end are left out.
std::string text_line(const std::vector<Column>& columns, const TextLayout& layout,
    const std::function<std::string_view(std::size_t)>& text_of)
{
    std::string line;
    for (std::size_t k = 0; k < layout.columns.size(); ++k) {
        const std::size_t i = layout.columns[k];
        const std::string_view text = text_of(i);
        const std::size_t pad = layout.widths[k] > text.size() ? layout.widths[k] - text.size() : 0;
        if (k > 0)
            line += COLUMN_GAP;
        if (columns[i].right_aligned)
            line.append(pad, ' ');
        line += text;
        if (!columns[i].right_aligned)
            line.append(pad, ' ');
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return glyph_line(std::move(line), "\n");
}

std::string heading_of(const Column& column)
{
    std::string heading = column.name;
    for (char& c : heading)
        c = static_cast<char>(fold_to_upper(static_cast<unsigned char>(c)));
    return heading;
}

// A field in double quotes, its quotes doubled.
std::string csv_quoted(std::string_view text)
{
    std::string quoted(2 * text.size() + 2, '\0');
    const std::size_t length = csv_write(quoted.data(), quoted.size(), text.data(), text.size());
    assert(length <= quoted.size());
    quoted.resize(length);
    return quoted;
}

constexpr const char* CSV_LINE_END = "\r\n";

std::string csv_heading(const std::vector<Column>& columns)
{
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csv_quoted(columns[i].name);
    }
    return line + CSV_LINE_END;
}

std::string csv_line(const Row& row)
{
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0)
            line += ',';
        if (row[i].kind == CellKind::text)
            line += csv_quoted(row[i].text);
        else
            line += row[i].text;
    }
    return glyph_line(std::move(line), CSV_LINE_END);
}

// Printable ASCII but the quote and the backslash: the same in code page 437, in UTF-8 and in a
// JSON string.
bool is_plain_json(char byte) { return byte >= ' ' && byte <= '~' && byte != '"' && byte != '\\'; }

// A text as a JSON string, escaped by the library.
std::string json_string(const std::string& text) { return nlohmann::json(text).dump(); }

// Adds a code page 437 text as a JSON string. A text with nothing to escape or convert is the text
// in quotes, as the library writes it; the library is asked only for the others, since it costs
// more to ask than to look.
void append_json_text(std::string& object, const std::string& cp437)
{
    if (!std::all_of(cp437.begin(), cp437.end(), is_plain_json)) {
        object += json_string(glyph_text(cp437));
        return;
    }
    object += '"';
    object += cp437;
    object += '"';
}

// A decimal as a JSON number: its shortest form, which reads back as the same single-precision
// value. One that is no finite number has no JSON form and is null.
std::string json_decimal(float value)
{
    return std::isfinite(value) ? shortest_text(value) : "null";
}

// An object of the row's values, in the order of the columns; absent values are left out. The
// library writes the texts; the names are made once, and the numbers are digits. A whole object
// tree for every row would cost more than working out what the row shows.
std::string json_object(
    const std::vector<Column>& columns, const std::vector<std::string>& names, const Row& row)
{
    std::string object = "{";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Cell& cell = row[i];
        if (cell.kind == CellKind::absent)
            continue;
        if (object.size() > 1)
            object += ',';
        object += names[i];
        object += ':';
        if (cell.kind == CellKind::text)
            append_json_text(object, cell.text);
        else if (cell.kind == CellKind::whole)
            object += cell.text;
        else if (cell.kind == CellKind::empty)
            object += "null";
        else
            object += json_decimal(cell.decimal);
    }
    object += '}';
    return object;
}

// Printable ASCII but markup's characters: the same in code page 437, in UTF-8 and in HTML text.
bool is_plain_html(char byte)
{
    return byte >= ' ' && byte <= '~' && byte != '&' && byte != '<' && byte != '>' && byte != '"'
        && byte != '\'';
}

// Adds to `line` a line of cells of the layout's columns, of class "l" in a column that the text
// format aligns left. Most texts need no reference and no conversion, and are copied as they are.
template <typename TextOf>
void append_html_line(std::string& line, const std::vector<Column>& columns,
    const TextLayout& layout, std::string_view tag, const TextOf& text_of)
{
    line += "<tr>";
    for (const std::size_t i : layout.columns) {
        const std::string_view text = text_of(i);
        line += '<';
        line += tag;
        line += columns[i].right_aligned ? ">" : " class=\"l\">";
        if (std::all_of(text.begin(), text.end(), is_plain_html))
            line += text;
        else
            line += html_text(text);
        line += "</";
        line += tag;
        line += '>';
    }
    line += "</tr>\n";
}

template <typename TextOf>
std::string html_line(const std::vector<Column>& columns, const TextLayout& layout,
    std::string_view tag, const TextOf& text_of)
{
    std::string line;
    append_html_line(line, columns, layout, tag, text_of);
    return line;
}

constexpr const char* HTML_TABLE_END = "</tbody>\n</table></div>\n";

std::vector<std::string> json_names(const std::vector<Column>& columns)
{
    std::vector<std::string> names;
    for (const Column& column : columns)
        names.push_back(json_string(column.name));
    return names;
}

} // namespace

bool parse_table_format(std::string_view name, TableFormat& format)
{
    if (name == "text")
        format = TableFormat::text;
    else if (name == "csv")
        format = TableFormat::csv;
    else if (name == "json")
        format = TableFormat::json;
    else if (name == "html")
        format = TableFormat::html;
    else
        return false;
    return true;
}

std::string html_text(std::string_view cp437)
{
    std::string text;
    text.reserve(cp437.size());
    for (const char c : glyph_text(cp437)) {
        switch (c) {
        case '&':
            text += "&amp;";
            break;
        case '<':
            text += "&lt;";
            break;
        case '>':
            text += "&gt;";
            break;
        case '"':
            text += "&quot;";
            break;
        case '\'':
            text += "&#39;";
            break;
        default:
            text += c;
        }
    }
    return text;
}

std::string shortest_text(float value)
{
    std::array<char, 32> text {};
    const std::to_chars_result written
        = std::to_chars(text.data(), text.data() + text.size(), value);
    assert(written.ec == std::errc {});
    return std::string(text.data(), written.ptr);
}

Cell text_cell(std::string_view cp437) { return Cell { CellKind::text, std::string(cp437), 0 }; }
Cell whole_cell(long long value) { return Cell { CellKind::whole, std::to_string(value), 0 }; }
Cell decimal_cell(float value) { return Cell { CellKind::decimal, shortest_text(value), value }; }
Cell empty_cell() { return Cell { CellKind::empty, "", 0 }; }

TextLayout heading_layout(const std::vector<Column>& columns)
{
    TextLayout layout;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        layout.columns.push_back(i);
        layout.widths.push_back(std::strlen(columns[i].name));
    }
    return layout;
}

TextLayout fitted_layout(const std::vector<Column>& columns, const std::vector<Row>& rows)
{
    TextLayout layout;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        bool present = false;
        std::size_t width = std::strlen(columns[i].name);
        for (const Row& row : rows) {
            if (row[i].kind == CellKind::absent)
                continue;
            present = true;
            width = std::max(width, row[i].text.size());
        }
        if (present) {
            layout.columns.push_back(i);
            layout.widths.push_back(width);
        }
    }
    return layout;
}

TableWriter::TableWriter(
    TableFormat format, const std::vector<Column>& columns, TextLayout layout, std::FILE* output)
    : format_(format)
    , columns_(columns)
    , layout_(std::move(layout))
    , output_(output)
    , json_names_(format == TableFormat::json ? json_names(columns) : std::vector<std::string> {})
{
}

void TableWriter::set_page(std::string start, std::string end)
{
    page_start_ = std::move(start);
    page_end_ = std::move(end);
}

std::string TableWriter::heading() const
{
    if (format_ == TableFormat::text || format_ == TableFormat::html) {
        std::vector<std::string> headings;
        for (const Column& column : columns_)
            headings.push_back(heading_of(column));
        const auto heading_text = [&](std::size_t i) -> std::string_view { return headings[i]; };
        if (format_ == TableFormat::html) {
            return "<div class=\"table\"><table>\n<thead>\n"
                + html_line(columns_, layout_, "th", heading_text) + "</thead>\n<tbody>\n";
        }
        return text_line(columns_, layout_, heading_text);
    }
    if (format_ == TableFormat::csv)
        return csv_heading(columns_);
    return "";
}

// The lambda's strings live in the row, so the views stay valid while the line is made.
void TableWriter::append_row(std::string& output, const Row& row) const
{
    if (format_ != TableFormat::html) {
        output += this->row(row);
        return;
    }
    append_html_line(output, columns_, layout_, "td",
        [&](std::size_t i) -> std::string_view { return row[i].text; });
}

std::string TableWriter::row(const Row& row) const
{
    if (format_ == TableFormat::text) {
        return text_line(
            columns_, layout_, [&](std::size_t i) -> std::string_view { return row[i].text; });
    }
    if (format_ == TableFormat::csv)
        return csv_line(row);
    if (format_ == TableFormat::html) {
        // Room for a row of short cells at once: a row grown cell by cell moves several times.
        std::string line;
        line.reserve(32 + 32 * layout_.columns.size());
        append_row(line, row);
        return line;
    }
    std::string object = json_object(columns_, json_names_, row);
    object += ",\n";
    return object;
}

void TableWriter::begin_json_array(const char* name)
{
    assert(!json_as_it_goes_);
    json_arrays_.emplace_back(json_string(name), json_parts_.size());
}

// Written as it goes, each part goes out but for the ",\n" after its last object, which waits
// for the next part: the array's last object takes no comma.
void TableWriter::put(const std::string& output)
{
    if (output.empty())
        return;
    if (format_ == TableFormat::html && !page_started_) {
        page_started_ = true;
        write_standard_text(output_, page_start_);
        page_start_ = {};
    }
    if (format_ != TableFormat::json) {
        write_standard_text(output_, output);
        return;
    }
    if (!json_as_it_goes_) {
        json_parts_.push_back(output);
        return;
    }
    write_standard_text(output_, json_begun_ ? ",\n" : "[\n");
    json_begun_ = true;
    write_standard_text(output_, std::string_view(output).substr(0, output.size() - 2));
}

std::string TableWriter::table_end() const
{
    return format_ == TableFormat::html ? HTML_TABLE_END : "";
}

// Ends the table open.
void TableWriter::end_html_table()
{
    if (table_open_)
        put(HTML_TABLE_END);
    table_open_ = false;
}

void TableWriter::put_heading()
{
    if (format_ == TableFormat::html) {
        end_html_table();
        table_open_ = true;
    }
    put(heading());
}

void TableWriter::put_rows(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
        put(this->row(row));
}

// Writes an array of the objects in json_parts_[first] to json_parts_[end - 1], each followed by
// ",\n", one by one: a copy of them all would double what the table costs.
void TableWriter::write_json_array(std::size_t first, std::size_t end)
{
    if (first == end) {
        write_standard_text(output_, "[]");
        return;
    }
    std::string& last = json_parts_[end - 1];
    last.replace(last.size() - 2, 2, "\n");
    write_standard_text(output_, "[\n");
    for (std::size_t i = first; i < end; ++i)
        write_standard_text(output_, json_parts_[i]);
    write_standard_text(output_, "]");
}

bool TableWriter::finish()
{
    if (format_ == TableFormat::html) {
        end_html_table();
        put(std::exchange(page_end_, {}));
    }
    if (format_ == TableFormat::json && json_begun_) {
        write_standard_text(output_, "\n]\n");
    } else if (format_ == TableFormat::json && json_arrays_.empty()) {
        write_json_array(0, json_parts_.size());
        write_standard_text(output_, "\n");
    } else if (format_ == TableFormat::json) {
        write_standard_text(output_, "{\n");
        for (std::size_t k = 0; k < json_arrays_.size(); ++k) {
            const bool last = k + 1 == json_arrays_.size();
            write_standard_text(output_, json_arrays_[k].first + ":");
            write_json_array(
                json_arrays_[k].second, last ? json_parts_.size() : json_arrays_[k + 1].second);
            write_standard_text(output_, last ? "\n" : ",\n");
        }
        write_standard_text(output_, "}\n");
    }
    return std::fflush(output_) == 0 && !std::ferror(output_);
}
