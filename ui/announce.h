// Tells assistive technology, such as the Orca screen reader, a text that the
// user should hear now: the confirmation of a key.
#pragma once

#include <QString>

#include "pirwen/calc_core.h"

class QWidget;

// What a key press is confirmed with, in words a screen reader speaks: the
// operator keys by name ("plus", "minus", "times", "divided by"), clear as
// "blank" (the display's single space is silence), every other key by the
// display's new text.
QString SpokenConfirmation(pirwen::TCalcKey key, const QString& display);

void AnnounceToAssistiveTechnology(QWidget* focused, const QString& text);
