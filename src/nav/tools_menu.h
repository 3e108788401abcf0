// The TOOLS MENU: a pop-up box over the reading text offering the two
// searches and the five go-tos. The reader answers with one key; the menu
// echoes it, closes, gives back the text it covered and only then runs the
// chosen operation. It remembers nothing between calls.
#pragma once

#include <string>

namespace rtaf {

class Session;

// What one key does in the menu. For a selection, toolChoice is the value
// handed on: 1 exact search, 0 any-match search, 3 to 6 the go-tos by chapter
// number, page number, chapter name and phrase, 2 the repeat of the last
// phrase go-to.
struct ToolsMenuAnswer {
    enum class Kind { Select, Close, Refuse };
    Kind kind = Kind::Refuse;
    int toolChoice = 0;
};
ToolsMenuAnswer toolsMenuAnswer(const std::string& key);

// Shows the menu, waits for the reader's key and runs the chosen search or go-to.
void showToolsMenu(Session& s);

}  // namespace rtaf
