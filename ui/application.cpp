#include "application.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QtGui/qguiapplication_platform.h>
#include <QLocale>
#include <QMessageBox>
#include <QResource>
#include <QSocketNotifier>

#include <cxxabi.h>
#include <xcb/xcb.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "pirwen/errors.h"
#include "pirwen/number_text.h"
#include "pirwen/rules.h"
#include "display_accessible.h"
#include "menu_accessible.h"
#include "throw_site.h"

// --- The locale ------------------------------------------------------------------

char DecimalSeparatorOf(const QString& localeName) {
    const QByteArray point = QLocale(localeName).decimalPoint().toUtf8();
    return pirwen::rules::DecimalSeparatorOf(std::string_view(point.constData(), point.size()));
}

QString LocaleNameFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) return value;
    }
    return QStringLiteral("C");
}

// --- Start-up failure before the application object exists ------------------

namespace {

bool g_started = false;  // true once the message loop runs
QtMessageHandler g_previousHandler = nullptr;

QString ExecutableName() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? QFileInfo(QString::fromLocal8Bit(path, n)).fileName() : QStringLiteral("Pirwen");
}

// Qt ends with abort() when no display can be opened; this ends with exit
// code 1 and the start-up failure text instead.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && !g_started) {
        const std::string text =
            pirwen::rules::StartupFailureText("Exception", ExecutableName().toStdString(), 0,
                                              message.trimmed().toStdString());
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
        _exit(1);
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

constexpr QChar kZeroWidthSpace(pirwen::rules::kBreakOpportunity);

// The message shortened and given break opportunities for the screen.
QString ShownText(const QString& text) {
    const std::u16string shown = pirwen::rules::ShownMessage(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    return QString::fromStdU16String(shown);
}

// Keeps a box off the taskbar, so that the main window's entry stays the
// program's only one. Qt 6.4 sets no skip-taskbar state for a dialog; the
// state is written on the native window before it is mapped, and Qt keeps
// it when it adds its own states at mapping. Other platforms need nothing.
void KeepOffTaskbar(QWidget* box) {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    if (connection == nullptr) return;
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(box->winId()), state,
                        XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
    xcb_flush(connection);
}

// Qt's own interface for a message box repeats the shown text as its value;
// with the label's name a screen reader then spoke the message twice. A box
// of this program is an alert named by its title, with no text of its own:
// the message is its label's name alone.
class MessageBoxAccessible : public QAccessibleWidget {
public:
    explicit MessageBoxAccessible(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text role) const override {
        return role == QAccessible::Name ? widget()->windowTitle() : QString();
    }
};

QAccessibleInterface* MessageBoxAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QMessageBox") && object != nullptr && object->isWidgetType())
        return new MessageBoxAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// The modal error box: stop icon, one OK button, plain text. Ctrl+C copies
// the whole message, also where the box shows only its start and end. The
// zero-width spaces that let long runs wrap stay on screen: what assistive
// technology reads (the label's name) and what is copied from the box hold
// the message exactly.
class ErrorBox : public QMessageBox {
public:
    ErrorBox(const QString& title, const QString& message, QWidget* parent)
        : QMessageBox(QMessageBox::Critical, title, ShownText(message), QMessageBox::Ok, parent),
          message_(message) {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setWindowModality(Qt::ApplicationModal);
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) label->setAccessibleName(message);
        // A selection copied from the label, by its menu or as the X11
        // primary selection, loses the zero-width spaces.
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [](QClipboard::Mode mode) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            QString text = clipboard->text(mode);
            if (text.contains(kZeroWidthSpace)) clipboard->setText(text.remove(kZeroWidthSpace), mode);
        });
        if (parent != nullptr) KeepOffTaskbar(this);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(message_);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    QString message_;
};

// The program's icon, 32 x 32, kept as raw ARGB pixels: decoding an image
// file would first scan every image-format plugin, at each start.
QIcon ProgramIcon() {
    constexpr int kSide = 32;
    const QResource pixels(QStringLiteral(":/pirwen.argb"));
    if (!pixels.isValid() || pixels.size() != kSide * kSide * 4) return QIcon();
    QImage image(kSide, kSide, QImage::Format_ARGB32);  // aligned rows, unlike resource data
    std::memcpy(image.bits(), pixels.data(), static_cast<size_t>(pixels.size()));
    return QIcon(QPixmap::fromImage(image));
}

int g_signalSockets[2] = {-1, -1};

// Only writes to the socket; the loop does the rest.
void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
}

}  // namespace

