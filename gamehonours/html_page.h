// A page of tables (table_writer.h) and bar charts that a league can put on its site as it is:
// complete in itself (no script, no font, nothing fetched), in UTF-8, and readable from 360 pixels
// wide, where a table too wide for the screen scrolls in its own box and a chart shrinks to fit. It
// knows nothing of what the tables and charts show. Texts are given in code page 437, as the
// tables' are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Bar {
    std::string label; // code page 437
    float value;
};

// Bars drawn in their order, each as long as its value against the others' (a negative value
// points left of zero, a value that is no finite number gets no bar); each labelled with its
// label and value.
struct BarChart {
    std::string caption; // code page 437; the chart has none when it is empty
    std::vector<Bar> bars;
};

// The chart as an inline SVG figure; "" for a chart without bars.
std::string html_bar_chart(const BarChart& chart);

// The page up to its tables: its head, the title as the heading, and each chart with bars.
std::string html_page_start(std::string_view title, const std::vector<BarChart>& charts);
// What follows the last table.
std::string html_page_end();
