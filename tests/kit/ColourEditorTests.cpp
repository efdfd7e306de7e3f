/*
 * Tests a colour row made of a name, an editable hex label and a painted swatch. Text committed in
 * the label is checked, turned into a colour written to a colour the fixture owns, and reported
 * through a callback. The tests cover commit rules, loss of focus and Escape, how stored values
 * are shown, layout at two shapes, painting and colour hand-off, the open editor's look, and
 * destruction during an edit. Each editing test runs inside a focused window because the label's
 * editor needs keyboard focus.
 */
#include <gtest/gtest.h>

#include "kit/KitTestWindow.h"

namespace
{
using ColourEditor = QN::CustomThemeDetail::ColourEditor;
using QelmTests::FocusedWindow;

// The row is declared last, so the palette, font, colour and counter it is built from are
// constructed before it and outlive it.
class ColourEditorTest : public ::testing::Test
{
protected:
    ColourEditorTest()
    {
        // Setting the bounds lays the row out at 216 by 22, the size the layout tests below trace.
        row.setBounds (0, 0, 216, 22);
        // A stored value of "ff000000" loses its first two (alpha) characters and is shown as
        // "#000000".
        row.setLabelValue ("ff000000");
    }

    QN::CustomThemeDetail::ColourSet colours { juce::Colour (0xff102030), juce::Colour (0xffe0e0e0),
                                              juce::Colour (0xff474747), juce::Colour (0xffff8000) };
    juce::Font font;
    juce::Colour colour { 0xff000000 };
    int calls = 0;
    ColourEditor row { "Bg", "#000000", colours, font, colour, [this] { ++calls; } };
};

//==============================================================================
struct CommitCase
{
    const char* typed;
    bool accepted;
    juce::uint32 expectedColour;
    const char* shown;
};

// Streamed after a failed runFocused so the failure names the display requirement rather than a
// wrong value.
constexpr auto needsFocus = "the edit needs a display whose keyboard focus the test window can keep";

// Each typed text is committed with Return in a real editor; rejected ones leave everything alone.
TEST_F (ColourEditorTest, CommittedTextsAreValidatedAndRejectedOnesPutBack)
{
    // Accepted texts hold exactly six hex digits once every '#' is removed, so "12#34#56" reads as
    // 123456. Spaces, five or seven digits, a non-hex letter, or no digits at all are rejected. An
    // accepted text is shown upper case after one '#'.
    const CommitCase cases[] = {
        { "#1a2b3c", true, 0xff1a2b3c, "#1A2B3C" },
        { "1A2B3C", true, 0xff1a2b3c, "#1A2B3C" },
        { "12#34#56", true, 0xff123456, "#123456" },
        { "#abcdeF#", true, 0xffabcdef, "#ABCDEF" },
        { "12345", false, 0, nullptr },
        { "1234567", false, 0, nullptr },
        { " 123456", false, 0, nullptr },
        { "123456 ", false, 0, nullptr },
        { "12 456", false, 0, nullptr },
        { "12345G", false, 0, nullptr },
        { "", false, 0, nullptr },
        { "##", false, 0, nullptr },
    };

    // One window serves every case, so focus is set up once and kept.
    FocusedWindow window (row);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);

        ASSERT_TRUE (window.runFocused ([&]
        {
            // Every case starts from 0a0b0c, which differs from each accepted colour, so a commit
            // always shows as a changed colour and one call.
            row.setLabelValue ("ff0a0b0c");
            colour = juce::Colour (0xff0a0b0c);
            calls = 0;

            QelmTests::typeInto (row.valueLabel, c.typed);
            QelmTests::pressKey (row.valueLabel, juce::KeyPress::returnKey);
        })) << needsFocus;

        // Both an accepted and a rejected commit must close the editor.
        EXPECT_FALSE (row.valueLabel.isBeingEdited());

