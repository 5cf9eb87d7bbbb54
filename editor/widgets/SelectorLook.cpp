/*
 * Holds drawing helpers that several combo-box looks call from their own overrides. Each look
 * passes itself in as the LookAndFeel, so colours and the tick shape come from the calling look.
 * The box and label steps shape the closed selector. The pop-up steps share highlightArea, so the
 * highlight fill and the item content use the same inset rectangle. Fonts come from SelectorFont
 * at height 14, shrunk only to fit an item.
 */
#include "editor/widgets/SelectorLook.h"

#include "editor/widgets/SelectorFont.h"

void SelectorLook::drawInvisibleBox (juce::Graphics& g, int width, int height, juce::ComboBox& box)
{
    // Inside a ChoicePropertyComponent the corners are square; elsewhere they are rounded by 3
    // pixels.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const juce::Rectangle<int> boxBounds (0, 0, width, height);

    g.setColour (juce::Colour::fromString ("00F4F4F4"));
    g.fillRoundedRectangle (boxBounds.toFloat(), cornerSize);

    g.setColour (juce::Colour::fromString ("0000F4F4"));
    g.drawRoundedRectangle (boxBounds.toFloat().reduced (0.5f, 0.5f), cornerSize, 1.0f);

    juce::Path arrow;
    // Example: for a 100x20 box the arrow runs through (73, 8), (80, 13) and (87, 8), a 14-pixel
    // downward chevron lying 13 to 27 pixels from the right edge.
    arrow.startNewSubPath ((float) (width - 27), (float) (height / 2 - 2));
    arrow.lineTo ((float) (width - 20), (float) (height / 2 + 3));
    arrow.lineTo ((float) (width - 13), (float) (height / 2 - 2));

    g.setColour (juce::Colour::fromString ("00F4F4F4"));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Label* SelectorLook::createTextBox()
{
    auto* label = new juce::Label();
    label->setInterceptsMouseClicks (false, false);
    return label;
}

void SelectorLook::positionText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 10, box.getHeight() - 1);
    label.setFont (SelectorFont::make (14.0f));
}

void SelectorLook::drawPopupBackground (juce::LookAndFeel& look, juce::Graphics& g, int width, int height)
{
    g.setColour (look.findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x99));
    g.drawRect (0, 0, width, height);
}

void SelectorLook::drawSeparator (juce::LookAndFeel& look, juce::Graphics& g, const juce::Rectangle<int>& area)
{
    auto r = area.reduced (5, 0);
    // Dropping just under half the height puts the 1-pixel line in the middle. For a height of 9,
    // four rows go, and the line lands on row 4 of rows 0..8.
    r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));

    g.setColour (look.findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4C));
    g.fillRect (r.removeFromTop (1));
}

juce::Rectangle<int> SelectorLook::highlightArea (const juce::Rectangle<int>& area)
{
    return area.reduced (1);
}

void SelectorLook::fillHighlight (juce::LookAndFeel& look, juce::Graphics& g, const juce::Rectangle<int>& area)
{
    g.setColour (look.findColour (juce::PopupMenu::highlightedBackgroundColourId));
    g.fillRect (highlightArea (area));
}

juce::Colour SelectorLook::itemColour (juce::LookAndFeel& look, bool isHighlighted, bool isActive, bool isTicked,
                                       juce::Colour tickedColour, juce::Colour otherColour)
{
    // A ticked item keeps the ticked colour even when it is highlighted, because this check comes
    // first. A highlighted item that is inactive falls through to the other colour.
    if (isTicked)
        return tickedColour;

    if (isHighlighted && isActive)
        return look.findColour (juce::PopupMenu::highlightedTextColourId);

    return otherColour;
}

void SelectorLook::drawItemContent (juce::LookAndFeel& look, juce::Graphics& g, const juce::Rectangle<int>& area,
                                    bool isTicked, bool hasSubMenu, const juce::String& text,
                                    const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                    juce::Colour textColour)
{
    auto r = highlightArea (area);
    g.setColour (textColour);

    // The side margin is 5 pixels, or width/20 for items narrower than 100 pixels.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = SelectorFont::make (14.0f);
    // The 14-pixel font shrinks only when the row is too short. For example, an item 14 pixels
    // tall has an inner height of 12, which caps the font at about 10.9.
    const auto maxFontHeight = (float) r.getHeight() / 1.1f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    if (icon != nullptr)
    {
        // An icon takes a square one font-height wide plus a half-height gap. Without an icon, a
        // ticked item gets the tick in the same square but no gap.
        auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        auto tickArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();
        auto tick = look.getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea.reduced (tickArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * look.getPopupMenuFont().getAscent();
        // The arrow's width is cut off the right of r before the text is drawn, so the text is
        // fitted into the remaining space.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
