#pragma once

#include <string>

// Starts the program with the command line (program path quoted first),
// waits for it to end and returns its exit code.
unsigned long RunProgram(const std::string& program, const std::string& arguments);

std::string Quoted(const std::string& text);
std::string ThisProgram();
// A Unix path as Wine sees it, on its drive Z:.
std::string WineDrivePath(const std::string& unixPath);
