// Moving the text block through the book file as the reader pages, jumps and
// resumes: which bytes the block holds follows from the reading view, and the
// view's nextLine follows the block.
#pragma once

namespace rtaf {

class Session;

// Loads the block for a pending jump, a bookmark resume, or the start of the text.
void loadBlock(Session& s);
// Moves the block on so that the line just drawn (nextLine) becomes its line 1.
// After a line cut by fitNextLine, the block starts at the line end that
// really closes it instead, and nextLine is 0: its line 1 is drawn next.
void loadNextBlock(Session& s);
// For a line nextLine whose end lies beyond the block (too long to share a
// block with the line before it), reads the block again from the line end
// that opens it. A line longer than a whole block is cut at the block's end,
// so that forward paging never stalls on it.
void fitNextLine(Session& s);
// Moves the block back so that its old line 1 becomes its last indexed line.
// When the line before it is too long for that, the block starts at the line
// end that opens that line instead, which is cut as fitNextLine cuts it.
// Returns true when the block already started at the start of the text.
bool loadPreviousBlock(Session& s);
// Reads the block again from the line end that opens line k, so that line k
// becomes line 1 and the lines after it that fit in a block come with it.
void startBlockAtLine(Session& s, int k);

// Empties the text block for another screen's use (a section, a scan) and
// asks for a reload. The reload brings the reading block back from where it
// was, so the reading view goes on at the reader's place; a jump requested
// meanwhile takes precedence.
void lendTextBlock(Session& s);

}  // namespace rtaf
