// The TOOLS MENU: a pop-up box over the reading text offering the two
// searches and the five go-tos. The reader answers with one key; the menu
// echoes it, closes and gives back the text it covered; the caller then runs
// the chosen operation. It remembers nothing between calls.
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

// Shows the menu and waits for the reader's key. Returns true with the
// choice in toolChoice when the reader chose a search or a go-to.
bool showToolsMenu(Session& s, int& toolChoice);

}  // namespace rtaf
