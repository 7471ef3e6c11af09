// The application object: title, start-up, the one error reporter, and the
// ways the program ends.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// The decimal separator of the named locale, or '.' where that separator is
// not exactly one byte.
char DecimalSeparatorOf(const QString& localeName);

// The first non-empty of LC_ALL, LC_NUMERIC and LANG, or "C".
QString LocaleNameFromEnvironment();

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* Instance() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }
    const QString& Title() const noexcept { return title_; }

    // Creates the main window, shows it in its stored state (minimized) and
    // runs the message loop. An error during start-up shows
    // "Application Error" and gives 1.
    int Run(const std::function<std::unique_ptr<QWidget>()>& createMainWindow);

    // Runs action; an error that leaves it goes to the one reporter. Used
    // wherever Qt hands control to the program's own code.
    template <class Action>
    static void Guard(Action&& action) noexcept {
        try {
            action();
        } catch (...) {
            ReportCurrentException();
        }
    }

    // Shows the message in the modal error box and returns when it is closed.
    void ShowException(const QString& message);

    // Reads the decimal separator from the locale again.
    static void RefreshDecimalSeparator();

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    static void ReportCurrentException() noexcept;
    int ShowStartupFailure();
    void InstallTerminationSignals();
    void EndByTermination();

    QString title_;
    QPointer<QWidget> mainWindow_;
};
