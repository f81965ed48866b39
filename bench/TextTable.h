#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A plain text table: every column as wide as its widest cell, the first
// aligned left and the others right, two spaces apart, a rule under the
// headings.
class TextTable {
public:
    explicit TextTable(std::vector<std::string> headings);
    void AddRow(std::vector<std::string> cells);
    std::string Render() const;

private:
    std::vector<std::vector<std::string>> rows_;
};

std::string Fixed(double value, int decimals);
// 10000 as "10,000".
std::string Grouped(uint64_t value);
