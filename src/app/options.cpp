#include "app/options.h"

#include <cctype>

#include "book/chapter_table.h"
#include "core/program_end.h"
#include "platform/cp437.h"
#include "search/batch_print.h"
#include "session/session.h"

namespace rtaf {

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void takeName(Session& s, const std::string& word) {
    s.record.readerName = word;
    s.record.readerNameLength = static_cast<std::int16_t>(std::min<std::size_t>(word.size(), 32767));
    s.record.readerName = capitaliseName(s, s.record.readerName);
}

}  // namespace

void readEnvironment(Session& s) {
    // The common convention for terminal programs: NO_COLOR set to a
    // non-empty value selects the monochrome scheme, as MONO does (and the
    // terminal machine sends no colours at all).
    for (const std::string& entry : s.machine.environment()) {
        if (entry.compare(0, 9, "NO_COLOR=") == 0 && entry.size() > 9) s.display.monoFlag = true;
    }
    for (const std::string& entry : s.machine.environment()) {
        if (entry.compare(0, 3, "TAF") != 0) continue;
        if (endsWith(entry, "MONO")) {
            s.display.monoFlag = true;
        } else if (endsWith(entry, "NS")) {
            s.display.quietFlag = true;
        }
        return;  // the first TAF entry ends the scan, whatever it holds
    }
}

std::vector<std::string> commandTailWords(const std::string& tail) {
    std::vector<std::string> words;
    std::string word;
    for (char c : tail) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

void parseCommandLine(Session& s) {
    const std::vector<std::string> words = commandTailWords(s.machine.commandTail());
    for (const std::string& word : words) {
        if (word == "MONO") {
            s.display.monoFlag = true;
        } else if (word == "NS") {
            s.display.quietFlag = true;
        } else if (word == "?" || word == "/?") {
            showCommandHelp(s);
        } else if (word == "DOPRNTAF") {
            printWholeBook(s);
        } else {
            takeName(s, word);
        }
    }
}

void showCommandHelp(Session& s) {
    // Written at the bottom of the screen as it is; each line pushes the ones
    // before it up.
    s.display.screen.setWindow(1, 24);
    std::string text;
    for (const std::string_view line : commandHelpLines()) {
        s.display.screen.setCursor(s.display.windowBottom, 5);
        s.display.screen.write(line);
        s.display.screen.newLine();
        text += std::string(line) + "\n";
    }
    s.display.screen.newLine();
    s.closeAllFiles();
    // The help is also the run's closing message, so that it stays readable in
    // the terminal once the reader's screen is gone.
    text.pop_back();
    throw ProgramEnd{0, text};
}

std::string capitaliseName(const Session& s, const std::string& name) {
    std::string result = name.substr(0, static_cast<std::size_t>(std::max<int>(s.record.readerNameLength, 0)));
    for (char& c : result) c = static_cast<char>(cp437Lower(static_cast<std::uint8_t>(c)));
    // Only a letter changes: a name given on the command line passes through
    // here twice, and both passes must agree.
    if (!result.empty()) result[0] = static_cast<char>(cp437Upper(static_cast<std::uint8_t>(result[0])));
    return result;
}

}  // namespace rtaf
