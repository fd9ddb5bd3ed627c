/*
 * Checks line breaking in LayoutText and typing, focus and fitting in TextBox. The LayoutText
 * tests use FixedFont, whose fixed advances let every expected line width be worked out by hand.
 * The TextBoxes fixture registers engine classes and resource loaders, builds a small font from a
 * generated image and config file, and routes every box's messages to a recorder so each test can
 * compare the codes sent. A test must register its text style before calling Add, because Add
 * copies the current style index into the new box.
 */
#include "ui/TextBox.h"
#include "app/EngineClasses.h"
#include "core/ClassRegistry.h"
#include "core/Scene.h"
#include "io/Resources.h"
#include "io/StringTable.h"
#include "render/FontBase.h"
#include "render/Image.h"
#include "render/RenderResources.h"
#include "render/ScreenCamera.h"
#include "render/TextStyles.h"
#include "support/EngineSandbox.h"
#include "support/GlTestContext.h"
#include "support/TestEnvironment.h"
#include "ui/InputManagerCallback.h"
#include "ui/TextLayout.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Letters advance 10, blanks and tabs 5, control characters 0.
class FixedFont : public FontBase {
public:
    bool Load(const char*) override { return true; }
    void Release() override {}
    // Sums the advance of each character, so a null or empty text measures 0.
    int32_t TextWidth(const char* text) override {
        int32_t width = 0;
        for (; text && *text; ++text) {
            width += GlyphAdvance(*text);
        }
        return width;
    }
    int32_t GlyphAdvance(int32_t code) override {
        // Only codes 1 to 31 other than tab measure 0, so a code of 0, a negative code or any code
        // from 32 up other than blank measures 10.
        return code == ' ' || code == '\t' ? 5 : (code > 0 && code < 32 ? 0 : 10);
    }
    bool FindGlyph(int32_t, int32_t&) override { return false; }
    void Draw(const char*) override {}
    void SetColorCode(int32_t) override {}
};

// Copies each laid-out line into a std::string so whole layouts compare with EXPECT_EQ.
std::vector<std::string> Texts(const TextLines& lines) {
    std::vector<std::string> out;
    for (const String& line : lines.lines) {
        out.emplace_back(line.CStr());
    }
    return out;
}

using Receiver = testing_support::MessageRecorder;

} // namespace

TEST(TextLayout, WrapsAtBlanksTabsLineFeedsAndBackslashesIntoTheExactLines) {
    FixedFont font;
    TextLines out;
    // "aa bb " would reach 60: the line ends at the last blank before it.
    EXPECT_TRUE(LayoutText(font, "aa bb cc\tdd\nee", 60.0f, out));
    // The blank or tab at a break is dropped, and a tab inside a line measures like a blank: "aa
    // bb" is 10+10+5+10+10 = 45, "cc\tdd" is also 45 and "ee" is 20.
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"aa bb", "cc\tdd", "ee"}));
    EXPECT_EQ(out.widths, (std::vector<float>{45.0f, 45.0f, 20.0f}));
    // A text exactly as wide as the area still wraps; one just narrower does not.
    EXPECT_TRUE(LayoutText(font, "aaaaa aa", 75.0f, out));
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"aaaaa", "aa"}));
    EXPECT_TRUE(LayoutText(font, "aaaaa aa", 76.0f, out));
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"aaaaa aa"}));
    // The escaped backslash is one backslash character in the text and breaks the line like a line
    // feed, and two line feeds in a row leave an empty line between them.
    EXPECT_TRUE(LayoutText(font, "aa\\bb\n\ncc", 200.0f, out));
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"aa", "bb", "", "cc"}));
    // The earlier lines are gone afterwards, so each call replaces the contents of out rather than
    // adding to them.
    EXPECT_TRUE(LayoutText(font, "", 10.0f, out));
    EXPECT_TRUE(out.lines.empty());
}

TEST(TextLayout, AWordWiderThanTheAreaStopsTheLayoutAndLinkMarkupBecomesColourCodes) {
    FixedFont font;
    TextLines out;
    // "bbbbbbbb" measures 80, more than 60 even on a line of its own, so layout returns false
    // after keeping "aa".
    EXPECT_FALSE(LayoutText(font, "aa bbbbbbbb cc", 60.0f, out));
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"aa"})) << "the lines before the long word stay";

    // The colour codes measure as the font measures them (here 0), so the
    // marked word fits where "<bb>" would not.
    EXPECT_TRUE(LayoutText(font, "a <bb> c", 50.0f, out, '\x01', '\x02'));
    // The literal is split because "\x01bb" would be read as a single hex escape. "a <bb> c"
    // becomes "a \x01bb\x02 c", measuring 10+5+0+20+0+5+10 = 50, which equals the width, so it
    // breaks before "c".
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"a \x01"
                                                    "bb\x02",
                                                    "c"}));
    // The first line is "a " at 15 plus the marked word at 20.
    EXPECT_FLOAT_EQ(out.widths[0], 35.0f);
}

