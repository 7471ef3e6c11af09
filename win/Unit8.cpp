#include "Unit8.h"

#include "scroll_bars.h"

#include <algorithm>
#include <tuple>
#include <stdexcept>
#include <string>

using pirwen::TCalcKey;

namespace {

constexpr wchar_t kFormClass[] = L"TForm1";
constexpr int kDisplayId = 100;
constexpr int kFirstKeyId = 101;  // Button1; ids 1 and 2 are the dialog manager's Enter and Escape
constexpr int kN1Id = 200;
constexpr UINT kTakePlace = WM_APP + 1;     // puts the window back at its place
constexpr UINT_PTR kPlacementTimer = 1;     // ends the wait for the window manager's placement
constexpr UINT kPlacementMilliseconds = 2000;

// The window's stored settings.
constexpr wchar_t kCaption[] = L"Pirwen";
constexpr RECT kPlace = {337, 164, 337 + 232, 164 + 351};  // outer edges
constexpr int kOwnFontPoints = 8;                           // "MS Sans Serif", 11 px at 96 dpi
constexpr int kLayoutTextHeight = 13;                       // of "0" in the own font, at 96 dpi
constexpr wchar_t kMenuCaption[] = L"\u0625\u063A\u0644\u0627\u0642";

// Live regions, which MinGW-w64's headers lack or declare only for Windows 8:
// the property that makes a control one, its "polite" value, and the event
// that tells screen readers to speak the region's new value.
constexpr GUID kLiveSettingProperty = {0xC12BCD8E, 0x2A8E, 0x4950, {0x8A, 0xE7, 0x36, 0x25, 0x11, 0x1D, 0x58, 0xEB}};
constexpr LONG kLivePolite = 1;
constexpr DWORD kEventObjectLiveRegionChanged = 0x8019;

// One control of the stored layout: positions in client pixels at 96 dpi,
// the font by face, size in points (at 96 dpi: 8 pt = 11 px, 10 = 13,
// 12 = 16, 14 = 19, 16 = 21), character set and weight.
struct ControlLayout {
    const wchar_t* caption;  // nullptr: the display
    int left, top, width, height;
    const wchar_t* face;
    int points;
    BYTE charset;
    bool bold;
    void (TForm1::*handler)();
};

constexpr wchar_t kSans[] = L"MS Sans Serif";
constexpr wchar_t kNarrow[] = L"Arial Narrow";

// In tab order, which is also the order of creation.
const ControlLayout kLayout[TForm1::kControlCount] = {
    {L"1", 16, 129, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button1Click},
    {L"2", 56, 129, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button2Click},
    {L"3", 96, 129, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button3Click},
    {L"4", 16, 169, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button4Click},
    {L"5", 56, 169, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button5Click},
    {L"6", 96, 169, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button6Click},
    {L"7", 16, 209, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button7Click},
    {L"8", 56, 209, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button8Click},
    {L"9", 96, 209, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button9Click},
    {L"0", 16, 249, 73, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button10Click},
    {L".", 96, 249, 33, 33, kNarrow, 12, ARABIC_CHARSET, true, &TForm1::Button11Click},
    {L"=", 176, 209, 33, 73, kNarrow, 14, ARABIC_CHARSET, false, &TForm1::Button12Click},
    {L"/", 136, 129, 33, 33, kNarrow, 12, ARABIC_CHARSET, false, &TForm1::Button13Click},
    {L"*", 136, 169, 33, 33, kNarrow, 12, ARABIC_CHARSET, false, &TForm1::Button14Click},
    {L"-", 136, 209, 33, 33, kNarrow, 12, ARABIC_CHARSET, false, &TForm1::Button15Click},
    {L"+", 136, 249, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button16Click},
    {nullptr, 14, 36, 193, 32, kNarrow, 16, ARABIC_CHARSET, false, nullptr},  // Edit1
    {L"clear", 16, 89, 73, 33, kNarrow, 10, ARABIC_CHARSET, false, &TForm1::Button17Click},
    {L"1/x", 176, 169, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button18Click},
    {L"x2", 176, 89, 33, 33, kSans, 8, DEFAULT_CHARSET, false, &TForm1::Button19Click},
    {L"x\u00BD", 136, 89, 33, 33, kNarrow, 10, ARABIC_CHARSET, false, &TForm1::Button20Click},
    {L"%", 176, 129, 33, 33, kNarrow, 10, ARABIC_CHARSET, false, &TForm1::Button21Click},
    {L"\u00B1", 96, 89, 33, 33, kNarrow, 10, ARABIC_CHARSET, false, &TForm1::Button22Click},
};

int ControlId(int index) {
    if (index == TForm1::kDisplayIndex) return kDisplayId;
    return kFirstKeyId + (index < TForm1::kDisplayIndex ? index : index - 1);
}

HFONT MakeFont(const wchar_t* face, int pixels, BYTE charset, bool bold) {
    return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

TForm1::TForm1(TApplication& application) : application_(application) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = OwnerWindowProc<TForm1>;
    windowClass.hInstance = application.Instance();
    windowClass.hIcon = application.Icon();
    windowClass.hIconSm = application.Icon();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);  // resolved at every paint
    windowClass.lpszClassName = kFormClass;
    if (RegisterClassExW(&windowClass) == 0) throw std::runtime_error("the main window class cannot be registered");

