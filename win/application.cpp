#include "application.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "pirwen/errors.h"
#include "pirwen/number_text.h"
#include "pirwen/rules.h"
#include "throw_site.h"

namespace {

constexpr wchar_t kApplicationClass[] = L"TApplication";

std::wstring Widen(const std::string& text, UINT codePage) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& text, UINT codePage) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

std::wstring ModulePath(HMODULE module) {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

std::wstring FileName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

struct ErrorDescription {
    std::string className = "Exception";
    std::string message;
};

ErrorDescription Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const pirwen::Exception& e) {
        return {e.ClassName(), pirwen::rules::ErrorMessage(error)};
    } catch (const std::exception& e) {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        ErrorDescription description{status == 0 && name != nullptr ? name : typeid(e).name(),
                                     pirwen::rules::ErrorMessage(error)};
        std::free(name);
        return description;
    } catch (...) {
        return {};
    }
}

// An error that escaped start-up: the "Application Error" box, modal to the
// whole task, with the class, the module of the throw and the offset of the
// throw within it. Gives the exit code 1.
int ShowStartupFailure(const std::exception_ptr& error) {
    const ErrorDescription description = Describe(error);
    std::wstring module = FileName(ModulePath(nullptr));
    std::uint64_t offset = 0;
    HMODULE owner = nullptr;
    if (const void* site = LastThrowSite();
        site != nullptr &&
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(site), &owner)) {
        module = FileName(ModulePath(owner));
        offset = reinterpret_cast<std::uintptr_t>(site) - reinterpret_cast<std::uintptr_t>(owner);
    }
    const std::wstring text = FromAnsi(
        pirwen::rules::StartupFailureText(description.className, ToAnsi(module), offset, description.message));
    MessageBoxW(nullptr, text.c_str(), L"Application Error", MB_ICONSTOP | MB_OK | MB_TASKMODAL);
    return 1;
}

BOOL CALLBACK DisableWindow(HWND window, LPARAM disabled) {
    if (IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        reinterpret_cast<std::vector<HWND>*>(disabled)->push_back(window);
    }
    return TRUE;
}

}  // namespace

std::wstring FromAnsi(const std::string& text) { return Widen(text, CP_ACP); }
std::string ToAnsi(const std::wstring& text) { return Narrow(text, CP_ACP); }
std::wstring FromUtf8(const std::string& text) { return Widen(text, CP_UTF8); }

char DecimalSeparatorOf(LCID locale) {
    char separator[2] = {};
    // A separator of more than one character does not fit: the query fails.
    if (GetLocaleInfoA(locale, LOCALE_SDECIMAL, separator, sizeof separator) == 0 || separator[0] == '\0') return '.';
    return separator[0];
}

// --- Start-up ----------------------------------------------------------------

int TApplication::Start(HINSTANCE instance, const MainWindowFactory& createMainWindow) {
    pirwen::SetDecimalSeparator(DecimalSeparatorOf(GetThreadLocale()));
    TApplication application(instance);
    try {
        application.CreateApplicationWindow();
        application.mainWindow_ = createMainWindow(application);
        if (application.startupError_) std::rethrow_exception(application.startupError_);
        return application.Run();
    } catch (...) {
        return ShowStartupFailure(std::current_exception());
    }
}

TApplication::TApplication(HINSTANCE instance) : instance_(instance) {}

// The final clean-up: the main window first, then the application window.
TApplication::~TApplication() {
    if (mainWindow_ && IsWindow(mainWindow_->Handle())) ShowWindow(mainWindow_->Handle(), SW_HIDE);
    mainWindow_.reset();
    if (window_ != nullptr) DestroyWindow(window_);
}

// The application window carries the title, the icon and the taskbar entry,
// and owns the main window, which therefore has no entry of its own. It is a
// shown window of zero size: a hidden owner would give no entry at all.
void TApplication::CreateApplicationWindow() {
    title_ = FromUtf8(pirwen::rules::ApplicationTitle(Narrow(ModulePath(nullptr), CP_UTF8)));
    icon_ = LoadIconW(instance_, L"MAINICON");
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = OwnerWindowProc<TApplication>;
    windowClass.hInstance = instance_;
    windowClass.hIcon = icon_;
    windowClass.hIconSm = icon_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kApplicationClass;
    if (RegisterClassExW(&windowClass) == 0) throw std::runtime_error("the application window class cannot be registered");
    window_ = CreateWindowExW(0, kApplicationClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              0, 0, 0, 0, nullptr, nullptr, instance_, this);
    if (window_ == nullptr) throw std::runtime_error("the application window cannot be created");
    // The taskbar entry's window menu offers no Maximize, Size or Move.
    const HMENU systemMenu = GetSystemMenu(window_, FALSE);
    for (const UINT command : {SC_MAXIMIZE, SC_SIZE, SC_MOVE}) DeleteMenu(systemMenu, command, MF_BYCOMMAND);
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
}

// The show request of the process start decides: maximized shows the main
// window maximized at once; anything else keeps its stored state,
// minimized, which minimizes the application instead of showing the window.
void TApplication::ShowMainWindowAtStart() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const int request = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;
    if (request != SW_SHOWMAXIMIZED) {
        Minimize();
        return;
    }
    SetWindowPos(window_, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    ShowWindow(mainWindow_->Handle(), SW_SHOWMAXIMIZED);
    mainWindowShown_ = true;
}

// --- Message loop ------------------------------------------------------------

