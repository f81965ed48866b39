#pragma once
// quillmere.ini as a user's earlier run would have left it, and read back
// entry by entry.

#include <string>
#include <utility>
#include <vector>

namespace acceptance {

enum class Action { Convert, ConvertMove, Move, Disabled, None };

struct Settings {
    std::string gameFolder;
    std::string targetFolder;
    int timerMs = 250;
    int compression = 25;
    bool minimized = false;
    Action action = Action::Disabled;
    bool firstRun = false;

    // All ten keys in the program's order, as the program writes them.
    std::string Text() const;
};

// The entries of the file's lines below [Settings], in file order; the
// header must be the first line.
using Entries = std::vector<std::pair<std::string, std::string>>;
Entries ReadEntries(const std::string& fileText);

}  // namespace acceptance