// Before QApplication exists: installs the start-up message handler, so that
// a display that cannot be opened ends with exit code 1 and a text on stderr,
// and chooses the platform. The window's behaviours are X11 window-manager
// features, so a Wayland session that also offers an X server (DISPLAY is
// set) runs the program through it, unless the user chose a platform.
static int& BeforeApplication(int& argc) {
    g_previousHandler = qInstallMessageHandler(OnQtMessage);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return argc;
}

// --- The application ----------------------------------------------------------

TApplication::TApplication(int& argc, char** argv) : QApplication(BeforeApplication(argc), argv) {
    title_ = QString::fromStdString(pirwen::rules::ApplicationTitle(applicationFilePath().toStdString()));
    // Docks match the window to the desktop entry by these: WM_CLASS's class
    // part on X11 (the entry's StartupWMClass), the app id on Wayland.
    setApplicationName(QStringLiteral("Pirwen"));
    setDesktopFileName(QStringLiteral("org.pirwen.Pirwen"));
    setWindowIcon(ProgramIcon());
    QAccessible::installFactory(MessageBoxAccessibleFactory);
    QAccessible::installFactory(DisplayAccessibleFactory);
    QAccessible::installFactory(MenuBarAccessibleFactory);
    KeepAltTapForMenuBar(*this);
    RefreshDecimalSeparator();
    InstallTerminationSignals();
}

TApplication::~TApplication() = default;

int TApplication::Run(const std::function<std::unique_ptr<QWidget>()>& createMainWindow) {
    std::unique_ptr<QWidget> window;
    try {
        window = createMainWindow();
        mainWindow_ = window.get();
        window->setWindowIconText(title_);  // the taskbar entry's text
        window->show();                      // in its stored state: minimized
    } catch (...) {
        return ShowStartupFailure();
    }
    g_started = true;
    return exec();
}

int TApplication::ShowStartupFailure() {
    QString className = QStringLiteral("Exception");
    const QString message = QString::fromStdString(pirwen::rules::ErrorMessage(std::current_exception()));
    try {
        throw;
    } catch (const pirwen::Exception& error) {
        className = QString::fromUtf8(error.ClassName());
    } catch (const std::exception& error) {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
        className = QString::fromUtf8(status == 0 && name != nullptr ? name : typeid(error).name());
        std::free(name);
    } catch (...) {
    }
    QString module = ExecutableName();
    quint64 offset = 0;
    Dl_info info{};
    if (const void* site = LastThrowSite(); site != nullptr && dladdr(site, &info) != 0 && info.dli_fbase != nullptr) {
        offset = reinterpret_cast<quintptr>(site) - reinterpret_cast<quintptr>(info.dli_fbase);
        if (info.dli_fname != nullptr) module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    QString::fromStdString(pirwen::rules::StartupFailureText(
                        className.toStdString(), module.toStdString(), offset, message.toStdString())),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return 1;
}

void TApplication::ReportCurrentException() noexcept {
    TApplication* application = Instance();
    if (application == nullptr) return;
    try {
        application->ShowException(QString::fromStdString(pirwen::rules::ErrorMessage(std::current_exception())));
    } catch (...) {
        // Reporting itself failed (out of memory): nothing more can be shown.
    }
}

void TApplication::ShowException(const QString& message) {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    const QPointer<QWidget> active = activeWindow();
    const QPointer<QWidget> focus = focusWidget();
    {
        ErrorBox box(title_, QString::fromStdString(pirwen::rules::WithClosingPeriod(message.toStdString())),
                     active ? active.data() : mainWindow_.data());
        box.exec();
    }
    // Not every window manager gives the focus back after a modal box.
    if (active) active->activateWindow();
    if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void TApplication::RefreshDecimalSeparator() {
    pirwen::SetDecimalSeparator(DecimalSeparatorOf(LocaleNameFromEnvironment()));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // A last resort: errors are caught where the program's own code starts.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

bool TApplication::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) RefreshDecimalSeparator();
    return QApplication::event(event);
}

// SIGTERM and SIGHUP close the main window, which ends the loop with exit
// code 0. The handler only writes to a socket pair; a notifier reads it.
void TApplication::InstallTerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSockets) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { Guard([this] { EndByTermination(); }); });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void TApplication::EndByTermination() {
    char byte;
    [[maybe_unused]] const ssize_t read = ::read(g_signalSockets[1], &byte, 1);
    if (mainWindow_) mainWindow_->close();
    quit();
}
