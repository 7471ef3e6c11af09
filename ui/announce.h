// Tells assistive technology, such as the Orca screen reader, a text that the
// user should hear now: the display's new text after a key.
#pragma once

#include <QString>

class QWidget;

void AnnounceToAssistiveTechnology(QWidget* focused, const QString& text);
