/*
 * Reads and writes single settings as text, each call naming the file again and the object keeping
 * no values. Integers and bools pass through ReadString and WriteString, which hold the length
 * limit and the write error.
 */
#include "settings/IniFiles.h"

#include "base/IntParse.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr DWORD kValueBufferSize = 2048;

}  // namespace

TIniFile::TIniFile(std::string FileName) : fileName_(std::move(FileName)) {}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
    char buffer[kValueBufferSize];
    DWORD length = GetPrivateProfileStringA(Section.c_str(), Ident.c_str(), Default.c_str(), buffer,
                                            kValueBufferSize, fileName_.c_str());
    // The length leaves out the terminator: a 3000-character value comes back as its first 2047,
    // with no error.
    return std::string(buffer, std::min(length, kValueBufferSize - 1));
}

int32_t TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const {
    return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
    // Any nonzero number counts, so a stored 2 reads as true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) const {
    // An empty Value still passes a non-null pointer, so the key stays with nothing after it; null
    // would delete the key.
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), Value.c_str(), fileName_.c_str()))
        throw EIniFileException("Unable to write to " + fileName_);
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) const {
    WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) const {
    WriteString(Section, Ident, Value ? "1" : "0");
}
