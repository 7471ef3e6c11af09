#include "announce.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#include <QWidget>

#include "pirwen/rules.h"

// The screen reader follows the focused key, and the display never has the
// focus, so Qt's own text-changed events on the display are not spoken. Qt
// 6.4 has no announcement event and no live regions; a value change on a
// push button is dropped, and its name- and description-change events carry
// an object reference, where Orca speaks only a string. What Orca does speak
// is an AT-SPI accessible-description change whose data is the text, on the
// focused object. It is sent here over the accessibility bus connection that
// Qt's AT-SPI bridge holds, on the path under which the bridge exports the
// focused key.
//
// Clients that cache (libatspi) take an event's text as the object's
// description, so a second change gives the key its own description back at
// once. Orca speaks no empty description and lets the first one finish.
void AnnounceToAssistiveTechnology(QWidget* focused, const QString& text) {
    if (focused == nullptr || !QAccessible::isActive()) return;
    QAccessibleInterface* object = QAccessible::queryAccessibleInterface(focused);
    const QDBusConnection bus(QStringLiteral("a11y"));  // the bridge's connection
    if (object == nullptr || !bus.isConnected()) return;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(object));
    auto descriptionChange = [&path](const QString& description) {
        QDBusMessage event = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                                        QStringLiteral("PropertyChange"));
        event << QStringLiteral("accessible-description") << 0 << 0
              << QVariant::fromValue(QDBusVariant(description)) << QVariantMap();
        return event;
    };
    bus.send(descriptionChange(text));
    bus.send(descriptionChange(object->text(QAccessible::Description)));
}

QString SpokenConfirmation(pirwen::TCalcKey key, const QString& display) {
    return QString::fromStdString(pirwen::rules::SpokenConfirmation(key, display.toStdString()));
}
