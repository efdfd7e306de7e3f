namespace QN
{
namespace CustomThemeDetail
{

juce::CaretComponent* ColourEditor::TextEditorLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The text editor takes ownership of the caret.
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, caretColour);
    return caret;
}

//==============================================================================
ColourEditor::ColourEditor (const juce::String& colourNameToUse,
                            const juce::String& defaultText,
                            ColourSet& coloursToUse,
                            juce::Font& fontToUse,
                            juce::Colour& colourToEdit,
                            std::function<void()> onColourChangedToUse)
    : colourName (colourNameToUse),
      colours (coloursToUse),
      font (fontToUse),
      lastValidText (defaultText),
      colour (colourToEdit),
      onColourChanged (std::move (onColourChangedToUse))
{
    valueLabel.setBorderSize (juce::BorderSize<int> (0));

    // A click opens the editor; leaving the field keeps what was typed.
    valueLabel.setEditable (true, false, false);

    valueLabel.onTextChange = [this] { validateLabelText(); };

    valueLabel.onEditorShow = [this]
    {
        if (auto* editor = valueLabel.getCurrentTextEditor())
            editor->setLookAndFeel (&textEditorLook);
    };

    addAndMakeVisible (valueLabel);
}

ColourEditor::~ColourEditor()
{
    // A window closed mid-edit: the label's text editor still uses textEditorLook, which is
    // destroyed before the label. The unfinished text is dropped, as nothing may be stored now.
    valueLabel.hideEditor (true);
}

//==============================================================================
void ColourEditor::setLabelValue (const juce::String& value)
{
    // The caller's text starts with the two alpha digits, which an edited colour never shows.
    const auto text = "#" + value.substring (2).toUpperCase();
    valueLabel.setText (text, juce::dontSendNotification);
    lastValidText = text;
}

void ColourEditor::validateLabelText()
{
    const auto digits = valueLabel.getText().removeCharacters ("#").toUpperCase();

    if (digits.length() == 6 && digits.containsOnly ("0123456789ABCDEF"))
    {
        colour = juce::Colour::fromString ("ff" + digits);
        valueLabel.setText ("#" + digits, juce::dontSendNotification);
        lastValidText = "#" + digits;
        onColourChanged();
    }
    else
    {
        valueLabel.setText (lastValidText, juce::dontSendNotification);
    }

    repaint();
}

//==============================================================================
void ColourEditor::paint (juce::Graphics& g)
{
    g.setColour (colours.text);
    g.setFont (juce::Font (font).withHeight (nameArea.getHeight() / 1.2f));
    g.drawText (colourName, nameArea, juce::Justification::centredLeft, true);

    g.drawEllipse (swatchArea, swatchOutlineThickness);

    g.setColour (colour);
    g.fillEllipse (swatchArea);

    // The label hands these to its text editor when editing starts.
    valueLabel.setColour (juce::Label::textColourId, colours.text);
    valueLabel.setColour (juce::Label::textWhenEditingColourId, colours.text);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    valueLabel.setColour (juce::TextEditor::highlightColourId, colours.accent);
}

void ColourEditor::resized()
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    const auto side = juce::jmin (width, height);
    const auto gap = juce::jmin (side / 2.0f, width - side);
    const auto rest = width - side - gap;

    nameArea = { 0.0f, 0.0f, rest / 2.1f, height };
    labelArea = { rest / 2.1f, 0.0f, rest - rest / 2.1f, height };

    // Halves go to the even integer.
    const auto roundEven = [] (float v) { return (int) std::nearbyint (v); };
    labelBounds = { roundEven (labelArea.getX()), roundEven (labelArea.getY()),
                    roundEven (labelArea.getWidth()), roundEven (labelArea.getHeight()) };

    swatchOutlineThickness = height / 7.0f;
    const auto t = swatchOutlineThickness;
    swatchArea = { width - side + t / 2.0f, t / 2.0f, juce::jmax (0.0f, side - t), juce::jmax (0.0f, height - t) };

    const auto labelHeight = lengthDividedBy ((float) labelBounds.getHeight(), fontHeightDivisor);
    const auto labelFont = juce::Font (font).withHeight (labelHeight);

    if (labelFont != valueLabel.getFont())
        valueLabel.setFont (labelFont);

    valueLabel.setBounds (labelBounds);
}

} // namespace CustomThemeDetail
} // namespace QN
