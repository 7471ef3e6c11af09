// Rules shared by every front end. Texts are UTF-8, but for the error box's
// screen text, which is UTF-16 as both toolkits draw it; each front end
// converts at its own boundary.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "pirwen/calc_core.h"

namespace pirwen::rules {

// The application title: the executable's file name (what follows the last
// "/", and on Windows also the last "\"), cut at its first ".", every
// character after the first in lower case. "my.tool.exe" gives "my" and
// "ABC.EXE" gives "Abc". Lowered are A-Z, U+00C0-U+00DE but U+00D7, the
// capitals of U+0100-U+017F, U+0391-U+03AB and U+0400-U+042F; other
// characters, and bytes that are not UTF-8, stay as they are.
std::string ApplicationTitle(std::string_view executablePath);

// What a key press is confirmed with, in words a screen reader speaks: the
// operator keys by name ("plus", "minus", "times", "divided by"), clear as
// "blank" (the display's single space is silence), every other key by the
// display's new text.
std::string SpokenConfirmation(TCalcKey key, std::string_view display);

// The decimal separator for a locale's separator text (UTF-8): that byte
// when the text is one byte long, "." otherwise.
char DecimalSeparatorOf(std::string_view localeSeparator);

// The words for a failure to get memory (std::bad_alloc).
inline constexpr std::string_view kOutOfMemory = "Out of memory";

// The words of an error for the box, before WithClosingPeriod: a
// calculator's error its message, a failure to get memory kOutOfMemory, any
// other standard exception its what(), anything else nothing.
std::string ErrorMessage(const std::exception_ptr& error);

// The message as the error box shows it: with a period appended when it is
// not empty and its last character lies above "." (so nothing after ".", a
// space, ")" or "!"). A character of several bytes always gets one.
std::string WithClosingPeriod(std::string_view message);

// The error box's message as it is drawn on screen. A message longer than
// 240 UTF-16 units keeps its first and last 120 around " … " (a unit
// fewer on a side where the cut would split a surrogate pair), so that the
// box fits the screen; a run of more than 60 characters without a blank gets
// a zero-width space (U+200B) before its 61st, 121st, ... character, so that
// it wraps instead of widening the box. Only the screen shows this text: what
// is copied from the box and what assistive technology reads is the message.
std::u16string ShownMessage(std::u16string_view message);

// The break opportunity that ShownMessage inserts.
inline constexpr char16_t kBreakOpportunity = u'\u200B';

// The text of the "Application Error" box for an error that escapes start-up:
// "Exception <class> in module <module> at <address>." and a line break, then
// the message with a period unless it is empty or ends in one, and a line
// break. The address is sixteen upper-case hexadecimal digits.
std::string StartupFailureText(std::string_view className, std::string_view module, std::uint64_t address,
                               std::string_view message);

}  // namespace pirwen::rules
