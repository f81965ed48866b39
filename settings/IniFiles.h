#pragma once
// TIniFile: one settings file, read and written through the Windows
// profile-file functions, so every rule of those functions (case-blind names,
// replacement in place, other sections kept) is the file's rule.

#include <cstdint>
#include <stdexcept>
#include <string>

class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TIniFile {
public:
    // FileName is a full path: the profile functions would take a bare name
    // from the Windows folder.
    explicit TIniFile(std::string FileName);

    // At most 2047 characters of the value; Default when the key is missing.
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;
    // The value by the settings integer rule, or Default.
    int32_t ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const;
    // Read as an integer with the default 1 or 0; true when not zero.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;

    // Each raises EIniFileException "Unable to write to <file>" when the write fails.
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) const;
    void WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) const;
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value) const;

private:
    std::string fileName_;
};
