/*
 * Runs the alert and pause routines on a scripted machine and checks their tones, screen cells,
 * colours, cursor, elapsed time and waiting keys. The fixture paints all 25 rows with letters in
 * kOther and parks the cursor at 10,7, so any cell, colour or cursor left changed shows up. The
 * quiet cases run once per scheme and window bottom.
 */
#include "ui/alerts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "display_fixture.h"
#include "events/event_traps.h"
#include "ui/colours.h"
#include "ui/output.h"

namespace rtaf {
namespace {

// One clock tick, the tolerance allowed on every timed expectation.
constexpr double kTick = 1.0 / kTicksPerSecond;
constexpr std::uint8_t kOther = 0x1F;  // the bottom row's colour before an alert

class AlertTest : public testing::DisplayTest {
  protected:
    AlertTest() { prepare(false, 24); }

    void prepare(bool mono, int windowBottom) {
        DisplayTest::prepare(mono, windowBottom);
        // The letter shifts with row and column, so a row written back out of place reads
        // differently.
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                vm.screen().put(r, c, Cell{static_cast<std::uint8_t>('A' + (r + c) % 26), kOther});
        vm.screen().setCursor(10, 7);
    }
    void expectCursor(int r, int c) {
        EXPECT_EQ(vm.screen().cursorRow(), r);
        EXPECT_EQ(vm.screen().cursorCol(), c);
    }
};

TEST_F(AlertTest, AudibleAlertSoundsSixTonesInRangeAndLeavesTheScreen) {
    const TextScreen before = vm.screen();
    constexpr int kAlerts = 200;
    for (int i = 0; i < kAlerts; ++i) showAlert(display, "Can't use that key.");

    // Each alert sounds two low tones and then four high ones, so tone i belongs to the low pair
    // when i % 6 < 2.
    ASSERT_EQ(vm.tones().size(), 6u * kAlerts);
    int lowMin = 1000, lowMax = 0, highMin = 1000, highMax = 0;
    std::set<double> lowTicks;
    for (std::size_t i = 0; i < vm.tones().size(); ++i) {
        const RecordedTone& t = vm.tones()[i];
        if (i % 6 < 2) {
            // randomWhole(220) gives 0 to 219, so the low pitch runs 37 to 256; its length, 0 to 4
            // plus 0.5, takes the five values checked below.
            EXPECT_GE(t.hertz, 37);
            EXPECT_LE(t.hertz, 256);
            lowMin = std::min(lowMin, t.hertz);
            lowMax = std::max(lowMax, t.hertz);
            lowTicks.insert(t.ticks);
        } else {
            // randomWhole(880) + 55 spans 55 to 934, and each high tone is 0.25 long.
            EXPECT_GE(t.hertz, 55);
            EXPECT_LE(t.hertz, 934);
            EXPECT_EQ(t.ticks, 0.25);
            highMin = std::min(highMin, t.hertz);
            highMax = std::max(highMax, t.hertz);
        }
    }
    // The draws spread over the whole ranges, not a part of them.
    EXPECT_LE(lowMin, 45);
    EXPECT_GE(lowMax, 245);
    EXPECT_LE(highMin, 80);
    EXPECT_GE(highMax, 900);
    EXPECT_EQ(lowTicks, (std::set<double>{0.5, 1.5, 2.5, 3.5, 4.5}));

    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(vm.screen().at(r, c), before.at(r, c)) << "cell " << r << "," << c;
        }
    }
    expectCursor(10, 7);
}

struct QuietCase {
    bool mono;
    int windowBottom;
    std::uint8_t alert;
    std::uint8_t normal;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << (c.mono ? "mono" : "colour") << ", window bottom " << c.windowBottom;
}

class QuietAlertTest : public AlertTest, public ::testing::WithParamInterface<QuietCase> {
  protected:
    QuietAlertTest() {
        prepare(GetParam().mono, GetParam().windowBottom);
        display.quietFlag = true;
    }
};

// The attribute bytes of the kAlert and kNormal pairs in each scheme; the mono alert foreground 31
// is white, plus kColBright, plus kColBlink. Bottom 25 is the window with the legend hidden.
INSTANTIATE_TEST_SUITE_P(Schemes, QuietAlertTest,
                         ::testing::Values(QuietCase{false, 24, 0x74, 0x30},
                                           QuietCase{true, 24, 0x8F, 0x07},
                                           QuietCase{false, 25, 0x74, 0x30}));

