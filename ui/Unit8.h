// The main window: the display, the 22 keys and the one-command menu.
#pragma once

#include <QMainWindow>

#include "pirwen/calc_core.h"
#include "ui_Unit8.h"

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Read access for callers without a window, such as tests.
    const pirwen::TCalcCore& Core() const noexcept { return core_; }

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

    // The size of the area below the menu bar.
    static constexpr int kClientWidth = 224;
    static constexpr int kClientHeight = 305;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Reads the display, hands it to the core with key, writes the result.
    void PressCalcKey(pirwen::TCalcKey key);
    void ApplyPixelSizes();
    void ApplyColours();

    Ui::TForm1 ui_;
    pirwen::TCalcCore core_;
    bool focusRingShown_ = false;
};