int TApplication::Run() {
    ShowMainWindowAtStart();
    running_ = true;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        Guard([&] {
            if (mainWindow_->PreTranslate(message)) return;
            // Tab, Shift+Tab and Space, as in a dialog.
            if (IsDialogMessageW(mainWindow_->Handle(), &message)) return;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        });
    }
    running_ = false;
    return static_cast<int>(message.wParam);
}

// --- Minimize and restore ----------------------------------------------------

// The application window takes the main window's left, top and width with
// zero height and is minimized; the main window is hidden with it.
void TApplication::Minimize() {
    if (IsIconic(window_)) return;
    const HWND main = mainWindow_->Handle();
    RECT place{};
    GetWindowRect(main, &place);
    SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, IsWindowVisible(window_) ? SW_MINIMIZE : SW_SHOWMINNOACTIVE);
    if (IsWindowVisible(main)) ShowWindow(main, SW_HIDE);
}

// The application window goes back to the centre of the screen at zero size;
// the main window comes back, normal the first time, and takes the focus.
void TApplication::Restored() {
    SetWindowPos(window_, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND main = mainWindow_->Handle();
    ShowWindow(main, mainWindowShown_ ? SW_SHOW : SW_SHOWNORMAL);
    mainWindowShown_ = true;
    SetForegroundWindow(main);
    SetActiveWindow(main);
}

// --- Errors ------------------------------------------------------------------

void TApplication::ReportCurrentException() noexcept {
    // Before the loop runs, an error is a failure of start-up: it is kept
    // and raised again where start-up can report it.
    if (!running_) {
        if (!startupError_) startupError_ = std::current_exception();
        return;
    }
    try {
        ShowException(Describe(std::current_exception()).message);
    } catch (...) {
        // Reporting itself failed (out of memory): nothing more can be shown.
    }
}

// Every top-level window of the thread is disabled while the box is up, so
// that no key, menu command or close button reacts. Then the window that was
// active is active again, with the focus on its control.
void TApplication::ShowException(const std::string& message) {
    if (const HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
    // Shortened and given break opportunities, so that the box fits the
    // screen; Ctrl+C in the box copies this text as it is shown.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    const std::wstring message16 = FromAnsi(pirwen::rules::WithClosingPeriod(message));
    const std::u16string shown = pirwen::rules::ShownMessage(
        std::u16string_view(reinterpret_cast<const char16_t*>(message16.data()), message16.size()));
    const std::wstring text(shown.begin(), shown.end());
    std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
    title.resize(static_cast<std::size_t>(GetWindowTextW(window_, title.data(), static_cast<int>(title.size()))));

    const HWND active = GetActiveWindow();
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&disabled));

    // On another monitor than the application window's, the box opens on the
    // active window's monitor: the owner moves there while the box is up.
    RECT home{};
    GetWindowRect(window_, &home);
    const HMONITOR activeMonitor = MonitorFromWindow(active != nullptr ? active : window_, MONITOR_DEFAULTTONEAREST);
    const bool moved = activeMonitor != MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
    if (moved) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(activeMonitor, &monitor);
        SetWindowPos(window_, nullptr, (monitor.rcWork.left + monitor.rcWork.right) / 2,
                     (monitor.rcWork.top + monitor.rcWork.bottom) / 2, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    }
    // Owned by the active window, the main window, which the application
    // window owns in turn: a window manager that focuses a new transient
    // only when its owner is active (icewm under Wine) then gives the box the
    // focus, and no taskbar entry of its own.
    MessageBoxW(active != nullptr ? active : window_, text.c_str(), title.c_str(), MB_ICONSTOP | MB_OK);
    if (moved) SetWindowPos(window_, nullptr, home.left, home.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);

    for (const HWND window : disabled)
        if (IsWindow(window)) EnableWindow(window, TRUE);
    if (active != nullptr && IsWindow(active)) {
        SetForegroundWindow(active);
        SetActiveWindow(active);
    }
}

// --- Ending --------------------------------------------------------------------

void TApplication::EndSession() {
    running_ = false;
    if (mainWindow_ && IsWindow(mainWindow_->Handle())) ShowWindow(mainWindow_->Handle(), SW_HIDE);
    mainWindow_.reset();
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    std::exit(0);
}

// --- The application window's messages ------------------------------------------

LRESULT TApplication::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND main = mainWindow_ ? mainWindow_->Handle() : nullptr;
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        SetThreadLocale(LOCALE_USER_DEFAULT);
        pirwen::SetDecimalSeparator(DecimalSeparatorOf(LOCALE_USER_DEFAULT));
        return 0;
    }
    switch (message) {
        case WM_SETTINGCHANGE:  // also WM_WININICHANGE: the locale may have changed
            SetThreadLocale(LOCALE_USER_DEFAULT);
            pirwen::SetDecimalSeparator(DecimalSeparatorOf(LOCALE_USER_DEFAULT));
            return 0;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                minimized_ = true;
            } else if (wParam == SIZE_RESTORED && minimized_ && main != nullptr) {
                minimized_ = false;
                Restored();
            }
            return 0;
        case WM_SETFOCUS:  // the taskbar entry was activated: the main window takes over
            if (main != nullptr && IsWindowVisible(main) && IsWindowEnabled(main)) SetActiveWindow(main);
            return 0;
        case WM_CLOSE:  // the taskbar entry's Close asks the main window to close
            if (main != nullptr) SendMessageW(main, WM_CLOSE, 0, 0);
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE) EndSession();
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}
