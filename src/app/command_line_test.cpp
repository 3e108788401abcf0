/*
 * Table tests for parseProgramArguments, covering words, each option, the "--" end mark, stopping
 * at --help, --version or an error, and the one-line usage errors. A second test checks that
 * usageText fits the terminal and names everything the program reads.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rtaf {
namespace {

TEST(CommandLineTest, OptionsAndWords) {
    using Words = std::vector<std::string>;
    // Each case lists the arguments, the flags and book folder expected, and the words. error
    // holds the quoted option that the message must contain; when it is empty, no error may occur.
    const struct Case {
        Words arguments;
        bool help, version, noMouse;
        std::optional<std::string> book;
        Words words;
        std::string error;  // the option the message must quote; empty: no error
    } cases[] = {
        {{}, false, false, false, {}, {}, ""},
        {{"MONO", "ns", "Reader"}, false, false, false, {}, {"MONO", "ns", "Reader"}, ""},
        {{"?", "/?", "DOPRNTAF"}, false, false, false, {}, {"?", "/?", "DOPRNTAF"}, ""},
        {{"--help"}, true, false, false, {}, {}, ""},
        {{"MONO", "--help", "-z"}, true, false, false, {}, {"MONO"}, ""},
        {{"--version", "--help"}, false, true, false, {}, {}, ""},
        {{"--no-mouse", "Reader"}, false, false, true, {}, {"Reader"}, ""},
        {{"Reader", "--no-mouse"}, false, false, true, {}, {"Reader"}, ""},
        {{"--book", "/b", "NS"}, false, false, false, "/b", {"NS"}, ""},
        {{"--book=/b", "--book", "c"}, false, false, false, "c", {}, ""},
        {{"--book", "--help"}, false, false, false, "--help", {}, ""},
        {{"--", "--help", "-z"}, false, false, false, {}, {"--help", "-z"}, ""},
        {{"Reader", "--", "--"}, false, false, false, {}, {"Reader", "--"}, ""},
        {{""}, false, false, false, {}, {""}, ""},
        {{"-z"}, false, false, false, {}, {}, "'-z'"},
        {{"-h"}, false, false, false, {}, {}, "'-h'"},
        {{"-"}, false, false, false, {}, {}, "'-'"},
        {{"--frobnicate", "--help"}, false, false, false, {}, {}, "'--frobnicate'"},
        {{"--HELP"}, false, false, false, {}, {}, "'--HELP'"},
        {{"--help=yes"}, false, false, false, {}, {}, "'--help=yes'"},
        {{"--no-mouse=1"}, false, false, false, {}, {}, "'--no-mouse=1'"},
        {{"--books"}, false, false, false, {}, {}, "'--books'"},
        {{"--book"}, false, false, false, {}, {}, "'--book'"},
        {{"--book="}, false, false, false, {}, {}, "'--book'"},
        {{"--book", ""}, false, false, false, {}, {}, "'--book'"},
    };
    // The trace shows each argument in brackets, so empty arguments stay visible in a failure.
    for (const Case& c : cases) {
        std::ostringstream shown;
        for (const auto& a : c.arguments) shown << '[' << a << ']';
        SCOPED_TRACE(shown.str());
        const ProgramArguments got = parseProgramArguments(c.arguments);
        EXPECT_EQ(got.help, c.help);
        EXPECT_EQ(got.version, c.version);
        EXPECT_EQ(got.noMouse, c.noMouse);
        EXPECT_EQ(got.bookFolder, c.book);
        // Words are compared only when there is no error, since parsing stops at the bad option.
        if (c.error.empty()) {
            EXPECT_EQ(got.words, c.words);
            EXPECT_EQ(got.error, "");
        } else {
            // A usage error must quote the option, point to --help and fit on one line, so it can
            // go to standard error as one line.
            EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
            EXPECT_NE(got.error.find("Try 'RTAF --help'"), std::string::npos) << got.error;
            EXPECT_EQ(got.error.find('\n'), std::string::npos) << got.error;
        }
    }
}

TEST(CommandLineTest, UsageNamesEveryOptionAndFitsTheTerminal) {
    const std::string text = usageText();
    std::istringstream lines(text);
    // getline splits on newlines, so each line of the text is held to 79 characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    // Every word, option, environment variable and file, and the exit statuses, must be named in
    // the text.
    for (const char* word :
         {"MONO",       "NS",         "DOPRNTAF",      "/?",           "NAME",
          "--book",     "--no-mouse", "--help",        "--version",    "TAF",
          "NO_COLOR",   "RTAF_BOOK",  "RTAF_NO_MOUSE", "RTAF_PRINTER", "XDG_STATE_HOME",
          "TERM",       "taftxt.dat", "taftitle.ovl",  "tafhelp.txt",  "tafinfo.txt",
          "TAFINI.DAT", "Exit status"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace rtaf