namespace {

class TextBoxes : public ::testing::Test {
protected:
    testing_support::EngineSandbox sandbox;
    // Runs before each test: registers the engine classes and loaders and turns on resource lookup
    // and storing.
    void SetUp() override {
        RegisterEngineClasses();
        InstallRenderResourceLoaders();
        Resources::InstallLinkResolver();
        Resources::lookupEnabled = Resources::storeEnabled = true;
    }
    // A font of 'a', 'b' and 'é', each 10 wide; lines 10 high; blanks 5.
    Font* MakeFont() {
        Image glyphs;
        // The glyph image is only created and saved. The config supplies each glyph's code and
        // width, the line height and the blank width.
        EXPECT_TRUE(glyphs.Create(4, 12));
        EXPECT_TRUE(glyphs.SaveTga("glyphs.tga"));
        EXPECT_TRUE(testing_support::WriteFile(
            "f.config", "ImagePath = glyphs.tga;\nHeight = 10;\nSpaceWidth = 5;\nGlyph = 97 10;\nGlyph = 98 "
                        "10;\nGlyph = -23 10;\n"));
        return Resources::FindFont("f.config");
    }
    // Creates a 100 by 40 box at x, y with a typing width limit of 30. Lookup is off so the box
    // shows its text as given.
    TextBox* Add(float x, float y, bool edit) {
        auto* box = static_cast<TextBox*>(scene.CreateElement("TextBox"));
        box->messageParent = &receiver;
        box->Position.SetFloat(0, x);
        box->Position.SetFloat(1, y);
        box->Area.SetFloat(0, 100.0f);
        box->Area.SetFloat(1, 40.0f);
        box->Edit.SetFirstBool(edit);
        box->UseLookup.SetFirstBool(false);
        box->editWidthLimit.SetFirstInt(30);
        box->FontIndex.SetFirstInt(style);
        return box;
    }
    // The scene update runs after the cursor moves and before the press, so the press sees the new
    // cursor position.
    void ClickAt(TextBox* box, int x, int y) {
        GetInputManager().mouseX = x;
        GetInputManager().mouseY = y;
        scene.Update();
        box->MouseButton(0, true);
    }
    Receiver receiver;
    Scene scene;
    int32_t style = 0;
};

} // namespace

TEST_F(TextBoxes, TypingHonoursTheWidthLimitTheValidCharactersBackspaceAndEnter) {
    GL_TEST_CONTEXT_OR_SKIP(gl, 64, 48);
    style = RegisterTextStyle("Test", MakeFont());
    TextBox* box = Add(0, 0, true);
    scene.Update();
    // Typing is refused until a click gives this box the focus.
    EXPECT_FALSE(box->Char('a')) << "a box without the focus takes no typing";
    ClickAt(box, 5, 5);
    ASSERT_EQ(TextBox::FocusedTextBox(), box);

    EXPECT_TRUE(box->Char('a'));
    EXPECT_TRUE(box->Char(0xE9)); // é
    EXPECT_FALSE(box->Char(8)) << "control characters are refused";
    EXPECT_TRUE(box->Char('b'));
    // "a", "é" and "b" total exactly 30 and are accepted, so the limit admits a text equal to it.
    EXPECT_FALSE(box->Char('a')) << "40 pixels exceed the limit of 30";
    EXPECT_STREQ(box->Text.FirstString().CStr(), "a\xE9"
                                                 "b");
    // One 400 for each accepted character and none for a refused one.
    EXPECT_EQ(receiver.received, (std::vector<int32_t>{400, 400, 400}));

    box->validCharacters.SetFirstString("ab");
    // Removes "b" and leaves "aé". The new validCharacters filter only applies to later typing, so
    // the "é" already in the text stays.
    box->Key(TextBox::kBackspaceKey, true, false);
    EXPECT_FALSE(box->Char(0xE9)) << "not among the valid characters";
    EXPECT_TRUE(box->Char('b'));
    // Three presses empty "aéb", and the fourth presses on an empty text.
    for (int i = 0; i < 4; ++i) {
        box->Key(TextBox::kBackspaceKey, true, false);
    }
    EXPECT_STREQ(box->Text.FirstString().CStr(), "") << "backspace on an empty text leaves it empty";

    receiver.received.clear();
    // Return is handled, sends 401 and drops the focus, so later typing is refused.
    EXPECT_TRUE(box->Key(TextBox::kReturnKey, true, false));
    EXPECT_EQ(receiver.received, (std::vector<int32_t>{401}));
    EXPECT_EQ(TextBox::FocusedTextBox(), nullptr);
    EXPECT_FALSE(box->Char('a'));

    box->editWidthLimit.SetFirstInt(0);
    // BeginEdit gives the box the focus again without a click.
    box->BeginEdit();
    EXPECT_FALSE(box->Char('a')) << "a limit of 0 refuses every character";
}

