/*
 * Feeds browser key events through webKeyStroke and compares the PC key strokes that come out. The
 * cases cover plain and shifted characters, named keys, Alt hot keys read from the physical code,
 * AltGr, translation into the code page, and the keys left to the browser.
 */
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/key_decoder.h"

namespace rtaf {
namespace {

// Modifiers are off unless given. An empty code is harmless outside Alt cases, since only the Alt
// branch reads the code.
WebKey key(std::string name, std::string code = {}, bool alt = false, bool ctrl = false,
           bool shift = false) {
    return WebKey{std::move(name), std::move(code), alt, ctrl, shift};
}

TEST(WebKeysTest, KeysTheReaderUsesBecomePcKeyStrokes) {
    struct Case {
        WebKey event;
        KeyStroke stroke;
    };
    // A character key carries shift state 0 even when Shift was held, as the shifted 'A' case
    // shows. Alt and Ctrl keys carry no character byte and report their modifier in the shift
    // state.
    const Case cases[] = {
        {key("a", "KeyA"), {'a', 30, 0}},
        {key("A", "KeyA", false, false, true), {'A', 30, 0}},
        {key("7", "Digit7"), {'7', 8, 0}},
        {key(" ", "Space"), {' ', scan::kSpace, 0}},
        {key("Enter", "Enter"), {chr::kEnter, scan::kEnter, 0}},
        {key("Backspace", "Backspace"), {chr::kBackspace, scan::kBackspace, 0}},
        {key("Escape", "Escape"), {chr::kEsc, scan::kEsc, 0}},
        {key("F1", "F1"), {0, scan::kF1, 0}},
        {key("F6", "F6"), {0, scan::kF6, 0}},
        {key("ArrowUp", "ArrowUp"), {0, scan::kUp, 0}},
        {key("ArrowDown", "ArrowDown"), {0, scan::kDown, 0}},
        {key("PageUp", "PageUp"), {0, scan::kPgUp, 0}},
        {key("PageDown", "PageDown"), {0, scan::kPgDn, 0}},
        {key("Home", "Home"), {0, scan::kHome, 0}},
        {key("End", "End"), {0, scan::kEnd, 0}},
        {key("Home", "Home", false, true), {0, scan::kCtrlHome, shift::kCtrl}},
        {key("x", "KeyX", true), {0, scan::kAltX, shift::kAlt}},
        {key("m", "KeyM", true), {0, scan::kAltM, shift::kAlt}},
        // A layout whose Alt+X types another character is still Alt+X.
        {key("\xE2\x89\x88", "KeyX", true), {0, scan::kAltX, shift::kAlt}},
        // AltGr (Ctrl+Alt) types a character; it is not an Alt key.
        {key("@", "KeyQ", true, true), {'@', 0, 0}},
        // A typed character the code page has is its byte.
        {key("\xC3\xA9", "Digit2"), {0x82, 0, 0}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels each failure with the event's key and code, because every case
        // shares the same assertions.
        SCOPED_TRACE(c.event.key + " " + c.event.code);
        const auto stroke = webKeyStroke(c.event);
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(*stroke, c.stroke);
    }
}

TEST(WebKeysTest, AltShiftLetterIsNotTheAltHotKey) {
    // With Shift held, webKeyStroke turns the code's 'x' into 'X' before the decoder sees it. The
    // scan is still Alt+X, but the shift state must differ from plain Alt.
    const auto stroke = webKeyStroke(key("X", "KeyX", true, false, true));
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(stroke->scan, scan::kAltX);
    EXPECT_NE(stroke->shiftState, shift::kAlt);
}

TEST(WebKeysTest, KeysTheReaderNeverSeesStayTheBrowsers) {
    // The modifier, dead-key and CapsLock names are longer than one code point, and F12 is not in
    // the table of named keys. Ctrl with a character, whether shifted or not, gives nothing by
    // rule.
    for (const WebKey& event :
         {key("Shift", "ShiftLeft"), key("Control", "ControlLeft"), key("Alt", "AltLeft"),
          key("Dead", "Quote"), key("F12", "F12"), key("CapsLock", "CapsLock"),
          key("c", "KeyC", false, true), key("v", "KeyV", false, true, true),
          key("+", "Equal", false, true)}) {
        SCOPED_TRACE(event.key);
        EXPECT_FALSE(webKeyStroke(event).has_value());
    }
}

TEST(WebKeysTest, CharacterOutsideTheCodePageIsAnUnusableKey) {
    // The euro sign is a single code point, so it still gives a stroke, kForeignKey. The key is
    // taken from the browser but stands for no usable character.
    const auto stroke = webKeyStroke(key("\xE2\x82\xAC", "KeyE"));  // the euro sign
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(*stroke, kForeignKey);
}

}  // namespace
}  // namespace rtaf
