/*
 * Collects rows of text and lays them out only in Render, when every column's widest cell is
 * known. The headings are row 0, so they count towards the widths and set the number of cells
 * AddRow accepts.
 */
#include "bench/TextTable.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

TextTable::TextTable(std::vector<std::string> headings) { rows_.push_back(std::move(headings)); }

void TextTable::AddRow(std::vector<std::string> cells) {
    if (cells.size() != rows_.front().size()) throw std::logic_error("table row of the wrong width");
    rows_.push_back(std::move(cells));
}

std::string TextTable::Render() const {
    std::vector<size_t> widths(rows_.front().size(), 0);
    for (const auto& row : rows_) {
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    auto line = [&](const std::vector<std::string>& row) {
        std::string text;
        for (size_t i = 0; i < row.size(); ++i) {
            std::string padding(widths[i] - row[i].size(), ' ');
            if (i > 0) text += "  ";
            text += i == 0 ? row[i] + padding : padding + row[i];
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text + "\n";
    };

    std::string text = line(rows_.front());
    size_t ruleWidth = 0;
    for (size_t width : widths) ruleWidth += width;
    // The rule spans all columns and the two spaces between neighbours: widths 5, 3 and 4 give 12
    // + 4 = 16 dashes.
    text += std::string(ruleWidth + 2 * (widths.size() - 1), '-') + "\n";
    for (size_t i = 1; i < rows_.size(); ++i) text += line(rows_[i]);
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Grouped(uint64_t value) {
    std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 1234567 gets one at index 1 and one at index 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}
