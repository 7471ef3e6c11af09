// Drives the real main window and application object under Qt's offscreen
// platform: what a user would see in the display, the focus and the boxes.
#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <climits>
#include <functional>

#include "Unit8.h"
#include "application.h"
#include "pirwen/errors.h"
#include "pirwen/number_text.h"

namespace {

// Calls inspect on the next modal message box once it is up, then presses OK.
void WhenBoxShows(std::function<void(QMessageBox*)> inspect) {
    // The function sits behind a shared_ptr because it has to hand itself to a new timer after
    // WhenBoxShows has returned.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [inspect, poll] {
        // A null or different modal widget makes the cast give null, and the function then tries
        // again 5 ms later. Without a box it keeps polling, so arm it only where one is sure to
        // come.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(5, *poll);
            return;
        }
        // inspect runs while the box is still up. The click on OK then ends the box's event loop
        // and lets the blocked key click in the test return, so results must be copied out here.
        inspect(box);
        box->button(QMessageBox::Ok)->click();
    };
    // Nothing is polled until an event loop runs, and that is usually the box's own. Call this
    // before the click that raises the error, since that click does not return until the box is
    // closed.
    QTimer::singleShot(0, *poll);
}

}  // namespace

// Qt Test runs the private slots one by one, with init before and cleanup after each test, so a
// test starts with a fresh window. The application object, its palette, the clipboard, the
// environment and the decimal separator outlive a test; whoever changes the palette, environment
// or separator has to put it back.
class FormTest : public QObject {
    Q_OBJECT

private:
    // Owned here and null between cleanup and the next init.
    std::unique_ptr<TForm1> form_;

    // Looks a key up by object name, which does not follow the caption: Button10 is "0", Button11
    // ".", Button12 "=", Button13 "/", Button16 "+" and Button17 "clear". A misspelt name gives
    // null.
    QPushButton* Key(const char* name) { return form_->findChild<QPushButton*>(name); }
    QLineEdit* Display() { return form_->findChild<QLineEdit*>("Edit1"); }
    // Sends real mouse clicks in the order given. A key that opens an error box holds up the rest
    // of the list until the box is closed, so WhenBoxShows must come first.
    void Click(std::initializer_list<const char*> names) {
        for (const char* name : names) QTest::mouseClick(Key(name), Qt::LeftButton);
    }
    // Gives an empty string when no widget has the focus, so a comparison fails cleanly instead of
    // reading through null.
    QString Focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

private slots:
    // The minimized state has to be checked before showNormal clears it. The wait matters because
    // the focus and keyboard tests need an active window; if a check fails here, Qt Test skips the
    // test function.
    void init() {
        form_ = std::make_unique<TForm1>();
        QVERIFY(form_->windowState() & Qt::WindowMinimized);  // as stored
        form_->showNormal();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    // Destroys the window before init builds the next one, so core state such as a pending
    // operator cannot leak into another test.
    void cleanup() { form_.reset(); }

    void layoutHoldsEveryControl() {
        const QStringList captions = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".",
                                      "=", "/", "*", "-", "+", "clear", "1/x", "x2", "x\u00BD", "%", "\u00B1"};
        // Captions are matched by position: index 9, "0", belongs to Button10 and index 21, the
        // plus-minus sign, to Button22. Reordering the list breaks the mapping.
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(Key(qPrintable(QStringLiteral("Button%1").arg(i + 1)))->text(), captions[i]);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Pirwen"));
        QCOMPARE(form_->findChild<QAction*>("N1")->text(), QStringLiteral("\u0625\u063A\u0644\u0627\u0642"));
        // The right and bottom edges of "=" are 176 + 33 = 209 and 209 + 73 = 282, the same extent
        // that the scroll bar tests use.
        QCOMPARE(Key("Button12")->geometry(), QRect(176, 209, 33, 73));
        QCOMPARE(Key("Button10")->geometry(), QRect(16, 249, 73, 33));
        QCOMPARE(Display()->geometry(), QRect(14, 36, 193, 32));
        // QLineEdit stops at 32767 characters by default and cuts longer text, which would spoil
        // the megabyte test below.
        QCOMPARE(Display()->maxLength(), INT_MAX);
        QCOMPARE(Display()->text(), QString());
        // pixel heights and faces
        QCOMPARE(Key("Button1")->font().pixelSize(), 11);
        QCOMPARE(Key("Button17")->font().pixelSize(), 13);
        QCOMPARE(Key("Button11")->font().pixelSize(), 16);
        QVERIFY(Key("Button11")->font().bold());
        QCOMPARE(Key("Button12")->font().pixelSize(), 19);
        QCOMPARE(Display()->font().pixelSize(), 21);
        QCOMPARE(Display()->font().family(), QStringLiteral("Liberation Sans Narrow"));
        QVERIFY(!Key("Button1")->autoDefault());
    }