    const HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, kN1Id, kMenuCaption);
    // Owned by the application window, which carries the taskbar entry.
    CreateWindowExW(0, kFormClass, kCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kPlace.left, kPlace.top,
                    kPlace.right - kPlace.left, kPlace.bottom - kPlace.top, application.Handle(), menu,
                    application.Instance(), this);
    if (window_ == nullptr) throw std::runtime_error("the main window cannot be created");
    CreateControls();
    MakeDisplayLiveRegion();
    UpdateScrollBars();
}

TForm1::~TForm1() {
    if (accessibility_ != nullptr) {
        MSAAPROPID property = kLiveSettingProperty;
        accessibility_->ClearHwndProps(controls_[kDisplayIndex], OBJID_CLIENT, CHILDID_SELF, &property, 1);
        accessibility_->Release();
        CoUninitialize();
    }
    if (window_ != nullptr) DestroyWindow(window_);
    for (const HFONT font : fonts_) DeleteObject(font);
}

// The layout is stated for 96 dpi, where "0" in the window's own font is 13
// pixels high. Where it measures otherwise, every edge and every font size
// is scaled by the measured height over 13.
void TForm1::CreateControls() {
    const HDC screen = GetDC(window_);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    const HFONT own = MakeFont(kSans, MulDiv(kOwnFontPoints, dpi, 72), DEFAULT_CHARSET, false);
    const HGDIOBJ previous = SelectObject(screen, own);
    SIZE zero{};
    GetTextExtentPoint32W(screen, L"0", 1, &zero);
    SelectObject(screen, previous);
    DeleteObject(own);
    ReleaseDC(window_, screen);
    const int textHeight = zero.cy > 0 ? zero.cy : kLayoutTextHeight;
    auto scaled = [textHeight](int length) {  // to the nearest pixel, in integers
        return textHeight == kLayoutTextHeight ? length : MulDiv(length, textHeight, kLayoutTextHeight);
    };

    const HINSTANCE instance = application_.Instance();
    for (int i = 0; i < kControlCount; ++i) {
        const ControlLayout& c = kLayout[i];
        const int left = scaled(c.left), top = scaled(c.top);
        int width = scaled(c.left + c.width) - left, height = scaled(c.top + c.height) - top;
        const int points = textHeight == kLayoutTextHeight ? c.points : scaled(c.points);
        const HFONT font = MakeFont(c.face, MulDiv(points, dpi, 72), c.charset, c.bold);
        fonts_.push_back(font);
        const bool isDisplay = c.caption == nullptr;
        if (isDisplay && textHeight != kLayoutTextHeight) {  // the display's height follows its font
            const HDC dc = GetDC(window_);
            const HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(window_, dc);
            height = metrics.tmHeight + 8;
        }
        const HWND control =
            isDisplay
                ? CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL,
                                  left, top, width, height, window_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(i))), instance, nullptr)
                : CreateWindowExW(0, L"BUTTON", c.caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, left, top,
                                  width, height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(i))),
                                  instance, nullptr);
        if (control == nullptr) throw std::runtime_error("a control of the main window cannot be created");
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        controls_[static_cast<std::size_t>(i)] = control;
    }
    SendMessageW(controls_[kDisplayIndex], EM_SETLIMITTEXT, 0, 0);  // no length limit
    extent_ = {scaled(209), scaled(282)};
}

// Screen readers follow the focused key and do not speak the display, which
// never has the focus, unless it is a live region: then they speak its new
// value when told that it changed. Without the accessibility services the
// calculator works as before, silently.
void TForm1::MakeDisplayLiveRegion() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&accessibility_))) || accessibility_ == nullptr) {
        accessibility_ = nullptr;
        CoUninitialize();
        return;
    }
    VARIANT polite;
    VariantInit(&polite);
    polite.vt = VT_I4;
    polite.lVal = kLivePolite;
    accessibility_->SetHwndProp(controls_[kDisplayIndex], OBJID_CLIENT, CHILDID_SELF, kLiveSettingProperty, polite);
}

bool TForm1::IsKey(HWND window) const noexcept {
    for (int i = 0; i < kControlCount; ++i)
        if (i != kDisplayIndex && controls_[static_cast<std::size_t>(i)] == window) return true;
    return false;
}

