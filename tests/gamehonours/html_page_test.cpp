// The HTML page: a head that fetches nothing, and bar charts whose bars measure their values from
// one zero, with every text escaped.
#include "html_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

struct DrawnBar {
    double x;
    double width;
};

std::vector<DrawnBar> bars_of(const std::string& svg)
{
    static const std::regex RECT("<rect x=\"([-0-9.]+)\" y=\"[^\"]*\" width=\"([0-9.]+)\"");
    std::vector<DrawnBar> bars;
    for (std::sregex_iterator it(svg.begin(), svg.end(), RECT), end; it != end; ++it)
        bars.push_back({ std::stod((*it)[1]), std::stod((*it)[2]) });
    return bars;
}

double view_width(const std::string& svg)
{
    std::smatch match;
    EXPECT_TRUE(std::regex_search(svg, match, std::regex("viewBox=\"0 0 ([0-9.]+) ")));
    return match.empty() ? 0 : std::stod(match[1]);
}

} // namespace

TEST(HtmlBarChart, MeasuresEveryBarFromOneZeroAndDrawsNoneForANonNumber)
{
    const std::string chart = html_bar_chart(
        { "Top <3>", { { "A&B", 10 }, { "C", 5 }, { "D", -5 }, { "E", std::nanf("") } } });
    const std::vector<DrawnBar> bars = bars_of(chart);
    ASSERT_EQ(bars.size(), 3u);
    const double zero = bars[0].x;
    EXPECT_EQ(bars[1].x, zero);
    EXPECT_NEAR(bars[2].x + bars[2].width, zero, 0.1); // the negative bar ends at zero
    EXPECT_NEAR(bars[0].width, 2 * bars[1].width, 0.1);
    EXPECT_NEAR(bars[1].width, bars[2].width, 0.1);
    // From the lowest value to the highest is the width of the view less its margins.
    EXPECT_NEAR(bars[0].width + bars[2].width, view_width(chart) - 8, 0.1);
    std::smatch line;
    ASSERT_TRUE(std::regex_search(chart, line, std::regex("<line x1=\"([0-9.]+)\"")));
    EXPECT_EQ(std::stod(line[1]), zero);
    EXPECT_NE(chart.find(">A&amp;B: <tspan font-weight=\"bold\">10</tspan>"), std::string::npos);
    EXPECT_NE(chart.find(">E: <tspan font-weight=\"bold\">nan</tspan>"), std::string::npos);
    EXPECT_NE(chart.find("<figcaption>Top &lt;3&gt;</figcaption>"), std::string::npos);
    EXPECT_NE(chart.find("<title>Top &lt;3&gt;</title>"), std::string::npos);
}

TEST(HtmlBarChart, WidensItsViewForTheLongestLabel)
{
    const std::string chart = html_bar_chart({ "", { { std::string(80, 'x'), 1 } } });
    // A monospace character is about 0.6 of the font's size of 13; the line is "x...x: 1".
    EXPECT_GE(view_width(chart), 83 * 0.6 * 13);
    EXPECT_EQ(chart.find("<figcaption>"), std::string::npos);
    EXPECT_EQ(chart.find("<line"), std::string::npos); // no value below zero
    EXPECT_EQ(html_bar_chart({ "Nothing", {} }), "");
}

TEST(HtmlPage, IsCompleteInItselfAndItsTitleEscaped)
{
    const std::string page = html_page_start("R&D <\x01>", { { "Chart", { { "A", 1 } } } })
        + "<p>table</p>\n" + html_page_end();
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                                 "<meta charset=\"utf-8\">\n"
                                 "<meta name=\"viewport\" content=\"width=device-width, "
                                 "initial-scale=1\">\n"
                                 "<title>R&amp;D &lt;\u263a&gt;</title>\n"))
        << page;
    EXPECT_NE(page.find("<h1>R&amp;D &lt;\u263a&gt;</h1>\n<figure>"), std::string::npos);
    EXPECT_TRUE(page.ends_with("</svg>\n</figure>\n<p>table</p>\n</body>\n</html>\n"));
    for (const char* fetch : { "<script", "<link", "src=", "href=", "url(", "@import", "@font" })
        EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
}