    // The display takes its background from the theme's HighlightedText and its text from
    // WindowText. Two distinct colours are set so that swapped roles would show up.
    void displayColoursFollowTheTheme() {
        QCOMPARE(Display()->palette().color(QPalette::Active, QPalette::Base),
                 QApplication::palette().color(QPalette::HighlightedText));
        const QPalette original = QApplication::palette();
        QPalette theme = original;
        theme.setColor(QPalette::HighlightedText, QColor(1, 2, 3));
        theme.setColor(QPalette::WindowText, QColor(4, 5, 6));
        QApplication::setPalette(theme);
        // The new palette may reach the display through events, hence the retrying comparison.
        // Text is then compared without a wait, so both roles have to change together.
        QTRY_COMPARE(Display()->palette().color(QPalette::Active, QPalette::Base), QColor(1, 2, 3));
        QCOMPARE(Display()->palette().color(QPalette::Active, QPalette::Text), QColor(4, 5, 6));
        // The palette belongs to the application, not to the form, and would otherwise colour the
        // windows of later tests.
        QApplication::setPalette(original);
    }

    void scrollBarsAppearWhenTheClientAreaIsSmall() {
        auto* area = form_->findChild<QScrollArea*>("ClientArea");
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        // Smaller than the 209 x 282 extent in both directions, so both bars are needed; 600 x 600
        // below leaves room for all of it.
        form_->resize(150, 200);
        QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
        QVERIFY(area->verticalScrollBar()->isVisible());
        form_->resize(600, 600);
        QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
        // Scrolling and resizing must leave the keys where the layout put them.
        QCOMPARE(Key("Button12")->geometry(), QRect(176, 209, 33, 73));
    }

    void keySequencesShowInTheDisplay() {
        // 12 + 3 = gives 15.
        Click({"Button1", "Button2", "Button16", "Button3", "Button12"});
        QCOMPARE(Display()->text(), QStringLiteral("15"));
        // A second "=" combines the kept first operand with what the display shows: 12 + 15 = 27.
        // It does not add 3 again, which would give 18.
        Click({"Button12"});
        QCOMPARE(Display()->text(), QStringLiteral("27"));
        Click({"Button17"});
        // Clearing leaves a single space, not an empty text.
        QCOMPARE(Display()->text(), QStringLiteral(" "));
        // The square, 1E600, lies far beyond the largest double, about 1.8E308, so this passes
        // only if the value is not narrowed to a double on its way to the display.
        Display()->setText(QStringLiteral("1E300"));
        Click({"Button19"});
        QCOMPARE(Display()->text(), QStringLiteral("1E600"));
        Display()->setText(QStringLiteral("4"));
        Click({"Button22"});  // ±
        QCOMPARE(Display()->text(), QStringLiteral("-4"));
        QString error;
        // Armed before the click, because the square root of -4 opens the box inside that click.
        WhenBoxShows([&](QMessageBox* box) { error = box->text(); });
        Click({"Button20"});  // x½
        QCOMPARE(error, QStringLiteral("Invalid floating point operation."));
        // A failed key leaves the display as it was.
        QCOMPARE(Display()->text(), QStringLiteral("-4"));
    }

