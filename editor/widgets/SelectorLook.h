#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The drawing steps that the export, cabinet and microphone selectors share: the invisible box,
    the label that shows the selected name, the outlined pop-up and the layout of a pop-up item.
    Each look decides only an item's colours (and the cabinet look its badge).

    Message thread only.
*/
namespace SelectorLook
{
    /** The box, its outline and its arrow, all in fully transparent colours: what shows of a
        closed selector is its label (or, for the export selector, its picture).
    */
    void drawInvisibleBox (juce::Graphics&, int width, int height, juce::ComboBox&);

    /** A label that lets clicks through to the combo box. */
    juce::Label* createTextBox();

    /** The label over the box, in the selector face at height 14. */
    void positionText (juce::ComboBox&, juce::Label&);

    /** A 1-pixel outline in the look's pop-up text colour; the background stays unfilled. */
    void drawPopupBackground (juce::LookAndFeel&, juce::Graphics&, int width, int height);

    /** A separator line in the middle of the item's area. */
    void drawSeparator (juce::LookAndFeel&, juce::Graphics&, const juce::Rectangle<int>& area);

    /** The area an item's highlight fills: the item's area less one pixel on every side. */
    juce::Rectangle<int> highlightArea (const juce::Rectangle<int>& area);

    /** Fills the highlight of a highlighted item in the look's colour. */
    void fillHighlight (juce::LookAndFeel&, juce::Graphics&, const juce::Rectangle<int>& area);

    /** Everything of an item after its colour is chosen: margins, font, icon or tick, sub-menu
        arrow, text and shortcut, in the given colour.
    */
    void drawItemContent (juce::LookAndFeel&, juce::Graphics&, const juce::Rectangle<int>& area,
                          bool isTicked, bool hasSubMenu, const juce::String& text,
                          const juce::String& shortcutKeyText, const juce::Drawable* icon,
                          juce::Colour textColour);

    /** The colour of an item that none of the looks' special rules touch: the ticked orange when
        ticked, the highlighted text colour when highlighted and active, else the given colour.
    */
    juce::Colour itemColour (juce::LookAndFeel&, bool isHighlighted, bool isActive, bool isTicked,
                             juce::Colour tickedColour, juce::Colour otherColour);
}
