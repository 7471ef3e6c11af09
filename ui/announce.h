// Tells assistive technology, such as the Orca screen reader, a text that the
// user should hear now: the confirmation of a key.
#pragma once

#include <QString>

#include "pirwen/calc_core.h"

class QWidget;

// The shared rule's words for a key press (pirwen::rules::SpokenConfirmation).
QString SpokenConfirmation(pirwen::TCalcKey key, const QString& display);

void AnnounceToAssistiveTechnology(QWidget* focused, const QString& text);
