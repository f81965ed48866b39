#include "imaging/OutputFiles.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ScopedHandle CreateUnshared(const std::string& path) {
    return ScopedHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
}

bool OpensUnshared(const std::string& path) {
    return bool(ScopedHandle(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
}

// An output that is not kept goes, even while its own unshared handle is
// open, and even when it is read-only as a copy of a read-only source is.
TEST(ScopedNewFile, OutputNotKeptGoesWithItsHandleAndReadOnlyOnesToo) {
    TempDir dir;
    const std::string open = dir.file("open.tmp"), readOnly = dir.file("read-only.tmp");
    {
        ScopedHandle handle = CreateUnshared(open);
        ASSERT_TRUE(handle);
        ScopedNewFile output(open, std::move(handle));
        dir.write("read-only.tmp", "copy");
        ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
        ScopedNewFile copy(readOnly);
    }
    EXPECT_FALSE(FileExists(open));
    EXPECT_FALSE(FileExists(readOnly));
}

TEST(ScopedNewFile, KeptOutputStaysAndItsHandleIsClosed) {
    TempDir dir;
    const std::string path = dir.file("kept.tmp");
    {
        ScopedNewFile output(path, CreateUnshared(path));
        ASSERT_NE(output.handle(), INVALID_HANDLE_VALUE);
        output.Keep();
    }
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(OpensUnshared(path));
}

}  // namespace