        if (c.accepted)
        {
            EXPECT_EQ (colour.getARGB(), c.expectedColour);
            EXPECT_EQ (row.valueLabel.getText(), c.shown);
            EXPECT_EQ (row.lastValidText, c.shown);
            EXPECT_EQ (calls, 1);
        }
        else
        {
            // A rejected text is replaced by the last valid text, and neither the colour nor the
            // callback is touched.
            EXPECT_EQ (colour.getARGB(), 0xff0a0b0cu);
            EXPECT_EQ (row.valueLabel.getText(), "#0A0B0C");
            EXPECT_EQ (row.lastValidText, "#0A0B0C");
            EXPECT_EQ (calls, 0);
        }
    }
}

// The label keeps typed text when it loses focus, so leaving it commits like Return. Escape
// discards the edit.
TEST_F (ColourEditorTest, LossOfFocusCommitsAndEscapeAbandons)
{
    FocusedWindow window (row);

    ASSERT_TRUE (window.runFocused ([&]
    {
        row.setLabelValue ("ff000000");
        colour = juce::Colour (0xff000000);
        calls = 0;

        QelmTests::typeInto (row.valueLabel, "c0ffee");
        QelmTests::loseFocus (row.valueLabel);
    })) << needsFocus;

    EXPECT_EQ (colour.getARGB(), 0xffc0ffeeu);
    EXPECT_EQ (row.valueLabel.getText(), "#C0FFEE");
    EXPECT_EQ (calls, 1);

    ASSERT_TRUE (window.runFocused ([&]
    {
        calls = 0;
        QelmTests::typeInto (row.valueLabel, "123456");
        QelmTests::pressKey (row.valueLabel, juce::KeyPress::escapeKey);
    })) << needsFocus;

    EXPECT_EQ (colour.getARGB(), 0xffc0ffeeu);
    EXPECT_EQ (row.valueLabel.getText(), "#C0FFEE");
    EXPECT_EQ (row.lastValidText, "#C0FFEE");
    EXPECT_EQ (calls, 0);
}

TEST_F (ColourEditorTest, ShownTextRunsNothingButAnotherSpellingIsStoredAgain)
{
    FocusedWindow window (row);

    // The label keeps a typed text in place of a rejected one, so no call proves nothing ran.
    ASSERT_TRUE (window.runFocused ([&]
    {
        row.setLabelValue ("ff1a2b3c");
        colour = juce::Colour (0xff1a2b3c);
        calls = 0;

        QelmTests::typeInto (row.valueLabel, "#1A2B3C");
        QelmTests::pressKey (row.valueLabel, juce::KeyPress::returnKey);
    })) << needsFocus;

    // Retyping the exact text already shown counts as no change.
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (row.valueLabel.getText(), "#1A2B3C");

    ASSERT_TRUE (window.runFocused ([&]
    {
        calls = 0;
        QelmTests::typeInto (row.valueLabel, "1a2b3c");
        QelmTests::pressKey (row.valueLabel, juce::KeyPress::returnKey);
    })) << needsFocus;

    // The same colour in another spelling, here lower case, is still a change of text, so it is
    // stored and reported again.
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (colour.getARGB(), 0xff1a2b3cu);
    EXPECT_EQ (row.valueLabel.getText(), "#1A2B3C");
}

TEST_F (ColourEditorTest, SetLabelValueShowsTheRgbDigitsOnly)
{
    // Only the first two characters are dropped as alpha. "a123456" keeps five digits and shows
    // "#23456", and anything of two characters or fewer shows a bare "#".
    const std::pair<const char*, const char*> cases[] = {
        { "ff1a2b3c", "#1A2B3C" },
        { "a123456", "#23456" },
        { "ff", "#" },
        { "f", "#" },
        { "", "#" },
    };

    for (const auto& [value, shown] : cases)
    {
        SCOPED_TRACE (value);
        row.setLabelValue (value);
        EXPECT_EQ (row.valueLabel.getText(), shown);
        EXPECT_EQ (row.lastValidText, shown);
    }

    // Showing a stored value never writes the colour or calls back.
    EXPECT_EQ (colour.getARGB(), 0xff000000u);
    EXPECT_EQ (calls, 0);
}