    void focusStartsOnOneAndTabWraps() {
        QCOMPARE(Focused(), QStringLiteral("Button1"));
        QStringList order;
        // There are 23 stops, 22 keys and the display, so 23 tabs lead back to the start. order[i]
        // holds the focus after i + 1 tabs.
        for (int i = 0; i < 23; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << Focused();
        }
        QCOMPARE(order.first(), QStringLiteral("Button2"));
        QCOMPARE(order[14], QStringLiteral("Button16"));
        // The display sits between Button16 and Button17 in the tab order, which is why the
        // indices after 15 match the button numbers one for one.
        QCOMPARE(order[15], QStringLiteral("Edit1"));
        QCOMPARE(order[16], QStringLiteral("Button17"));
        QCOMPARE(order[20], QStringLiteral("Button21"));
        QCOMPARE(order[21], QStringLiteral("Button22"));
        QCOMPARE(order.last(), QStringLiteral("Button1"));  // wraps
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(Focused(), QStringLiteral("Button22"));
    }

    // Arrow keys follow the tab order rather than the positions on screen: Right from Button16 and
    // Left from Button17 both land in the display, and Up from Button1 wraps to Button22. Inside
    // the display they belong to the caret.
    void arrowsMoveTheFocusBetweenKeysAndTheCaretInTheDisplay() {
        Key("Button16")->setFocus();
        Display()->setText(QStringLiteral("123"));
        QTest::keyClick(Key("Button16"), Qt::Key_Right);
        QCOMPARE(Focused(), QStringLiteral("Edit1"));
        QCOMPARE(Display()->selectedText(), QStringLiteral("123"));  // entered by keyboard: all selected
        QTest::keyClick(Display(), Qt::Key_Left);
        QCOMPARE(Focused(), QStringLiteral("Edit1"));  // the caret moved, not the focus
        Key("Button1")->setFocus();
        QTest::keyClick(Key("Button1"), Qt::Key_Up);
        QCOMPARE(Focused(), QStringLiteral("Button22"));
        QTest::keyClick(Key("Button22"), Qt::Key_Down);
        QCOMPARE(Focused(), QStringLiteral("Button1"));
        Key("Button17")->setFocus();
        QTest::keyClick(Key("Button17"), Qt::Key_Left);
        QCOMPARE(Focused(), QStringLiteral("Edit1"));
    }

    void spaceAndEnterPressTheFocusedKeyButNotInTheDisplay() {
        // Relies on init leaving the focus on Button1, as focusStartsOnOneAndTabWraps checks.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // "1" has the focus
        QCOMPARE(Display()->text(), QStringLiteral("1"));
        Key("Button5")->setFocus();
        // Space and Enter each press "5" once, which turns "1" into "155".
        QTest::keyClick(Key("Button5"), Qt::Key_Space);
        QTest::keyClick(Key("Button5"), Qt::Key_Enter);
        QCOMPARE(Display()->text(), QStringLiteral("155"));
        // The mouse gives the display the focus without selecting its text. With a selection, the
        // x typed below would replace 155 instead of following it.
        QTest::mouseClick(Display(), Qt::LeftButton);
        QCOMPARE(Display()->selectedText(), QString());  // a click places the caret
        // Return must not press a key from here: the text stays 155.
        QTest::keyClick(Display(), Qt::Key_Return);
        QCOMPARE(Display()->text(), QStringLiteral("155"));
        QTest::keyClick(Display(), Qt::Key_X);
        QCOMPARE(Display()->text(), QStringLiteral("155x"));
    }

