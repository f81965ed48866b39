#include "tests/support/IconPixels.h"
#include "tests/support/ScopedTestWin.h"
#include "tests/support/TempDir.h"
#include "ui/FrmQuillmere.h"
#include "ui/TrayPictures.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kIconSize = 32;

// The layout of an icon group resource (RT_GROUP_ICON); the SDK does not
// declare it.
#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    WORD id;
};
struct GroupIconDir {
    WORD reserved;
    WORD type;
    WORD count;
    GroupIconEntry entries[1];
};
#pragma pack(pop)

const void* ResourceData(HMODULE module, LPCSTR name, LPCSTR type) {
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return nullptr;
    return LockResource(LoadResource(module, found));
}

IconPixels Draw(HICON icon) { return DrawIcon32(icon); }

ScopedIcon LoadOwnIcon(int id) {
    return ScopedIcon(static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, kIconSize, kIconSize, 0)));
}

ScopedIcon LoadIconFile(const std::string& name) {
    std::string path = std::string(QUILLMERE_ICON_DIR) + "/" + name;
    return ScopedIcon(
        static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE)));
}

struct IconCase {
    int id;
    const char* file;
};

class TrayPicture : public testing::TestWithParam<IconCase> {};

TEST_P(TrayPicture, LoadsAs32By32WithMask) {
    ScopedIcon icon = LoadOwnIcon(GetParam().id);
    ASSERT_TRUE(icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon.get(), &info));
    ScopedBitmap mask(info.hbmMask);
    ScopedBitmap colour(info.hbmColor);
    EXPECT_TRUE(info.fIcon);
    ASSERT_TRUE(mask);
    BITMAP bitmap{};
    ASSERT_TRUE(GetObjectA(colour ? colour.get() : mask.get(), sizeof(bitmap), &bitmap));
    EXPECT_EQ(bitmap.bmWidth, kIconSize);
    EXPECT_EQ(bitmap.bmHeight, kIconSize);
}

TEST_P(TrayPicture, IsStoredAsOne16ColourImageWithAMask) {
    HMODULE self = GetModuleHandleA(nullptr);
    auto group = static_cast<const GroupIconDir*>(ResourceData(self, MAKEINTRESOURCEA(GetParam().id), RT_GROUP_ICON));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count, 1);
    const GroupIconEntry& entry = group->entries[0];
    EXPECT_EQ(entry.width, kIconSize);
    EXPECT_EQ(entry.height, kIconSize);
    EXPECT_EQ(entry.colorCount, 16);
    EXPECT_EQ(entry.bitCount, 4);

    auto header = static_cast<const BITMAPINFOHEADER*>(ResourceData(self, MAKEINTRESOURCEA(entry.id), RT_ICON));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, kIconSize);
    EXPECT_EQ(header->biHeight, 2 * kIconSize);  // colour rows, then mask rows
    EXPECT_EQ(header->biBitCount, 4);

    // The AND mask follows the palette and the 4-bit rows; a real transparency
    // mask has both transparent (1) and opaque (0) bits.
    const BYTE* mask = reinterpret_cast<const BYTE*>(header) + header->biSize + 16 * sizeof(RGBQUAD) +
                       kIconSize * kIconSize / 2;
    int transparent = 0;
    for (int i = 0; i < kIconSize * kIconSize / 8; ++i) {
        for (int bit = 0; bit < 8; ++bit) transparent += (mask[i] >> bit) & 1;
    }
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, kIconSize * kIconSize);
}

TEST_P(TrayPicture, IsTheArtworkOfItsFile) {
    ScopedIcon own = LoadOwnIcon(GetParam().id);
    ScopedIcon fromFile = LoadIconFile(GetParam().file);
    ASSERT_TRUE(own);
    ASSERT_TRUE(fromFile);
    EXPECT_TRUE(Draw(own.get()) == Draw(fromFile.get()));
}

INSTANTIATE_TEST_SUITE_P(Pictures, TrayPicture,
                         testing::Values(IconCase{IDI_ICON_ENABLED, "enabled.ico"},
                                         IconCase{IDI_ICON_CONVERTING, "converting.ico"},
                                         IconCase{IDI_ICON_DISABLED, "disabled.ico"}));