TEST_P(QuietAlertTest, MessageCoversTheBottomWindowRow) {
    const int bottom = GetParam().windowBottom;
    const std::string above = row(bottom - 1);
    // With one second of idle allowed, the three-second wait runs out of script, so the throw
    // stops the run while the message is still up.
    vm.setIdleAllowance(1.0);  // the run stops while the message is up
    std::string message = "Can't use that key.";
    EXPECT_THROW(showAlert(display, message), ScriptExhausted);

    // printAt empties the caller's string, and the message reached it by reference.
    EXPECT_EQ(message, "");
    std::string expected = "    Can't use that key.";
    expected.resize(80, ' ');
    EXPECT_EQ(row(bottom), expected);
    // Column 4 was blanked before the alert colours were set; column 24, past the 19 message
    // characters, is still blank from that pass.
    EXPECT_EQ(attr(bottom, 4), GetParam().normal);  // the blanks take the colours in force
    for (int c = 5; c < 5 + 19; ++c) EXPECT_EQ(attr(bottom, c), GetParam().alert) << c;
    EXPECT_EQ(attr(bottom, 24), GetParam().normal);
    EXPECT_EQ(row(bottom - 1), above);
    EXPECT_TRUE(vm.tones().empty());
}

TEST_P(QuietAlertTest, RowComesBackInNormalColoursAfterThreeSeconds) {
    const int bottom = GetParam().windowBottom;
    const std::string old = row(bottom);
    showAlert(display, "I need input...");

    EXPECT_GE(vm.elapsed(), 3.0 - kTick);
    EXPECT_LE(vm.elapsed(), 3.0 + kTick);
    // The saved text comes back, but in the normal colours rather than kOther; the row above keeps
    // its own.
    EXPECT_EQ(row(bottom), old);
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(attr(bottom, c), GetParam().normal) << c;
    EXPECT_EQ(attr(bottom - 1, 1), kOther);
    expectCursor(10, 7);
    EXPECT_EQ(vm.screen().attribute(), GetParam().normal);
    // The copy is empty because printAt clears the string it writes.
    EXPECT_EQ(display.alertRowCopy, "");
    EXPECT_FALSE(display.redrawPage);
}

TEST_F(AlertTest, KeyEndsQuietAlertEarlyAndIsKept) {
    display.quietFlag = true;
    const std::string old = row(24);
    vm.pause(1.0);
    vm.typeText("qz");
    showAlert(display, "Y or n, please... ");

    // The alert must end within a tick of one second, well short of three, so the keys typed after
    // the pause cut it short.
    EXPECT_LT(vm.elapsed(), 1.0 + kTick);
    EXPECT_TRUE(display.redrawPage);
    EXPECT_EQ(row(24), old);
    EXPECT_EQ(attr(24, 5), 0x30);
    expectCursor(10, 7);
    EXPECT_EQ(readKey(traps), "q");  // q ended the message and waits for what follows
    EXPECT_EQ(readKey(traps), "z");
}

TEST_F(AlertTest, WaitEndsOnTimeAcrossMidnight) {
    struct Case {
        double start;
        double seconds;
        double end;
    } cases[] = {{36000.0, 3.0, 36003.0}, {86399.5, 3.0, 2.5}, {86399.0, 0.75, 86399.75}};
    // In the second case the clock wraps past midnight to 0, pauseUntilKey adds a day back to now,
    // and the three seconds end at 2.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        vm.setTimeOfDay(c.start);
        const double t0 = vm.elapsed();
        waitOrKey(display, c.seconds);
        EXPECT_NEAR(vm.elapsed() - t0, c.seconds, kTick + 1e-9);
        EXPECT_NEAR(vm.timeOfDay(), c.end, kTick + 1e-9);
        EXPECT_FALSE(display.redrawPage);
    }
}

TEST_F(AlertTest, WaitingKeyEndsAWaitButNotAZeroSecondOne) {
    vm.typeText("k");
    // With zero seconds the end equals the start, so the time check returns before any key is
    // looked at.
    waitOrKey(display, 0.0);
    EXPECT_FALSE(display.redrawPage);
    EXPECT_EQ(readKey(traps), "k");

    // A pause that asked for nothing leaves the key for what follows; one
    // that asked for any key takes it.
    vm.typeText("k");
    waitOrKey(display, 2.0);
    EXPECT_TRUE(display.redrawPage);
    EXPECT_EQ(vm.elapsed(), 0.0);
    EXPECT_EQ(readKey(traps), "k");

    display.redrawPage = false;
    vm.typeText("k");
    waitOrTakeKey(display, 2.0);
    EXPECT_TRUE(display.redrawPage);
    EXPECT_EQ(vm.elapsed(), 0.0);
    EXPECT_EQ(readKey(traps), "");
}

}  // namespace
}  // namespace rtaf
