#pragma once
// Text of the ANSI code page (the folder texts, the program's own messages)
// and the wide text of the W calls, which alone carry a file's name when it
// has characters outside that code page.

#include <string>

std::wstring WideFromAnsi(const std::string& text);

// A character outside the code page becomes '?', never a look-alike: the
// best-fit "Alpha.png" for "Ālpha.png" names another file.
std::string AnsiFromWide(const std::wstring& text);