TEST_F(TextBoxes, AnEditBoxShowsWhatWasTypedEvenWhenItNamesAStringTableText) {
    GL_TEST_CONTEXT_OR_SKIP(gl, 64, 48);
    // The table text for "a.b" is a run of "b" far wider than the 100-pixel area, so showing it
    // would fail the single-line check below.
    ASSERT_TRUE(testing_support::WriteFile("text/a.config", "b = bbbbbbbbbbbbbbbbbbbbbbbbbbbb;\n"));
    ASSERT_TRUE(LoadStringTables());
    style = RegisterTextStyle("Test", MakeFont());
    TextBox* box = Add(0, 0, true);
    box->UseLookup.SetFirstBool(true); // as a scene file leaves it by default
    scene.Update();
    ClickAt(box, 5, 5);
    ASSERT_EQ(TextBox::FocusedTextBox(), box);
    for (char c : std::string("a.bb")) {
        EXPECT_TRUE(box->Char(c));
    }
    box->Key(TextBox::kBackspaceKey, true, false); // "a.b", the identifier of a text
    scene.Update();                                // the resolve pass lays it out again
    EXPECT_STREQ(box->Text.FirstString().CStr(), "a.b");
    // The source text and the laid-out line both keep the typed identifier rather than its table
    // text, even though UseLookup is on.
    EXPECT_STREQ(box->SourceText().CStr(), "a.b");
    ASSERT_EQ(box->Lines().lines.size(), 1u);
    EXPECT_STREQ(box->Lines().lines[0].CStr(), "a.b");
}

TEST_F(TextBoxes, FocusMovesBetweenBoxesAndAPlainBoxEndsOnlyItsOwnEdit) {
    GL_TEST_CONTEXT_OR_SKIP(gl, 64, 48);
    style = RegisterTextStyle("Test", MakeFont());
    TextBox* first = Add(0, 0, true);
    TextBox* second = Add(0, 100, true);
    TextBox* plain = Add(200, 0, false);
    scene.Update();
    ClickAt(first, 5, 5);
    EXPECT_EQ(TextBox::FocusedTextBox(), first);
    ClickAt(second, 5, 105);
    EXPECT_EQ(TextBox::FocusedTextBox(), second);
    // The press goes to the focused box while the cursor is outside every box, and the focus does
    // not change.
    ClickAt(second, 500, 500); // outside every box: nothing changes
    EXPECT_EQ(TextBox::FocusedTextBox(), second);

    ClickAt(plain, 205, 5);
    EXPECT_EQ(TextBox::FocusedTextBox(), second) << "another box's click leaves the edit alone";
    // The plain box reports the click with 403 from itself, and the recorder holds no other
    // message.
    EXPECT_EQ(receiver.received, (std::vector<int32_t>{403}));
    ASSERT_EQ(receiver.senders.size(), 1u);
    EXPECT_EQ(receiver.senders[0], plain);

    second->Edit.SetFirstBool(false); // the focused box stops being editable
    // A click on the focused box after its Edit flag is cleared ends the edit.
    ClickAt(second, 5, 105);
    EXPECT_EQ(TextBox::FocusedTextBox(), nullptr);

    first->Link.SetFirstBool(true);
    receiver.received.clear();
    ClickAt(first, 5, 5);
    // A link box reports the click with 402.
    EXPECT_EQ(receiver.received, (std::vector<int32_t>{402}));
    EXPECT_EQ(TextBox::FocusedTextBox(), nullptr) << "a link box does not take the focus";
}

TEST_F(TextBoxes, ATextReachingTheAreaHeightDoesNotFit) {
    GL_TEST_CONTEXT_OR_SKIP(gl, 64, 48);
    style = RegisterTextStyle("Test", MakeFont());
    TextBox* box = Add(0, 0, false);
    // Lines are 10 high, so a box 30 high fits two lines (20) but not three (30).
    box->Area.SetFloat(1, 30.0f);
    scene.Update();
    // SetText lays out at once, so LayoutFits is right without a scene update.
    box->SetText("aa\nbb");
    EXPECT_TRUE(box->LayoutFits());
    box->SetText("aa\nbb\nab");
    EXPECT_FALSE(box->LayoutFits()) << "three lines of 10 reach a height of 30";
    EXPECT_EQ(box->Lines().lines.size(), 3u);
    // Writing Text directly waits for the next scene update to lay out again. Twelve 10-wide
    // letters measure 120, more than the width of 100.
    box->Text.SetFirstString("aaaaaaaaaaaa"); // wider than 100, no blank
    scene.Update();
    EXPECT_FALSE(box->LayoutFits()) << "a changed text lays out again in the resolve";
}
