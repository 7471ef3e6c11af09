// The display's interface for assistive technology: a one-line text whose
// line, sentence and paragraph are always the whole text.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// An accessibility factory: the interface for the program's one line edit,
// the display; null for any other object.
QAccessibleInterface* DisplayAccessibleFactory(const QString& className, QObject* object);
