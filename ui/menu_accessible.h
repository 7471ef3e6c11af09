// The menu bar's interface for assistive technology, so that a menu command
// can be named in words a screen reader speaks while its caption stays; and
// the tap of Alt that opens the menu bar, kept working while a screen reader
// listens to the keys.
#pragma once

class QAccessibleInterface;
class QCoreApplication;
class QObject;
class QString;

// An accessibility factory: the interface for a menu bar, whose commands are
// named by their "accessibleName" property where they have one, by their
// caption otherwise; null for any other object.
QAccessibleInterface* MenuBarAccessibleFactory(const QString& className, QObject* object);

// While a screen reader listens to the keys, Qt's accessibility bridge holds
// each key event until the screen reader has answered, then delivers a copy
// to the window. The menu bar acts on the real tap of Alt; where the copies
// arrive after the key's release (a busy machine, a slow screen reader),
// they made a second tap that left the menu bar at once. This drops those
// copies of Alt and Meta at the window: nothing else reacts to them alone.
void KeepAltTapForMenuBar(QCoreApplication& application);
