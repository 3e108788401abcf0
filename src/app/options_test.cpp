/*
 * Tests how environment entries and the command tail set the monochrome and quiet flags and the
 * reader's name, that a help word ends the run at once, and that capitalisation keeps to the given
 * length. The fixture's apply runs readEnvironment and then parseCommandLine on the shared
 * session, and hands back any ProgramEnd they throw, so a test can still look at the screen and
 * the flags afterwards.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include "book/chapter_table.h"
#include "core/program_end.h"
#include "reader_fixture.h"

namespace rtaf {
namespace {

using testing::rstrip;

class OptionsTest : public testing::ReaderTest {
protected:
    // Applies the environment and the command tail; returns the end they caused, if any.
    std::optional<ProgramEnd> apply(std::vector<std::string> environment, std::string tail) {
        vm.setEnvironment(std::move(environment));
        vm.setCommandTail(std::move(tail));
        // A help word throws from inside parseCommandLine, so the flags set by the words before it
        // stay set when the end is caught here.
        try {
            readEnvironment(session);
            parseCommandLine(session);
        } catch (const ProgramEnd& end) {
            return end;
        }
        return std::nullopt;
    }
};

TEST_F(OptionsTest, CommandWordsAndEnvironment) {
    // Only the end of the first entry starting with TAF is checked, and case matters: TAF=MONO NS
    // ends in NS, so only quiet is set, and TAFDIR=C:\BOOKS stops the scan before TAF=MONO is
    // reached.
    struct Case {
        std::vector<std::string> environment;
        std::string tail;
        bool mono, quiet;
        std::string name;
    } cases[] = {
        {{}, "mono ns", true, true, ""},
        {{}, "MONO  NS ", true, true, ""},
        {{}, "reader", false, false, "Reader"},
        {{}, "READER first", false, false, "First"},
        {{}, "MONOO", false, false, "Monoo"},
        {{"TAF=MONO"}, "", true, false, ""},
        {{"TAF=NS"}, "", false, true, ""},
        {{"TAF=MONO NS"}, "", false, true, ""},
        {{"TAF=NS MONO"}, "", true, false, ""},
        {{"TAF = Mono"}, "", false, false, ""},
        {{"TAF=mono"}, "", false, false, ""},
        {{"PATH=/bin", "TAFDIR=C:\\BOOKS", "TAF=MONO"}, "", false, false, ""},
        {{}, "1abc", false, false, "1abc"},  // only a letter is capitalised
        {{"NO_COLOR=1", "TAF=NS"}, "", true, true, ""},
        {{"NO_COLOR="}, "", false, false, ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh machine and session, so no flag or name from one case carries
        // into the next.
        VirtualMachine machine;
        Session s(machine, folder.path());
        initialiseSession(s);
        machine.setEnvironment(c.environment);
        machine.setCommandTail(c.tail);
        readEnvironment(s);
        parseCommandLine(s);
        EXPECT_EQ(bool(s.display.monoFlag), c.mono) << c.tail;
        EXPECT_EQ(bool(s.display.quietFlag), c.quiet) << c.tail;
        EXPECT_EQ(s.record.readerName, c.name) << c.tail;
        // A name goes through capitalisation again at the start: it must not change.
        s.record.readerNameLength = static_cast<std::int16_t>(s.record.readerName.size());
        EXPECT_EQ(capitaliseName(s, s.record.readerName), c.name) << c.tail;
    }
}

TEST_F(OptionsTest, HelpEndsTheRunBeforeLaterWordsAndStacksItsLines) {
    // The help word throws before NS is read, so MONO is set and NS is not.
    const auto end = apply({}, "MONO /? NS");
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    EXPECT_TRUE(session.display.monoFlag);
    EXPECT_FALSE(session.display.quietFlag);
    // The twelve lines end up above one empty line, on rows 11 to 22.
    const auto lines = commandHelpLines();
    for (int i = 0; i < kHelpLines; ++i) EXPECT_EQ(text(11 + i, 5, 48), lines[static_cast<std::size_t>(i)]);
    EXPECT_EQ(rstrip(row(23)), "");
}

TEST_F(OptionsTest, BothSpellingsOfHelpEndTheRunAndTheProgramsOptionsAreNamesHere) {
    for (const char* tail : {"?", "/?"}) {
        const auto end = apply({}, tail);
        ASSERT_TRUE(end.has_value()) << tail;
        EXPECT_EQ(end->status, 0) << tail;
        EXPECT_NE(end->message.find("COMMAND LINE ARGUMENTS"), std::string::npos) << tail;
    }
    // The program's own options never reach the reader but after "--", which
    // makes them words like any other.
    EXPECT_FALSE(apply({}, "--version").has_value());
    EXPECT_EQ(session.record.readerName, "--version");
}

TEST_F(OptionsTest, CapitaliseUsesTheGivenLength) {
    // Only readerNameLength bounds the result: with 6, the six letters are kept in every casing.
    for (const char* typed : {"READER", "rEADER", "reader"}) {
        session.record.readerNameLength = 6;
        EXPECT_EQ(capitaliseName(session, typed), "Reader");
    }
}

}  // namespace
}  // namespace rtaf
