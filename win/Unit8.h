// The main window: the display, the 22 keys and the one-command menu, in the
// plain Windows API.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <array>
#include <vector>

#include "application.h"
#include "pirwen/calc_core.h"

class TForm1 : public TMainWindow {
public:
    explicit TForm1(TApplication& application);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const noexcept override { return window_; }
    bool PreTranslate(const MSG& message) override;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    void Button19Click();
    void Button20Click();
    void Button21Click();
    void Button22Click();
    void N1Click();

    static constexpr int kControlCount = 23;  // 22 keys and the display
    static constexpr int kDisplayIndex = 16;  // Edit1, between "+" and "clear" in tab order

private:
    bool IsKey(HWND window) const noexcept;
    // Reads the display, hands it to the core with key, writes the result.
    void PressCalcKey(pirwen::TCalcKey key);
    void CreateControls();
    void MakeDisplayLiveRegion();
    void UpdateScrollBars();
    void ScrollTo(int x, int y);
    void Scroll(int bar, WORD request);
    TApplication& Application() noexcept { return application_; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    template <class Owner>
    friend LRESULT CALLBACK OwnerWindowProc(HWND, UINT, WPARAM, LPARAM);

    TApplication& application_;
    HWND window_ = nullptr;
    std::array<HWND, kControlCount> controls_{};  // in tab order
    std::vector<HFONT> fonts_;
    HWND focused_ = nullptr;  // the control that had the focus when the window was last active
    SIZE extent_{209, 282};   // the controls' extent, after the layout scaling
    POINT scroll_{0, 0};
    bool shownOnce_ = false;
    bool waitingForPlacement_ = false;  // for the window manager's first placement
    RECT place_{};                      // the place the window was first shown at
    IAccPropServices* accessibility_ = nullptr;  // holds the display's live-region property
    pirwen::TCalcCore core_;
};
