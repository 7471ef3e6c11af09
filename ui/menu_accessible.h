// The menu bar's interface for assistive technology, so that a menu command
// can be named in words a screen reader speaks while its caption stays.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// An accessibility factory: the interface for a menu bar, whose commands are
// named by their "accessibleName" property where they have one, by their
// caption otherwise; null for any other object.
QAccessibleInterface* MenuBarAccessibleFactory(const QString& className, QObject* object);
