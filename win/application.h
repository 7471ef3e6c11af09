// The application object: the application window that carries the title,
// the icon and the program's one taskbar entry, start-up, the message loop,
// the one error reporter and the ways the program ends.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

class TMainWindow {
public:
    virtual ~TMainWindow() = default;
    virtual HWND Handle() const noexcept = 0;
    // Keys that the window handles itself before the dialog manager sees
    // them; true when message was one of them.
    virtual bool PreTranslate(const MSG& message) = 0;
};

class TApplication {
public:
    using MainWindowFactory = std::function<std::unique_ptr<TMainWindow>(TApplication&)>;

    // The whole run: creates the application and its main window, shows it
    // by the start-up rules and runs the message loop. Gives the exit code:
    // 0 when the main window closes or the session ends, 1 when start-up
    // fails (after the "Application Error" box).
    static int Start(HINSTANCE instance, const MainWindowFactory& createMainWindow);

    HINSTANCE Instance() const noexcept { return instance_; }
    HWND Handle() const noexcept { return window_; }
    HICON Icon() const noexcept { return icon_; }
    const std::wstring& Title() const noexcept { return title_; }

    // Runs action; an error that leaves it goes to the one reporter. Every
    // window procedure of the program runs its work through this.
    template <class Action>
    void Guard(Action&& action) noexcept {
        try {
            action();
        } catch (...) {
            ReportCurrentException();
        }
    }

    // Shows the message in the error box and returns when it is closed.
    void ShowException(const std::string& message);

    // Minimizes the application: the main window disappears into the
    // taskbar entry.
    void Minimize();

    // The main window was closed: the message loop ends with exit code 0.
    void Terminate() noexcept { PostQuitMessage(0); }

    // The session ends: the final clean-up, then the process ends with 0.
    [[noreturn]] void EndSession();

private:
    explicit TApplication(HINSTANCE instance);
    ~TApplication();

    void CreateApplicationWindow();
    int Run();
    void ShowMainWindowAtStart();
    void Restored();
    void ReportCurrentException() noexcept;
    TApplication& Application() noexcept { return *this; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    template <class Owner>
    friend LRESULT CALLBACK OwnerWindowProc(HWND, UINT, WPARAM, LPARAM);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    std::wstring title_;
    UINT taskbarCreated_ = 0;
    std::unique_ptr<TMainWindow> mainWindow_;
    bool mainWindowShown_ = false;
    bool minimized_ = false;
    bool running_ = false;
    std::exception_ptr startupError_;  // an error caught in a window procedure before the loop runs
};

// The window procedure of a window that an object of class Owner runs: the
// object comes with the creation parameters, is kept in the window's user
// data, and handles every message through the application's Guard.
template <class Owner>
LRESULT CALLBACK OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        owner->window_ = window;
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        owner->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    owner->Application().Guard([&] { result = owner->Handle(message, wParam, lParam); });
    return result;
}

// Texts between the Windows API (UTF-16) and the calculator (8-bit, in the
// system's ANSI code page, as the display's text is).
std::wstring FromAnsi(const std::string& text);
std::string ToAnsi(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// The decimal separator of the locale, or '.' where the query fails, which
// includes a separator of more than one character.
char DecimalSeparatorOf(LCID locale);
