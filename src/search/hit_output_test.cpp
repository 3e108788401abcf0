/*
 * Checks the hit line's layout, the one-key output question, the paths that typed file names stand
 * for, the screen pause in writeHit, and closing an output that holds nothing. Keys and pauses are
 * scripted on the virtual machine; with an idle allowance of zero, a wait that outlasts the script
 * throws ScriptExhausted, which lets a test look at the screen while a prompt is still up.
 */
#include "search/hit_output.h"

#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "reader_fixture.h"
#include "session/session.h"
#include "ui/output.h"

namespace rtaf {
namespace {

// The line number's text is cut to its last two characters: 112 gives "12", and 7 shows as " 7",
// with a blank, in the expected lines.
TEST(HitLine, PatternPageAndTheLastTwoCharactersOfTheLinesNumberText) {
    struct Case {
        std::string pattern;
        std::string digits;
        int line;
        std::string expected;
    } cases[] = {
        {"Grace", "123", 7, "Grace, 123: 7"},
        {"Grace", "123", 12, "Grace, 123:12"},
        {"Grace", "9", 112, "Grace, 9:12"},
        {"GRACE", "40", 0, "GRACE, 40: 0"},
        {"x", "", 60, "x, :60"},  // a page whose number could not be read
    };
    for (const Case& c : cases) EXPECT_EQ(hitLine(c.pattern, c.digits, c.line), c.expected) << c.expected;
}

class HitOutputTest : public testing::ReaderTest {};

TEST_F(HitOutputTest, TheOutputQuestionTakesOneKey) {
    struct Case {
        KeyStroke key;
        std::string result;
    } cases[] = {
        {{' ', 57, 0}, "S"},          {{chr::kEnter, 28, 0}, "S"}, {{'s', 31, 0}, "S"},
        {{'S', 31, 0}, "S"},          {{'f', 33, 0}, "F"},         {{'F', 33, 0}, "F"},
        {{'p', 25, 0}, "P"},          {{'P', 25, 0}, "P"},         {{chr::kEsc, 1, 0}, ""},
        {{0, scan::kF2, 0}, ""},      {{'<', 51, 0}, ""},
    };
    for (const Case& c : cases) {
        // A fresh machine and session for each case, so no key or screen content left by an
        // earlier case is seen.
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        machine.pressStroke(c.key);
        EXPECT_EQ(askOutputChoice(s), c.result);
        const std::string row = machine.row(13);
        // Screen columns count from 1 and substr from 0: the prompt written at column 18 starts at
        // index 17, and the answer at column 61 is at index 60.
        EXPECT_EQ(row.substr(17, 43), " Print to Screen, File or Printer? <S/f/p> ");
        // The answer stands over the default S; a cancel leaves it blank.
        EXPECT_EQ(row.substr(60, 1), c.result.empty() ? "S" : c.result);
        EXPECT_FALSE(s.display.screen.cursorVisible());
    }
}

TEST_F(HitOutputTest, AWrongKeyAtTheOutputQuestionIsAnswered) {
    session.display.quietFlag = true;
    vm.pressKey('x');
    vm.pause(1);
    // An idle allowance of zero makes the wait after the refused key run out of script, so the
    // refusal text can then be read on row 24.
    vm.setIdleAllowance(0);
    EXPECT_THROW(askOutputChoice(session), ScriptExhausted);
    EXPECT_EQ(text(24, 5, 20), "S, F or P, please...");
}

TEST_F(HitOutputTest, TypedFileNamesAreTakenFromTheWorkFolderOrHome) {
    const std::filesystem::path work = "/work/here";
    Session s(vm, folder.path(), work);
    // A ~ is expanded only when it stands alone or before a slash, and only with a non-empty HOME;
    // ~ida, a~, and an unset or empty HOME leave it as a plain folder name under the work folder.
    const struct {
        std::vector<std::string> environment;
        std::string typed;
        std::filesystem::path path;
    } cases[] = {
        {{}, "hits.txt", work / "hits.txt"},
        {{}, "sub/hits.txt", work / "sub" / "hits.txt"},
        {{}, "/tmp/hits.txt", "/tmp/hits.txt"},
        {{"HOME=/home/ida"}, "~/hits.txt", "/home/ida/hits.txt"},
        {{"HOME=/home/ida"}, "~/a/hits.txt", "/home/ida/a/hits.txt"},
        {{"HOME=/home/ida"}, "~", "/home/ida"},
        {{"HOME=/home/ida"}, "~ida/hits.txt", work / "~ida" / "hits.txt"},
        {{"HOME=/home/ida"}, "a~/hits.txt", work / "a~" / "hits.txt"},
        {{}, "~/hits.txt", work / "~" / "hits.txt"},
        {{"HOME="}, "~/hits.txt", work / "~" / "hits.txt"},
    };
    for (const auto& c : cases) {
        vm.setEnvironment(c.environment);
        EXPECT_EQ(outputPath(s, c.typed), c.path) << c.typed;
    }
}

TEST_F(HitOutputTest, TheScreenPauseWaitsForSpaceOrEsc) {
    session.display.quietFlag = true;
    HitOutput out;
    out.choice = 'S';
    bool stopped = false;
    // F2 is a wrong key here; only Space goes on.
    vm.pause(1);
    vm.pressExtended(scan::kF2);
    vm.pause(4);
    vm.pressKey(' ');
    EXPECT_TRUE(writeHit(session, out, "A LONGER PATTERN, 123:45", stopped));
    EXPECT_FALSE(stopped);
    EXPECT_EQ(text(13, 18, 24), "A LONGER PATTERN, 123:45");
    // The box's border is back under the pause's text.
    EXPECT_EQ(text(14, 25, 25), std::string(25, static_cast<char>(205)));

    vm.pause(1);
    vm.pressKey(chr::kEsc);
    // Cleared first, so the check below shows that Esc set it.
    session.display.redrawPage = false;
    EXPECT_TRUE(writeHit(session, out, "SHORT, 4: 1", stopped));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(session.display.redrawPage);
    // The line is written even so, and nothing of the longer one stays behind it.
    EXPECT_EQ(text(13, 18, 45), "SHORT, 4: 1" + std::string(34, ' '));

    // While the pause is up, the previous line still shows.
    vm.pause(1);
    vm.setIdleAllowance(0);
    EXPECT_THROW(writeHit(session, out, "NEXT, 5: 2", stopped), ScriptExhausted);
    EXPECT_EQ(text(14, 25, 22), " Space Bar for next...");
    EXPECT_EQ(text(13, 18, 11), "SHORT, 4: 1");
}

TEST_F(HitOutputTest, ClosingWithoutAnOutputDoesNothing) {
    // Neither an empty choice nor the screen holds a file or a printer job, so closing succeeds
    // and leaves no failure.
    HitOutput out;
    EXPECT_TRUE(closeOutput(out));
    out.choice = 'S';
    EXPECT_TRUE(closeOutput(out));
    EXPECT_FALSE(out.failed());
}

}  // namespace
}  // namespace rtaf