TEST_F (ColourEditorTest, StartsWithAnEmptyLabelAndTheDefaultText)
{
    // Before any setLabelValue the label is empty while lastValidText already holds the default
    // text.
    ColourEditor fresh ("Text", "#FFFFFF", colours, font, colour, [] {});
    EXPECT_TRUE (fresh.valueLabel.getText().isEmpty());
    EXPECT_EQ (fresh.lastValidText, "#FFFFFF");
    EXPECT_EQ (fresh.valueLabel.getParentComponent(), &fresh);
    EXPECT_TRUE (fresh.valueLabel.isVisible());
    EXPECT_TRUE (fresh.valueLabel.isEditableOnSingleClick());
    EXPECT_FALSE (fresh.valueLabel.isEditableOnDoubleClick());
    EXPECT_FALSE (fresh.valueLabel.doesLossOfFocusDiscardChanges());
    EXPECT_EQ (fresh.valueLabel.getBorderSize(), juce::BorderSize<int> (0));
}

//==============================================================================
TEST_F (ColourEditorTest, LaysOutAWideRow)
{
    // At 216 by 22 the swatch cell starts at 216 - 22 = 194 and an 11-pixel gap precedes it,
    // leaving 183. The name gets 183 / 2.1 ≈ 87.1, so the label is 87 to 183. The outline is 22 /
    // 7 thick and insets the swatch by half that on each side.
    const float rem = 183.0f, t = 22.0f / 7.0f;

    EXPECT_EQ (row.nameArea, juce::Rectangle<float> (0.0f, 0.0f, rem / 2.1f, 22.0f));
    EXPECT_EQ (row.labelArea, juce::Rectangle<float> (rem / 2.1f, 0.0f, rem - rem / 2.1f, 22.0f));
    EXPECT_EQ (row.labelBounds, juce::Rectangle<int> (87, 0, 96, 22));
    EXPECT_EQ (row.valueLabel.getBounds(), juce::Rectangle<int> (87, 0, 96, 22));
    EXPECT_FLOAT_EQ (row.swatchOutlineThickness, t);
    EXPECT_FLOAT_EQ (row.swatchArea.getX(), 194.0f + 11.0f / 7.0f);
    EXPECT_FLOAT_EQ (row.swatchArea.getY(), 11.0f / 7.0f);
    EXPECT_FLOAT_EQ (row.swatchArea.getWidth(), 22.0f - t);
    EXPECT_FLOAT_EQ (row.swatchArea.getHeight(), 22.0f - t);
    EXPECT_FLOAT_EQ (row.valueLabel.getFont().getHeight(), 22.0f / 1.2f);

    // A new divisor takes effect only on the next resized call.
    row.fontHeightDivisor = 2.0f;
    row.resized();
    EXPECT_FLOAT_EQ (row.valueLabel.getFont().getHeight(), 11.0f);
}

