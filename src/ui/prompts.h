// The two ways the reader is asked something: a yes/no question and a short
// typed field. Both wait for keys through the event machinery, so hot keys
// and the clock keep working while the reader thinks.
#pragma once

#include <string>

namespace rtaf {

struct Display;

// The light shade of code page 437 that marks where a typed answer goes.
inline constexpr char kShade = static_cast<char>(176);

// Waits for Y, y, blank or Enter (yes) or N, n or Esc (no), echoes the key
// and returns the answer.
bool askYesNo(Display& d);

// Lets the reader type into the field that starts at the cursor; `text` must
// be empty on entry and receives the typed text, or stays empty when the
// reader cancelled with Esc, F2 or '<'. The field takes printable ASCII, and
// with `codePageLetters` also the characters of code page 437 above 127.
void inputField(Display& d, std::string& text, int maxLen, bool codePageLetters = false);

}  // namespace rtaf