// On a key: Enter presses it (in the display Enter presses nothing), and
// the arrows move the focus along the tab order, Right and Down forward,
// Left and Up back; the display, entered so, has its whole text selected.
bool TForm1::PreTranslate(const MSG& message) {
    if (message.message != WM_KEYDOWN || !IsKey(message.hwnd)) return false;
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    switch (message.wParam) {
        case VK_RETURN:
            SendMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(message.hwnd), BN_CLICKED),
                         reinterpret_cast<LPARAM>(message.hwnd));
            return true;
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP: {
            const BOOL back = message.wParam == VK_LEFT || message.wParam == VK_UP;
            const HWND next = GetNextDlgTabItem(window_, message.hwnd, back);
            if (next == nullptr) return true;
            SetFocus(next);
            if (next == controls_[kDisplayIndex]) SendMessageW(next, EM_SETSEL, 0, -1);
            return true;
        }
        default:
            return false;
    }
}

// --- Handlers --------------------------------------------------------------------

void TForm1::PressCalcKey(TCalcKey key) {
    const HWND display = controls_[kDisplayIndex];
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(display)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(display, text.data(), static_cast<int>(text.size()))));
    const std::string shown = core_.PressKey(key, ToAnsi(text));
    const std::wstring now = FromAnsi(shown);
    SetWindowTextW(display, now.c_str());
    // Screen readers are told of a new number or result; clear and the
    // operator keys, which empty the display, leave nothing to speak.
    const bool emptying = key == TCalcKey::ckClear || key == TCalcKey::ckAdd || key == TCalcKey::ckSubtract ||
                          key == TCalcKey::ckMultiply || key == TCalcKey::ckDivide;
    if (now != text && !emptying)
        NotifyWinEvent(kEventObjectLiveRegionChanged, display, OBJID_CLIENT, CHILDID_SELF);
}

void TForm1::Button1Click() { PressCalcKey(TCalcKey::ckDigit1); }
void TForm1::Button2Click() { PressCalcKey(TCalcKey::ckDigit2); }
void TForm1::Button3Click() { PressCalcKey(TCalcKey::ckDigit3); }
void TForm1::Button4Click() { PressCalcKey(TCalcKey::ckDigit4); }
void TForm1::Button5Click() { PressCalcKey(TCalcKey::ckDigit5); }
void TForm1::Button6Click() { PressCalcKey(TCalcKey::ckDigit6); }
void TForm1::Button7Click() { PressCalcKey(TCalcKey::ckDigit7); }
void TForm1::Button8Click() { PressCalcKey(TCalcKey::ckDigit8); }
void TForm1::Button9Click() { PressCalcKey(TCalcKey::ckDigit9); }
void TForm1::Button10Click() { PressCalcKey(TCalcKey::ckDigit0); }
void TForm1::Button11Click() { PressCalcKey(TCalcKey::ckPoint); }
void TForm1::Button12Click() { PressCalcKey(TCalcKey::ckEquals); }
void TForm1::Button13Click() { PressCalcKey(TCalcKey::ckDivide); }
void TForm1::Button14Click() { PressCalcKey(TCalcKey::ckMultiply); }
void TForm1::Button15Click() { PressCalcKey(TCalcKey::ckSubtract); }
void TForm1::Button16Click() { PressCalcKey(TCalcKey::ckAdd); }
void TForm1::Button17Click() { PressCalcKey(TCalcKey::ckClear); }
void TForm1::Button18Click() { PressCalcKey(TCalcKey::ckReciprocal); }
void TForm1::Button19Click() { PressCalcKey(TCalcKey::ckSquare); }
void TForm1::Button20Click() { PressCalcKey(TCalcKey::ckSquareRoot); }
void TForm1::Button21Click() { PressCalcKey(TCalcKey::ckPercent); }
void TForm1::Button22Click() { PressCalcKey(TCalcKey::ckNegate); }

void TForm1::N1Click() { SendMessageW(window_, WM_CLOSE, 0, 0); }

// --- Scroll bars -------------------------------------------------------------------