TEST_F (ColourEditorTest, LaysOutARowNarrowerThanTall)
{
    // With width 10 below height 30 the space left for name and label would be negative, so both
    // collapse to zero width. The swatch fills the row, inset by half of 30 / 7.
    row.setSize (10, 30);
    const float t = 30.0f / 7.0f;

    EXPECT_FLOAT_EQ (row.nameArea.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (row.labelArea.getWidth(), 0.0f);
    EXPECT_EQ (row.labelBounds, juce::Rectangle<int> (0, 0, 0, 30));
    EXPECT_FLOAT_EQ (row.swatchArea.getX(), t / 2.0f);
    EXPECT_FLOAT_EQ (row.swatchArea.getY(), t / 2.0f);
    EXPECT_FLOAT_EQ (row.swatchArea.getWidth(), 10.0f - t);
    EXPECT_FLOAT_EQ (row.swatchArea.getHeight(), 30.0f - t);
}

// Edges are smoothed, so a pixel on a drawn line is a little translucent or off its colour.
bool closeTo (juce::Colour a, juce::Colour b)
{
    // Tolerates up to 8 per channel and alpha down to 0xc0.
    return std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
        && std::abs (a.getBlue() - b.getBlue()) <= 8 && a.getAlpha() >= 0xc0;
}

TEST_F (ColourEditorTest, PaintsTheSwatchAndHandsItsColoursToTheLabel)
{
    colour = juce::Colour (0xff3366cc);
    juce::Image image (juce::Image::ARGB, 216, 22, true);
    {
        juce::Graphics g (image);
        row.paintEntireComponent (g, false);
    }

    // The image starts transparent, so the 183 to 194 gap stays clear. Pixel 194 lies inside the
    // outline band, which runs from 194 to about 197.1.
    EXPECT_EQ (image.getPixelAt (205, 11).getARGB(), 0xff3366ccu);          // swatch centre
    EXPECT_TRUE (closeTo (image.getPixelAt (194, 11), colours.text));       // outline, left
    EXPECT_EQ (image.getPixelAt (190, 11).getAlpha(), 0);                    // the gap

    // These colours are checked only after painting, which is where the row passes them to its
    // label.
    EXPECT_EQ (row.valueLabel.findColour (juce::Label::textColourId), colours.text);
    EXPECT_EQ (row.valueLabel.findColour (juce::Label::textWhenEditingColourId), colours.text);
    EXPECT_EQ (row.valueLabel.findColour (juce::Label::outlineWhenEditingColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (row.valueLabel.findColour (juce::TextEditor::highlightColourId), colours.accent);
}

// Finds the caret that the text editor made for itself.
juce::CaretComponent* findCaret (juce::Component& parent)
{
    // Searches depth first, because the caret may sit below the editor's direct children.
    for (auto* child : parent.getChildren())
    {
        if (auto* caret = dynamic_cast<juce::CaretComponent*> (child))
            return caret;

        if (auto* caret = findCaret (*child))
            return caret;
    }

    return nullptr;
}

TEST_F (ColourEditorTest, TheOpenEditorTakesTheCaretColourAndLabelColours)
{
    // Painting first gives the label its colours, which the editor opened below takes on.
    juce::Image image (juce::Image::ARGB, 216, 22, true);
    {
        juce::Graphics g (image);
        row.paintEntireComponent (g, false);
    }
    // Set before the editor opens, so the caret it creates picks up this colour.
    row.textEditorLook.caretColour = juce::Colour (0xff12ab34);

    row.valueLabel.showEditor();
    auto* editor = row.valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->getLookAndFeel(), &row.textEditorLook);

    auto* caret = findCaret (*editor);
    ASSERT_NE (caret, nullptr);
    EXPECT_EQ (caret->findColour (juce::CaretComponent::caretColourId).getARGB(), 0xff12ab34u);

    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), colours.accent);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), colours.text);
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colours::transparentBlack);

    // Escape closes the editor without needing a focused window.
    QelmTests::pressKey (row.valueLabel, juce::KeyPress::escapeKey);
    EXPECT_FALSE (row.valueLabel.isBeingEdited());
}

/** Notes whether a look was still alive when the component that used it went. */
struct LookWatcher : juce::ComponentListener
{
    // The weak reference turns null once the look is destroyed, so this records whether the look
    // outlived the editor.
    void componentBeingDeleted (juce::Component&) override { lookAliveAtDeletion = look != nullptr; }

    juce::WeakReference<juce::LookAndFeel> look;
    bool lookAliveAtDeletion = false;
};

// The host closes the window while a colour is being typed.
TEST_F (ColourEditorTest, ARowDestroyedMidEditClosesItsEditorFirstAndStoresNothing)
{
    // Heap-owned so the row can be destroyed partway through the test while an edit is open.
    auto doomed = std::make_unique<ColourEditor> ("Bg", "#000000", colours, font, colour, [this] { ++calls; });
    doomed->setBounds (0, 0, 216, 22);

    // typeInto returns the editor it opened, which holds the typed text uncommitted.
    auto* editor = QelmTests::typeInto (doomed->valueLabel, "#1a2b3c");
    ASSERT_NE (editor, nullptr);
    LookWatcher watcher;
    watcher.look = &doomed->textEditorLook;
    ASSERT_EQ (&editor->getLookAndFeel(), watcher.look.get());
    editor->addComponentListener (&watcher);

    // The listener fires as the editor is deleted. A live look at that moment shows the row closed
    // its editor before its own look went, and no commit reached the colour or callback.
    doomed.reset();

    EXPECT_TRUE (watcher.lookAliveAtDeletion);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (colour, juce::Colour (0xff000000));
}

} // namespace