    void errorBoxShowsTheMessageAndTheProgramCarriesOn() {
        QString title, text;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        // Filled in while the box is up, to be compared with the display after it has closed.
        QString displayWhileUp;
        // The box is gone by the time the checks run, so its properties are copied into locals
        // that the lambda holds by reference. They stay alive because Click does not return before
        // the box closes.
        WhenBoxShows([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            // A click through the window system, as a user's, is blocked while the box is up.
            QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {},
                              Key("Button1")->mapTo(form_.get(), Key("Button1")->rect().center()));
            // Had the click on "1" got through, the display would no longer read "0".
            displayWhileUp = Display()->text();
        });
        // 5 / 0 =, with the error raised by the last key.
        Click({"Button5", "Button13", "Button10", "Button12"});
        QCOMPARE(title, TApplication::Instance()->Title());
        QCOMPARE(text, QStringLiteral("Floating point division by zero."));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
        QCOMPARE(displayWhileUp, QStringLiteral("0"));
        QCOMPARE(Display()->text(), QStringLiteral("0"));
        // Focus goes back to "=" once the window is active again, which may take a few events.
        QTRY_COMPARE(Focused(), QStringLiteral("Button12"));
        // The failed division has already stored its operand, and the operator stays pending.
        QCOMPARE(form_->Core().SecondOperand(), 0.0);
        QCOMPARE(form_->Core().PendingOperator(), '/');
        QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {},
                          Key("Button17")->mapTo(form_.get(), Key("Button17")->rect().center()));
        QCOMPARE(Display()->text(), QStringLiteral(" "));  // the same click reaches the keys again
        // 5 and "/" survive both the error and "clear", so entering 2 gives 5 / 2 = 2.5.
        Click({"Button2", "Button12"});
        QCOMPARE(Display()->text(), QStringLiteral("2.5"));
    }

    void typedMarkupIsShownAsTyped() {
        QString text;
        WhenBoxShows([&](QMessageBox* box) { text = box->text(); });
        // Holds a tag and an entity, both of which a rich text label would swallow or convert.
        Display()->setText(QStringLiteral("<b>1</b>&amp;"));
        Click({"Button16"});
        QCOMPARE(text, QStringLiteral("'<b>1</b>&amp;' is not a valid floating point value."));
        QCOMPARE(Display()->text(), QStringLiteral("<b>1</b>&amp;"));
        // The operator is recorded even though reading the display failed.
        QCOMPARE(form_->Core().PendingOperator(), '+');
    }

    // The box must render the text as it was typed: its label's pixels equal
    // those of a plain-text label with the same text, and differ from those
    // of a label that renders the same text as markup.
    void typedMarkupIsRenderedAsTyped() {
        QImage shown, plain, rich;
        WhenBoxShows([&](QMessageBox* box) {
            // This is the object name QMessageBox gives its text label. The test needs the label
            // itself because box->text() returns the string, not how it is drawn.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            // On failure this leaves only the lambda. OK is still pressed, the images stay null,
            // and the isNull check after the click reports it.
            QVERIFY(label != nullptr);
            shown = label->grab().toImage();
            // Draws the same text in a label under the same parent, with the font, geometry and
            // layout settings copied, so that the text format is the one intended difference. A
            // setting missed here would show up as a false mismatch.
            auto render = [&](Qt::TextFormat format) {
                QLabel reference(label->parentWidget());
                reference.setFont(label->font());
                reference.setAlignment(label->alignment());
                reference.setWordWrap(label->wordWrap());
                reference.setIndent(label->indent());
                reference.setMargin(label->margin());
                reference.setContentsMargins(label->contentsMargins());
                reference.setTextInteractionFlags(label->textInteractionFlags());
                reference.setTextFormat(format);
                reference.setText(label->text());
                reference.setGeometry(label->geometry());
                return reference.grab().toImage();
            };
            plain = render(Qt::PlainText);
            rich = render(Qt::RichText);
        });
        Display()->setText(QStringLiteral("<b>1</b>&amp;<i>x</i>"));
        Click({"Button16"});
        QVERIFY(!shown.isNull());
        // If both references looked alike, equality with the plain one would prove nothing.
        QVERIFY2(rich != plain, "the references do not tell markup from plain text");
        QVERIFY2(shown == plain, "the box does not render the typed text as it was typed");
    }

    // Application-modal: another top-level window of the program is blocked
    // as well while the box is up.
    void errorBoxBlocksEveryWindowOfTheProgram() {
        // Has no parent, so it is a top-level window of its own and not a child that the form
        // would block along with itself.
        QWidget other;
        auto* button = new QPushButton(QStringLiteral("other"), &other);
        button->setGeometry(10, 10, 80, 30);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        other.resize(120, 60);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // Showing the second window may have taken the activation, and the form has to have it
        // back before its key is clicked.
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // Goes through the window handle, so modality can stop it. The button is a direct child of
        // the window, which makes its geometry valid as window coordinates.
        auto clickOther = [&] {
            QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        };
        // Stays -1 if the lambda does not run, so a later 0 proves that the click was tried and
        // blocked.
        int clicksWhileUp = -1;
        WhenBoxShows([&](QMessageBox*) {
            clickOther();
            clicksWhileUp = clicks;
        });
        Click({"Button12"});  // "=" on the empty display
        QCOMPARE(clicksWhileUp, 0);
        clickOther();
        QCOMPARE(clicks, 1);  // the same click reaches it once the box is gone
    }

    // The window starts as it is stored, minimized, once it is shown the way
    // the application shows it.
    void startsMinimizedWhenShown() {
        // Needs a form of its own, because init has already shown form_ in its normal state.
        TForm1 form;
        form.show();
        QVERIFY(form.windowHandle() != nullptr);
        // The window handle exists only after show, and its state may settle a little later.
        QTRY_VERIFY(form.windowHandle()->windowStates() & Qt::WindowMinimized);
        QVERIFY(form.isMinimized());
    }

    // LC_ALL, then LC_NUMERIC, then LANG: the first that is set names the
    // locale whose separator is used.
    void separatorPrecedenceIsLcAllThenLcNumericThenLang() {
        // nullptr means the variable is removed, "" that it is set but empty.
        struct Row {
            const char* lcAll;
            const char* lcNumeric;
            const char* lang;
            char separator;
        };
        // In the rows with several locales the winning variable disagrees with the others: in the
        // first, the comma can come only from LC_ALL, as the other two name en_US.
        const Row rows[] = {
            {"de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", ','},
            {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", '.'},
            {nullptr, "de_DE.UTF-8", "en_US.UTF-8", ','},
            {nullptr, "en_US.UTF-8", "de_DE.UTF-8", '.'},
            {"", "de_DE.UTF-8", "en_US.UTF-8", ','},  // set but empty counts as not set
            {nullptr, nullptr, "de_DE.UTF-8", ','},
            {nullptr, nullptr, "en_US.UTF-8", '.'},
            {nullptr, nullptr, nullptr, '.'},
        };
        // The order must match that of the values array in the loop below, since both are indexed
        // together.
        const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
        QByteArray saved[3];
        // qgetenv gives an empty array for an unset variable too, so this flag is needed to
        // restore "not set".
        bool wasSet[3];
        for (int i = 0; i < 3; ++i) {
            wasSet[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
        }
        for (const Row& row : rows) {
            const char* values[] = {row.lcAll, row.lcNumeric, row.lang};
            for (int i = 0; i < 3; ++i) {
                if (values[i] == nullptr) {
                    qunsetenv(names[i]);
                } else {
                    qputenv(names[i], values[i]);
                }
            }
            // Changing the environment does not itself move the separator; it has to be read
            // again.
            TApplication::RefreshDecimalSeparator();
            QCOMPARE(pirwen::DecimalSeparator(), row.separator);
        }
        for (int i = 0; i < 3; ++i) {
            if (wasSet[i]) {
                qputenv(names[i], saved[i]);
            } else {
                qunsetenv(names[i]);
            }
        }
        // Brings the separator back in line with the restored environment.
        TApplication::RefreshDecimalSeparator();
    }

    // Zero-width spaces let a long run wrap on screen, and nowhere else: not
    // in what assistive technology reads, nor in a selection copied from the
    // box's label.
    void messageStaysExactOutsideTheScreen() {
        // The trailing x makes the text invalid as a number, and the 100 digits form a run without
        // a natural place to break.
        const QString typed = QString(100, QLatin1Char('7')) + QLatin1Char('x');
        const QString expected = "'" + typed + "' is not a valid floating point value.";
        QString shown, boxName, labelName, copied;
        WhenBoxShows([&](QMessageBox* box) {
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            shown = label->text();
            boxName = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name);
            labelName = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            // The length is that of the shown text, zero-width spaces included, so the selection
            // covers the whole label.
            label->setSelection(0, static_cast<int>(label->text().size()));
            QGuiApplication::clipboard()->setText(label->selectedText());  // as the label's Copy does
            copied = QGuiApplication::clipboard()->text();
        });
        Display()->setText(typed);
        Click({"Button12"});
        QVERIFY(shown.contains(QChar(0x200B)));  // on screen, the run may wrap
        QCOMPARE(boxName, TApplication::Instance()->Title());
        // expected holds no zero-width space, so one left in the accessible name or the copied
        // text fails the comparison.
        QCOMPARE(labelName, expected);
        QCOMPARE(copied, expected);
    }

    // A screen reader speaks the box's properties: the message must stand in
    // exactly one of them, the label's name, so that it is spoken once.
    void messageIsOnePropertyOfTheBox() {
        const QString message = QStringLiteral("Floating point division by zero.");
        QStringList carriers;
        WhenBoxShows([&](QMessageBox* box) {
            // A std::function, so that the lambda can call itself down the tree. Each hit is noted
            // as the path of object names plus the property, such as "box/qt_msgbox_label name".
            std::function<void(QAccessibleInterface*, const QString&)> visit = [&](QAccessibleInterface* object,
                                                                                  const QString& where) {
                const std::pair<QAccessible::Text, const char*> roles[] = {
                    {QAccessible::Name, "name"}, {QAccessible::Description, "description"},
                    {QAccessible::Value, "value"}, {QAccessible::Help, "help"}};
                for (const auto& [role, name] : roles)
                    if (object->text(role).contains(message)) carriers << where + " " + name;
                for (int i = 0; i < object->childCount(); ++i)
                    visit(object->child(i), where + "/" + object->child(i)->object()->objectName());
            };
            visit(QAccessible::queryAccessibleInterface(box), QStringLiteral("box"));
        });
        Click({"Button5", "Button13", "Button10", "Button12"});  // 5 / 0 =
        // Comparing the whole list catches a message that is missing as well as one that appears
        // twice.
        QCOMPARE(carriers, QStringList{QStringLiteral("box/qt_msgbox_label name")});
    }

    // The menu command keeps its caption and is named in words a screen
    // reader speaks; pressed through its accessible action, it closes.
    void menuCommandIsNamedClose() {
        auto* bar = form_->findChild<QMenuBar*>();
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(menu->childCount(), 1);
        QAccessibleInterface* command = menu->child(0);
        QCOMPARE(command->role(), QAccessible::MenuItem);
        // The accessible name differs from the visible caption, which stays in Arabic.
        QCOMPARE(command->text(QAccessible::Name), QStringLiteral("Close"));
        QCOMPARE(form_->findChild<QAction*>("N1")->text(), QString::fromUtf8("\u0625\u063A\u0644\u0627\u0642"));
        QCOMPARE(menu->child(0), command);  // the same object for every client
    }

    void aPastedMegabyteIsElidedButCopyableWhole() {
        const QString pasted(1'000'000, QLatin1Char('7'));
        const QString expected = "'" + pasted + "x' is not a valid floating point value.";
        QString shown, copied;
        WhenBoxShows([&](QMessageBox* box) {
            shown = box->text();
            // Ctrl+C goes to the box while it is open, and the clipboard is read before OK closes
            // it.
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
        });
        Display()->setText(pasted + "x");
        Click({"Button12"});
        // Both ends of the message survive the cut: the opening digits and the final x, which is
        // what makes the text invalid. U+2026 marks the gap.
        QVERIFY(shown.size() < 300);
        QVERIFY(shown.startsWith("'7777"));
        QVERIFY(shown.endsWith("x' is not a valid floating point value."));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.contains(QChar(0x200B)));  // the run of digits may wrap
        QCOMPARE(copied.size(), expected.size());
        // QVERIFY keeps a mismatch from printing a million characters; the sizes are compared
        // first to give a readable hint.
        QVERIFY(copied == expected);
        QCOMPARE(Display()->text().size(), pasted.size() + 1);
    }

    void menuCommandClosesTheWindow() {
        QVERIFY(form_->isVisible());
        // The window must be hidden as soon as trigger returns, as no events are processed before
        // the check.
        form_->findChild<QAction*>("N1")->trigger();
        QVERIFY(!form_->isVisible());
    }

    void separatorFollowsTheLocale() {
        const QByteArray saved = qgetenv("LC_ALL");
        // ar_DZ and ar_SA share a language but differ in separator, so the territory has to count.
        // Names with and without a codeset are both covered.
        const QList<std::pair<QByteArray, char>> rows = {
            {"ar_DZ.UTF-8", ','}, {"ar_SA.UTF-8", '.'}, {"ar_EG", '.'}, {"fa_IR", '.'},
            {"de_DE.UTF-8", ','}, {"en_US.UTF-8", '.'}, {"C", '.'},
        };
        for (const auto& [locale, separator] : rows) {
            qputenv("LC_ALL", locale);
            QEvent change(QEvent::LocaleChange);
            // Sends the event instead of calling RefreshDecimalSeparator, to check that the
            // application reacts to a locale change by itself.
            QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
            QCOMPARE(pirwen::DecimalSeparator(), separator);
        }
        qputenv("LC_ALL", "de_DE");
        TApplication::RefreshDecimalSeparator();
        // 1 / 4 = shows that formatting uses the new separator as well.
        Click({"Button1", "Button13", "Button4", "Button12"});
        QCOMPARE(Display()->text(), QStringLiteral("0,25"));
        // If LC_ALL was unset, it may come back set but empty, which the lookup treats the same
        // way.
        qputenv("LC_ALL", saved);
        TApplication::RefreshDecimalSeparator();
    }

    void startupFailureShowsApplicationErrorAndGivesOne() {
        QString title, text;
        WhenBoxShows([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            QCOMPARE(box->textFormat(), Qt::PlainText);
        });
        // The factory throws before there is a window. Run has to catch this, show the box and
        // return 1 instead of letting the exception out.
        const int code = TApplication::Instance()->Run([]() -> std::unique_ptr<QWidget> { throw pirwen::EOverflow(); });
        QCOMPARE(code, 1);
        QCOMPARE(title, QStringLiteral("Application Error"));
        // The address varies from run to run, so only its form is checked: 16 upper-case hex
        // digits. The module name ties the test to an executable called ui_tests.
        const QRegularExpression form(
            "^Exception EOverflow in module ui_tests at [0-9A-F]{16}\\.\nFloating point overflow\\.\n$");
        QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
        QVERIFY(!text.contains("at 0000000000000000"));
    }
};

// Written out instead of using QTEST_MAIN, which would create a stock application object where the
// tests need TApplication. It must exist before init builds the first widget, and the exit code
// counts the failed tests.
int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    FormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "form_test.moc"