// A bar shows while the client area is smaller than the controls' extent
// in its direction; scrolling moves all controls together. The bars' sizes
// are the system's.
void TForm1::UpdateScrollBars() {
    RECT client{};
    GetClientRect(window_, &client);
    const LONG style = GetWindowLongW(window_, GWL_STYLE);
    const ScrollBars bars = DecideScrollBars(client.right, client.bottom, (style & WS_VSCROLL) != 0,
                                             (style & WS_HSCROLL) != 0, extent_.cx, extent_.cy,
                                             GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    const int width = bars.pageWidth, height = bars.pageHeight;
    ScrollTo(std::min(scroll_.x, static_cast<LONG>(bars.maxX)), std::min(scroll_.y, static_cast<LONG>(bars.maxY)));
    for (const auto& [bar, page, extent, position] :
         {std::tuple{SB_HORZ, width, extent_.cx, scroll_.x}, std::tuple{SB_VERT, height, extent_.cy, scroll_.y}}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = extent - 1;
        info.nPage = static_cast<UINT>(std::max(0, page));
        info.nPos = static_cast<int>(position);
        SetScrollInfo(window_, bar, &info, TRUE);  // hidden while the page holds the whole range
    }
}

void TForm1::ScrollTo(int x, int y) {
    if (x == scroll_.x && y == scroll_.y) return;
    ScrollWindowEx(window_, scroll_.x - x, scroll_.y - y, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    scroll_ = {x, y};
}

void TForm1::Scroll(int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, bar, &info);
    int position = info.nPos;
    const int page = static_cast<int>(info.nPage);
    switch (request) {
        case SB_LINEUP: position -= 10; break;
        case SB_LINEDOWN: position += 10; break;
        case SB_PAGEUP: position -= page; break;
        case SB_PAGEDOWN: position += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: position = info.nTrackPos; break;
        case SB_TOP: position = info.nMin; break;
        case SB_BOTTOM: position = info.nMax; break;
        default: return;
    }
    position = std::max(info.nMin, std::min(position, info.nMax - std::max(page - 1, 0)));
    if (bar == SB_HORZ) {
        ScrollTo(position, scroll_.y);
    } else {
        ScrollTo(scroll_.x, position);
    }
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(window_, bar, &info, TRUE);
}

// --- Messages ------------------------------------------------------------------------

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == kN1Id && lParam == 0) {
                N1Click();
            } else if (HIWORD(wParam) == BN_CLICKED && id >= kFirstKeyId && id < kFirstKeyId + pirwen::kCalcKeyCount) {
                const int index = id - kFirstKeyId;
                (this->*kLayout[index < kDisplayIndex ? index : index + 1].handler)();
            }
            return 0;  // IDOK and IDCANCEL from the dialog manager: Enter in the display and Escape press nothing
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus != nullptr && IsChild(window_, focus)) focused_ = focus;
            } else {
                // The control that had the focus gets it back; the first time, "1".
                SetFocus(focused_ != nullptr && IsWindow(focused_) ? focused_ : controls_[0]);
            }
            return 0;
        case WM_CTLCOLOREDIT:
            if (reinterpret_cast<HWND>(lParam) == controls_[kDisplayIndex]) {
                const auto dc = reinterpret_cast<HDC>(wParam);
                SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
                SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_HIGHLIGHTTEXT));
            }
            break;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) UpdateScrollBars();
            return 0;
        case WM_HSCROLL:
            Scroll(SB_HORZ, LOWORD(wParam));
            return 0;
        case WM_VSCROLL:
            Scroll(SB_VERT, LOWORD(wParam));
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {  // minimizing the main window minimizes the application
                application_.Minimize();
                return 0;
            }
            break;
        // The first time the window is shown normally, an X11 window manager
        // places it. icewm reports the main window, a transient of the
        // zero-size application window, 19 px lower than it draws it (the
        // height of its title bar), and Wine takes that as a move: from then
        // on every click landed 19 px above the pointer, until the window
        // was moved. A move reported during that placement is therefore
        // undone: asked for again, the place the window has on screen is
        // the one the program knows. A move by the user (WM_ENTERSIZEMOVE)
        // ends the wait, and so do the undoing and a short time.
        case WM_SHOWWINDOW:
            if (wParam != FALSE && !shownOnce_) {
                shownOnce_ = true;
                GetWindowRect(window_, &place_);
                waitingForPlacement_ = true;
                SetTimer(window_, kPlacementTimer, kPlacementMilliseconds, nullptr);
            }
            break;
        case WM_WINDOWPOSCHANGED: {
            const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (waitingForPlacement_ && (position->flags & SWP_NOMOVE) == 0 && !IsZoomed(window_) &&
                !IsIconic(window_) && (position->x != place_.left || position->y != place_.top))
                PostMessageW(window_, kTakePlace, 0, 0);
            break;  // WM_MOVE and WM_SIZE come from the default processing
        }
        case kTakePlace:
            if (waitingForPlacement_) {
                waitingForPlacement_ = false;
                SetWindowPos(window_, nullptr, place_.left, place_.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        case WM_ENTERSIZEMOVE:
            waitingForPlacement_ = false;
            break;
        case WM_TIMER:
            if (wParam == kPlacementTimer) {
                KillTimer(window_, kPlacementTimer);
                waitingForPlacement_ = false;
                return 0;
            }
            break;
        case WM_CLOSE:  // always agrees to close
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            application_.Terminate();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE) application_.EndSession();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
