#include "Unit8.h"

#include <QKeyEvent>
#include <QPalette>

#include <array>
#include <utility>

#include "announce.h"
#include "application.h"

using pirwen::TCalcKey;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    ui_.setupUi(this);

    // What the .ui file cannot hold: exact pixel sizes, the stored place and
    // state (the program first shows as a taskbar entry), a client area
    // exactly below the menu bar, and theme-following colours.
    ApplyPixelSizes();
    move(337, 164);
    resize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    setWindowState(Qt::WindowMinimized);  // after resize(), which would make it normal again
    ui_.ClientArea->viewport()->setBackgroundRole(QPalette::Button);
    ui_.Controls->setBackgroundRole(QPalette::Button);
    ui_.Controls->setAutoFillBackground(true);
    ApplyColours();

    using Handler = void (TForm1::*)();
    const std::array<std::pair<QPushButton*, Handler>, pirwen::kCalcKeyCount> keys = {{
        {ui_.Button1, &TForm1::Button1Click},   {ui_.Button2, &TForm1::Button2Click},
        {ui_.Button3, &TForm1::Button3Click},   {ui_.Button4, &TForm1::Button4Click},
        {ui_.Button5, &TForm1::Button5Click},   {ui_.Button6, &TForm1::Button6Click},
        {ui_.Button7, &TForm1::Button7Click},   {ui_.Button8, &TForm1::Button8Click},
        {ui_.Button9, &TForm1::Button9Click},   {ui_.Button10, &TForm1::Button10Click},
        {ui_.Button11, &TForm1::Button11Click}, {ui_.Button12, &TForm1::Button12Click},
        {ui_.Button13, &TForm1::Button13Click}, {ui_.Button14, &TForm1::Button14Click},
        {ui_.Button15, &TForm1::Button15Click}, {ui_.Button16, &TForm1::Button16Click},
        {ui_.Button17, &TForm1::Button17Click}, {ui_.Button18, &TForm1::Button18Click},
        {ui_.Button19, &TForm1::Button19Click}, {ui_.Button20, &TForm1::Button20Click},
        {ui_.Button21, &TForm1::Button21Click}, {ui_.Button22, &TForm1::Button22Click},
    }};
    // Errors stop where Qt hands the click to us and go to the one reporter.
    for (const auto& [button, handler] : keys) {
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler] { TApplication::Guard([&] { (this->*handler)(); }); });
        button->installEventFilter(this);
    }
    connect(ui_.N1, &QAction::triggered, this, [this] { TApplication::Guard([&] { N1Click(); }); });

    ui_.Button1->setFocus();  // the first control in tab order, once the window is active
}

void TForm1::PressCalcKey(TCalcKey key) {
    const QByteArray display = ui_.Edit1->text().toUtf8();
    const std::string shown = core_.PressKey(key, std::string_view(display.constData(), display.size()));
    ui_.Edit1->setText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
    AnnounceToAssistiveTechnology(focusWidget(), SpokenConfirmation(key, ui_.Edit1->text()));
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

void TForm1::N1Click() { close(); }

// On a key: the arrows move the focus along the tab order, and Enter or
// Return presses the key (Space already does).
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    auto* key = qobject_cast<QPushButton*>(watched);
    if (key == nullptr || event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    if (press->modifiers() & ~Qt::KeypadModifier) return false;
    switch (press->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: focusNextPrevChild(true); return true;
        case Qt::Key_Left:
        case Qt::Key_Up: focusNextPrevChild(false); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key->click();
            return true;
        default: return false;
    }
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        ApplyColours();
    // Qt shows the focus ring only after the focus moved by keyboard; the
    // first activation shows it at once, so that a keyboard user sees
    // which key Enter presses.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !focusRingShown_) {
        focusRingShown_ = true;
        setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* focused = focusWidget()) focused->update();
    }
    QMainWindow::changeEvent(event);
}

// The .ui file holds point sizes; the keys and display are sized in pixels
// (8, 10, 12, 14, 16 pt at 96 dpi are 11, 13, 16, 19, 21 px).
void TForm1::ApplyPixelSizes() {
    for (QWidget* widget : ui_.Controls->findChildren<QWidget*>()) {
        if (!widget->testAttribute(Qt::WA_SetFont)) continue;
        QFont font = widget->font();
        font.setPixelSize((font.pointSize() * 96 + 36) / 72);  // at 96 dpi, to the nearest pixel
        widget->setFont(font);
    }
}

// The display shows window text on the colour of text on a selection, taken
// from the current theme each time it changes; its selection is hidden while
// it does not have the focus.
void TForm1::ApplyColours() {
    const QPalette theme = QApplication::palette();
    QPalette display = ui_.Edit1->palette();
    const QColor background = theme.color(QPalette::Active, QPalette::HighlightedText);
    const QColor text = theme.color(QPalette::Active, QPalette::WindowText);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        display.setColor(group, QPalette::Base, background);
        display.setColor(group, QPalette::Text, text);
    }
    display.setColor(QPalette::Inactive, QPalette::Highlight, background);
    display.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    ui_.Edit1->setPalette(display);  // a change of the display's own palette does not reach the window
}