TEST(TrayPictures, DifferFromEachOther) {
    const int ids[] = {IDI_ICON_ENABLED, IDI_ICON_CONVERTING, IDI_ICON_DISABLED};
    std::vector<IconPixels> pictures;
    for (int id : ids) {
        ScopedIcon icon = LoadOwnIcon(id);
        ASSERT_TRUE(icon);
        pictures.push_back(Draw(icon.get()));
    }
    EXPECT_FALSE(pictures[0] == pictures[1]);
    EXPECT_FALSE(pictures[0] == pictures[2]);
    EXPECT_FALSE(pictures[1] == pictures[2]);
}

TEST(ProgramIcon, IsTheEnabledPicture) {
    HICON large = nullptr;
    ASSERT_EQ(ExtractIconExA(QUILLMERE_EXE, 0, &large, nullptr, 1), 1u);
    ScopedIcon main(large);
    ASSERT_TRUE(main);
    ScopedIcon enabled = LoadIconFile("enabled.ico");
    ASSERT_TRUE(enabled);
    EXPECT_TRUE(Draw(main.get()) == Draw(enabled.get()));
}

BOOL CALLBACK CollectResourceName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
    reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(reinterpret_cast<ULONG_PTR>(name));
    return TRUE;
}

TEST(ProgramIcon, IsTheFirstIconGroup) {
    HMODULE exe = LoadLibraryExA(QUILLMERE_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    std::vector<ULONG_PTR> names;
    EnumResourceNamesA(exe, RT_GROUP_ICON, CollectResourceName, reinterpret_cast<LONG_PTR>(&names));
    FreeLibrary(exe);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), static_cast<ULONG_PTR>(IDI_MAINICON));
}

// Without a manifest Windows virtualizes Quillmere's file access as it does
// the game's, so with the game under Program Files both see the same files.
TEST(ProgramManifest, IsAbsent) {
    HMODULE exe = LoadLibraryExA(QUILLMERE_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    std::vector<ULONG_PTR> names;
    EnumResourceNamesA(exe, RT_MANIFEST, CollectResourceName, reinterpret_cast<LONG_PTR>(&names));
    FreeLibrary(exe);
    EXPECT_TRUE(names.empty()) << "the exe has " << names.size() << " manifest resource(s)";
}

class ProgramVersion : public testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(QUILLMERE_EXE, &ignored);
        ASSERT_NE(size, 0u) << "no version resource in " << QUILLMERE_EXE;
        block_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(QUILLMERE_EXE, 0, size, block_.data()));
    }

    std::string StringValue(const std::string& key) {
        struct Translation {
            WORD language;
            WORD codePage;
        }* translation = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block_.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                            &length) ||
            length < sizeof(Translation)) {
            return "<no translation>";
        }
        char path[128];
        snprintf(path, sizeof(path), "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage,
                 key.c_str());
        char* value = nullptr;
        if (!VerQueryValueA(block_.data(), path, reinterpret_cast<void**>(&value), &length)) return "<missing>";
        return value;
    }

    std::vector<char> block_;
};

TEST_F(ProgramVersion, NumbersAre1000) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
}

TEST_F(ProgramVersion, StringsNameTheProgramAndItsMaker) {
    const std::pair<const char*, const char*> expected[] = {
        {"ProductName", "Quillmere"},       {"FileDescription", "Quillmere"}, {"InternalName", "Quillmere"},
        {"CompanyName", "Velbrook"},        {"LegalTrademarks", "Velbrook"},  {"FileVersion", "1.0.0.0"},
        {"ProductVersion", "1.0.0.0"},      {"OriginalFilename", "Quillmere.exe"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(StringValue(key), value) << key;
}

// The window's credit line and the version block give one version.
TEST_F(ProgramVersion, IsTheOneTheWindowsCreditNames) {
    Application->Initialize();
    TFrmQuillmere form;
    EXPECT_EQ(form.Label2.Text(),
              "Quillmere " + StringValue("ProductVersion") + " by Velbrook, for Unreal Tournament players.");
}

// Explorer shows the exe's copyright line beside the licence the zip carries:
// both name one holder.
TEST_F(ProgramVersion, CopyrightIsTheLicencesLine) {
    std::string licence = ReadWholeFile(QUILLMERE_LICENSE);
    size_t start = licence.find("\nCopyright ");
    ASSERT_NE(start, std::string::npos) << "no copyright line in " << QUILLMERE_LICENSE;
    std::string line = licence.substr(start + 1, licence.find('\n', start + 1) - start - 1);
    EXPECT_EQ(StringValue("LegalCopyright"), line);
}

}  // namespace
