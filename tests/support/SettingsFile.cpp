/*
 * Turns a Settings value into the text of a settings file, and splits such a text into key and
 * value pairs. ReadEntries keeps the file's order and any repeated key, so a test can check the
 * layout as well as the values.
 */
#include "tests/support/SettingsFile.h"

#include <sstream>
#include <stdexcept>

namespace acceptance {

namespace {

const char* Flag(bool value) { return value ? "1" : "0"; }

}  // namespace

// The one action is spread over four flags, of which at most one is 1: Move gives move=1 and three
// zeros, None gives four zeros.
std::string Settings::Text() const {
    std::ostringstream out;
    out << "[Settings]\r\n"
        << "UT System Folder=" << gameFolder << "\r\n"
        << "Screenshot Folder=" << targetFolder << "\r\n"
        << "Timer=" << timerMs << "\r\n"
        << "Compression=" << compression << "\r\n"
        << "Minimized=" << Flag(minimized) << "\r\n"
        << "Convert=" << Flag(action == Action::Convert) << "\r\n"
        << "Convertmove=" << Flag(action == Action::ConvertMove) << "\r\n"
        << "move=" << Flag(action == Action::Move) << "\r\n"
        << "disable=" << Flag(action == Action::Disabled) << "\r\n"
        << "firstrun=" << Flag(firstRun) << "\r\n";
    return out.str();
}

Entries ReadEntries(const std::string& fileText) {
    std::istringstream in(fileText);
    std::string line;
    Entries entries;
    bool header = true;
    while (std::getline(in, line)) {
        // getline takes off the line feed but leaves the carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            if (line != "[Settings]") throw std::runtime_error("the file starts with '" + line + "'");
            header = false;
            continue;
        }
        std::size_t equals = line.find('=');
        // The first equals sign splits the line and later ones stay in the value. A blank line has
        // none and throws.
        if (equals == std::string::npos) throw std::runtime_error("not an entry: '" + line + "'");
        entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    // Still true only when there was no line to read.
    if (header) throw std::runtime_error("the file is empty");
    return entries;
}

}  // namespace acceptance
