// What a Windows screen reader hears from Pirwen.exe: it watches, from its
// own process, for live-region changes (an out-of-context WinEvent hook, as
// Narrator and NVDA do), and reads the changed object's value through
// AccessibleObjectFromEvent. The keys are pressed as the dialog manager
// presses them, by WM_COMMAND to the main window.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Starts the program for the test, clicks its keys from outside and checks which live-region
// events follow. SetUp installs the hook before it creates the process, then polls until the main
// window and the display exist. Press empties g_heard, sends one key's command and calls Listen,
// whose message loop lets OnLiveRegionChanged fill g_heard. All of this shares one thread, so the
// list needs no lock, but events arrive only while that thread handles messages. main must set
// g_program before the tests run.
std::wstring g_program;  // the Pirwen.exe under test

constexpr DWORD kEventObjectLiveRegionChanged = 0x8019;
constexpr int kDisplayId = 100;

struct Heard {
    HWND window;
    LONG object, child;
    std::wstring value;  // "(no value)" where the value query failed
};
// Global because a WinEvent callback receives no pointer of the caller's.
std::vector<Heard> g_heard;

// Records the event even when the object or its value cannot be read, so the number of events
// heard stays right and the text tells which step failed.
void CALLBACK OnLiveRegionChanged(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    Heard heard{window, object, child, L"(no accessible object)"};
    IAccessible* accessible = nullptr;
    VARIANT item;
    VariantInit(&item);
    if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child), &accessible,
                                            &item)) && accessible != nullptr) {
        BSTR value = nullptr;
        // A query can succeed and still give a null string, which std::wstring must not be built
        // from.
        heard.value = SUCCEEDED(accessible->get_accValue(item, &value)) && value != nullptr ? std::wstring(value)
                                                                                            : L"(no value)";
        SysFreeString(value);
        VariantClear(&item);
        accessible->Release();
    }
    g_heard.push_back(heard);
}

// Pumps this thread's messages, where the hook's calls arrive, for a while.
void Listen(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        // Returns early when a message comes, so the loop recomputes the time left. The queue is
        // drained after each wait because messages already seen would not wake the next one.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // TRUE continues the enumeration and FALSE ends it. The process is compared too, as another
    // program may use the same class name.
    if (process != search->process || std::wstring(name) != L"TForm1") return TRUE;
    search->found = window;
    return FALSE;
}

class LiveRegion : public ::testing::Test {
protected:
    // A failed ASSERT leaves here at once, yet TearDown still runs, so the members start as null
    // for it to test.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        // With process and thread 0 the hook hears every process on the desktop; the test
        // therefore checks which window an event came from.
        hook_ = SetWinEventHook(kEventObjectLiveRegionChanged, kEventObjectLiveRegionChanged, nullptr,
                                OnLiveRegionChanged, 0, 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook_, nullptr) << "no WinEvent hook";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // The quotes keep a path with spaces as one argument. The string is a modifiable copy
        // because CreateProcessW may write to its command line.
        std::wstring command = L"\"" + g_program + L"\"";
        ASSERT_TRUE(CreateProcessW(g_program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process_))
            << "cannot start " << std::string(g_program.begin(), g_program.end());
        WaitForInputIdle(process_.hProcess, 30000);
        Search search{process_.dwProcessId, nullptr};
        // Up to 900 tries of 100 ms each, about 90 seconds.
        for (int tries = 0; tries < 900 && search.found == nullptr; ++tries) {  // a first start in a fresh prefix is slow
            EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
            if (search.found == nullptr) Listen(100);  // this thread answers messages meanwhile
        }
        // Tells a program that ended early from one that is still running without a window.
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        ASSERT_NE(search.found, nullptr) << "no main window; the program's exit code: " << code;
        main_ = search.found;
        display_ = GetDlgItem(main_, kDisplayId);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        // Posted, not sent, so a program that hangs cannot block here; after 20 seconds it is
        // terminated.
        if (main_ != nullptr) PostMessageW(main_, WM_CLOSE, 0, 0);
        if (process_.hProcess != nullptr) {
            if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        if (hook_ != nullptr) UnhookWinEvent(hook_);
        CoUninitialize();
    }
    // Presses the key with CAPTION and returns what the hook heard then.
    std::vector<Heard> Press(const wchar_t* caption) {
        HWND key = FindWindowExW(main_, nullptr, L"Button", caption);
        EXPECT_NE(key, nullptr) << "no key";
        // Emptied before the send, so events from startup or an earlier key are not counted for
        // this one.
        g_heard.clear();
        DWORD_PTR result = 0;  // a box the key raised would hold a plain SendMessage
        EXPECT_NE(SendMessageTimeoutW(main_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(key), BN_CLICKED),
                                      reinterpret_cast<LPARAM>(key), SMTO_NORMAL, 10000, &result), 0)
            << "the key did not return";
        // Listens for the whole time even after a first event, so that a second or an unwanted one
        // is caught.
        Listen(1500);
        return g_heard;
    }
    // The display's text, asked of its process (GetWindowText would give a
    // control of another process's creation text).
    std::wstring Display() {
        // Holds 63 characters and the terminating null; a longer text would be cut.
        wchar_t text[64] = {};
        SendMessageW(display_, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
        return text;
    }

    HWINEVENTHOOK hook_ = nullptr;
    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr, display_ = nullptr;
};

TEST_F(LiveRegion, EveryChangeButClearIsAnnouncedWithTheDisplaysValue) {
    struct Case {
        const wchar_t* key;
        const wchar_t* display;  // afterwards
        bool announced;
    };
    // One calculation carried through a single run, so the order matters: 7 / 2 gives 3.5, clear
    // leaves one space, and the next digit is appended to it as " 1". The operators leave the
    // display empty, and like clear they must be silent.
    const Case cases[] = {
        {L"7", L"7", true},   {L"/", L"", false},       {L"2", L"2", true},
        {L"=", L"3.5", true}, {L"clear", L" ", false},  {L"1", L" 1", true},
        {L"x2", L"1", true},  {L"+", L"", false},       {L"1", L"1", true},
        {L"=", L"2", true},
    };
    for (const Case& c : cases) {
        const std::vector<Heard> heard = Press(c.key);
        const std::string key(c.key, c.key + wcslen(c.key));
        EXPECT_EQ(Display(), c.display) << "after " << key;
        // Printed before the checks, so the log shows the events even when the ASSERT below ends
        // the test.
        for (const Heard& h : heard)
            std::printf("%s: event from %s, value '%ls'\n", key.c_str(), h.window == display_ ? "the display" : "elsewhere",
                        h.value.c_str());
        if (!c.announced) {
            EXPECT_TRUE(heard.empty()) << key << " was announced";
            continue;
        }
        // Must be an ASSERT, as heard[0] is read next.
        ASSERT_EQ(heard.size(), 1u) << key << " was announced " << heard.size() << " times";
        EXPECT_EQ(heard[0].window, display_) << "after " << key;
        EXPECT_EQ(heard[0].object, OBJID_CLIENT);
        EXPECT_EQ(heard[0].child, CHILDID_SELF);
#ifndef PIRWEN_NO_EDIT_VALUE
        // Left out when the build defines PIRWEN_NO_EDIT_VALUE; the event's count, window and ids
        // are still checked.
        EXPECT_EQ(heard[0].value, c.display) << "value read after " << key;
#endif
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Unbuffered, so that what was printed survives if the process dies.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: live_region_test PATH_TO_PIRWEN_EXE\n");
        return 2;
    }
    const std::string program = argv[1];
    g_program.assign(program.begin(), program.end());
    return RUN_ALL_TESTS();
}
