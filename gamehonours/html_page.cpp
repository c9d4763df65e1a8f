// The page's look is one short style sheet in its head; a chart is drawn in the units of its own
// view box, which the browser scales to the width there is.
#include "html_page.h"

#include "table_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A chart's text is monospace, so that a line's width follows from its characters: about 0.6 of
// the font's size each, which CHARACTER_WIDTH rounds up.
constexpr double FONT_SIZE = 13;
constexpr double CHARACTER_WIDTH = 8;
constexpr double MARGIN = 4;
constexpr double SMALLEST_WIDTH = 320;
// Each bar takes a row: its label's line, then the bar below it.
constexpr double ROW_HEIGHT = 36;
constexpr double LABEL_BASELINE = 14;
constexpr double BAR_TOP = 19;
constexpr double BAR_HEIGHT = 12;

constexpr const char* STYLE = "body{margin:0 auto;padding:8px;max-width:64em;"
                              "font-family:sans-serif;color:#222;background:#fff;"
                              "overflow-wrap:break-word}\n"
                              "h1{font-size:1.4em}\n"
                              ".table{overflow-x:auto;margin:1em 0}\n"
                              "table{border-collapse:collapse;font-size:.9em}\n"
                              "th,td{padding:2px 6px;text-align:right;white-space:nowrap;"
                              "border-bottom:1px solid #ccc}\n"
                              "th{background:#eee}\n"
                              ".l{text-align:left}\n"
                              "figure{margin:1em 0}\n"
                              "figure svg{display:block;width:100%;max-width:48em;height:auto}\n"
                              "figcaption{font-size:.9em;color:#555}\n";

// A length in the view box's units, to a tenth.
std::string units(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The values that a bar's length is measured against: the lowest and highest of them and zero.
struct Scale {
    double low = 0;
    double high = 0;
};

Scale scale_of(const std::vector<Bar>& bars)
{
    Scale scale;
    for (const Bar& bar : bars) {
        if (!std::isfinite(bar.value))
            continue;
        scale.low = std::min(scale.low, double { bar.value });
        scale.high = std::max(scale.high, double { bar.value });
    }
    return scale;
}

// What a bar's line says: its label and value.
std::string bar_line(const Bar& bar) { return bar.label + ": " + shortest_text(bar.value); }

std::string bar_row(const Bar& bar, double top, const Scale& scale, double zero, double track)
{
    std::string row = "<text x=\"" + units(MARGIN) + "\" y=\"" + units(top + LABEL_BASELINE) + "\">"
        + html_text(bar.label) + ": <tspan font-weight=\"bold\">"
        + html_text(shortest_text(bar.value)) + "</tspan></text>\n";
    const double span = scale.high - scale.low;
    if (!std::isfinite(bar.value) || span <= 0)
        return row;
    const double value = bar.value;
    const double left = zero + std::min(value, 0.0) / span * track;
    return row + "<rect x=\"" + units(left) + "\" y=\"" + units(top + BAR_TOP) + "\" width=\""
        + units(std::abs(value) / span * track) + "\" height=\"" + units(BAR_HEIGHT) + "\" fill=\""
        + (value < 0 ? "#b5473a" : "#2a6f97") + "\"/>\n";
}

} // namespace

std::string html_bar_chart(const BarChart& chart)
{
    if (chart.bars.empty())
        return "";
    std::size_t longest = 0;
    for (const Bar& bar : chart.bars)
        longest = std::max(longest, bar_line(bar).size());
    const double width
        = std::max(SMALLEST_WIDTH, 2 * MARGIN + static_cast<double>(longest) * CHARACTER_WIDTH);
    const double height = static_cast<double>(chart.bars.size()) * ROW_HEIGHT + MARGIN;
    const double track = width - 2 * MARGIN;
    const Scale scale = scale_of(chart.bars);
    const double span = scale.high - scale.low;
    const double zero = MARGIN + (span > 0 ? -scale.low / span * track : 0);

    std::string figure = "<figure>\n";
    if (!chart.caption.empty())
        figure += "<figcaption>" + html_text(chart.caption) + "</figcaption>\n";
    figure += "<svg viewBox=\"0 0 " + units(width) + " " + units(height)
        + "\" role=\"img\" font-family=\"monospace\" font-size=\"" + units(FONT_SIZE) + "\">\n";
    if (!chart.caption.empty())
        figure += "<title>" + html_text(chart.caption) + "</title>\n";
    if (scale.low < 0) {
        figure += "<line x1=\"" + units(zero) + "\" y1=\"0\" x2=\"" + units(zero) + "\" y2=\""
            + units(height) + "\" stroke=\"#555\"/>\n";
    }
    for (std::size_t i = 0; i < chart.bars.size(); ++i)
        figure += bar_row(chart.bars[i], static_cast<double>(i) * ROW_HEIGHT, scale, zero, track);
    return figure + "</svg>\n</figure>\n";
}

std::string html_page_start(std::string_view title, const std::vector<BarChart>& charts)
{
    const std::string shown = html_text(title);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>"
        + shown + "</title>\n<style>\n" + STYLE + "</style>\n</head>\n<body>\n<h1>" + shown
        + "</h1>\n";
    for (const BarChart& chart : charts)
        page += html_bar_chart(chart);
    return page;
}

std::string html_page_end() { return "</body>\n</html>\n"; }
