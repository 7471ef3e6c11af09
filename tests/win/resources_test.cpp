// What a Windows user and Windows itself read from Pirwen.exe: the version
// resource, the manifest's settings and the icon. Under Wine, from the built
// file, with the Windows API that Explorer uses.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Checks the resources of the built file without starting it. The version test reads one block
// through VersionInfo and looks up its strings with StringValue, the manifest test asks an
// activation context and then searches the raw text, and the icon test walks the icon group's
// directory. The tests share only g_program, which main must set before they run.
std::wstring g_program;  // the Pirwen.exe under test

std::wstring Widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

class Resources : public ::testing::Test {
protected:
    // Looks in the 040904B0 block alone, so a string stored under another language or code page
    // reads as missing. The marker text makes the failed comparison show that. The value points
    // into info and is copied out.
    static std::wstring StringValue(const std::vector<char>& info, const wchar_t* name) {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || value == nullptr) return L"(missing)";
        return std::wstring(static_cast<const wchar_t*>(value));
    }
    // Gives an empty vector both when there is no version resource and when reading it fails.
    static std::vector<char> VersionInfo() {
        const DWORD size = GetFileVersionInfoSizeW(g_program.c_str(), nullptr);
        std::vector<char> info(size);
        if (size == 0 || !GetFileVersionInfoW(g_program.c_str(), 0, size, info.data())) info.clear();
        return info;
    }
};

TEST_F(Resources, VersionResourceNamesTheProgramAndItsVersion) {
    const std::vector<char> info = VersionInfo();
    // Stops here on an empty block, since the queries below need valid data.
    ASSERT_FALSE(info.empty()) << "no version resource";
    const std::wstring version = Widen(PIRWEN_VERSION);
    EXPECT_EQ(StringValue(info, L"FileDescription"), L"Pirwen calculator");
    EXPECT_EQ(StringValue(info, L"ProductName"), L"Pirwen");
    EXPECT_EQ(StringValue(info, L"OriginalFilename"), L"Pirwen.exe");
    EXPECT_EQ(StringValue(info, L"FileVersion"), version);
    EXPECT_EQ(StringValue(info, L"ProductVersion"), version);
    EXPECT_NE(StringValue(info, L"LegalCopyright").find(L"MIT license"), std::wstring::npos);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The backslash asks for the root block. fixed points into info, which must outlive it.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit parts, the first in the high word: a version 1.2.3 would give
    // 0x00010002 here and 0x00030000 in the next check, whose low word must be 0.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(PIRWEN_VERSION_MAJOR << 16 | PIRWEN_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(PIRWEN_VERSION_PATCH << 16));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The manifest as Windows reads it: an activation context made from the file.
TEST_F(Resources, ManifestAsksForSystemDpiAwarenessAndNoElevation) {
    ACTCTXW context{};
    context.cbSize = sizeof context;
    // Without this flag lpResourceName would be ignored.
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = g_program.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(1);
    const HANDLE handle = CreateActCtxW(&context);
    // Failure is INVALID_HANDLE_VALUE, not null.
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "no manifest, error " << GetLastError();
    wchar_t value[64] = {};
    SIZE_T written = 0;
    // The context is passed by handle and need not be activated. The null namespace means the
    // default one for Windows settings, and 64 counts characters, not bytes.
    EXPECT_TRUE(QueryActCtxSettingsW(0, handle, nullptr, L"dpiAware", value, 64, &written));
    EXPECT_STREQ(value, L"true");
    ReleaseActCtx(handle);

    // The execution level, as the manifest's text states it.
    const HMODULE module = LoadLibraryExW(g_program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // Type 24 is RT_MANIFEST; the name 1 is the one given to the activation context above.
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    // The resource has no terminating null to rely on, so its length comes from SizeofResource.
    // The text is a copy.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, found))),
                           SizeofResource(module, found));
    // A search of the plain text, so the spelling and the double quotes must match exactly.
    EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
    for (const char* os : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                           "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
        EXPECT_NE(text.find(os), std::string::npos) << os;
    FreeLibrary(module);
}

#pragma pack(push, 2)
// Read straight from the resource, so the layout must match it: 4 + 4 + 4 + 2 = 14 bytes. Default
// packing would pad it to 16 and misplace each entry after the first.
struct IconEntry {  // GRPICONDIRENTRY
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// MAINICON's 32 x 32 image is its 16-colour one, and the only 32 x 32 image.
TEST_F(Resources, MainIconIsThirtyTwoSquareInSixteenColours) {
    // Mapped as data, so none of the program's code runs.
    const HMODULE module = LoadLibraryExW(g_program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const HRSRC found = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    // The group starts with three WORDs, the third being the count. Entries follow from byte 6, so
    // the third entry, i = 2, is at 6 + 2 * 14 = 34.
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    int thirtyTwo = 0;
    for (WORD i = 0; i < count; ++i) {
        const auto* entry = reinterpret_cast<const IconEntry*>(group + 6 + i * sizeof(IconEntry));
        if (entry->width != 32 || entry->height != 32) continue;
        ++thirtyTwo;
        // The two fields must agree: 4 bits per pixel make 16 colours.
        EXPECT_EQ(entry->colours, 16);
        EXPECT_EQ(entry->bitCount, 4);
    }
    // Also fails when no entry is 32 x 32, in which case the loop checked nothing.
    EXPECT_EQ(thirtyTwo, 1);
    // group points into the module, so it is freed last.
    FreeLibrary(module);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A wrong call returns 2, which differs from the 1 of failed tests.
    if (argc != 2) {
        std::fprintf(stderr, "usage: resources_test PATH_TO_Pirwen.exe\n");
        return 2;
    }
    g_program = Widen(argv[1]);
    return RUN_ALL_TESTS();
}
