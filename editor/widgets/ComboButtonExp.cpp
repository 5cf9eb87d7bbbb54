#include "editor/widgets/ComboButtonExp.h"

#include "editor/widgets/CachedPicture.h"
#include "editor/widgets/SelectorLook.h"
#include "processor/PluginProcessor.h"

//==============================================================================
void ComboButtonExpLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                    const juce::PopupMenu::Options&)
{
    SelectorLook::drawPopupBackground (*this, g, width, height);
}

void ComboButtonExpLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   bool isSeparator, bool isActive, bool isHighlighted,
                                                   bool isTicked, bool hasSubMenu, const juce::String& text,
                                                   const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                                   const juce::Colour*)
{
    if (isSeparator)
    {
        SelectorLook::drawSeparator (*this, g, area);
        return;
    }

    if (isHighlighted && isActive)
        SelectorLook::fillHighlight (*this, g, area);

    const auto colour = SelectorLook::itemColour (*this, isHighlighted, isActive, isTicked,
                                                  juce::Colour::fromString (tickedItemColour),
                                                  juce::Colour::fromString (itemColour));

    SelectorLook::drawItemContent (*this, g, area, isTicked, hasSubMenu, text, shortcutKeyText, icon, colour);
}

void ComboButtonExpLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool, int,
                                                           int&, int& idealHeight)
{
    // The resting choice stays in the list (the attachment needs it) but must not be pickable;
    // JUCE keeps a zero-height item one pixel high.
    if (text == "DEFAULT")
        idealHeight = 0;
}

void ComboButtonExpLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                              juce::ComboBox& box)
{
    // The box keeps the whole widget, so that it takes every click on the picture and its
    // repaints cover the whole picture; the picture is drawn by the owner.
    SelectorLook::drawInvisibleBox (g, width, height, box);
}

juce::PopupMenu::Options ComboButtonExpLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withTargetScreenArea (box.localAreaToGlobal (innerBox (box.getWidth())))
        .withStandardItemHeight (innerBox (box.getWidth()).getHeight() - 1);
}

juce::Label* ComboButtonExpLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    return SelectorLook::createTextBox();
}

void ComboButtonExpLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    SelectorLook::positionText (box, label);
}

//==============================================================================
ComboButtonExp::ComboButtonExp (PluginAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree,
                                const juce::String& parameterID, int initialItemId)
    : audioProcessor (processor),
      parameterTree (tree),
      closedImage (getCachedPicture (EmbeddedResources::Picture::exportClosed)),
      restingItemId (initialItemId)
{
    comboBox.setLookAndFeel (&lookAndFeel);
    comboBox.setRepaintsOnMouseActivity (true);
    comboBox.setInterceptsMouseClicks (true, false);
    comboBox.setColour (juce::ComboBox::textColourId, juce::Colour::fromString ("00FFFFFF"));
    comboBox.addListener (this);

    for (auto* parameter : audioProcessor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->getParameterID() == parameterID)
        {
            comboBox.addItemList (ranged->getAllValueStrings(), 1);
            attachment = std::make_unique<ComboBoxChoiceIdAttachment> (*ranged, comboBox, nullptr);
            break;
        }
    }

    addAndMakeVisible (comboBox);

    // Shown only: a notification would reach the attachment, which would write the resting choice
    // over the stored one. The attachment moves the box again only when the parameter changes.
    comboBox.setSelectedId (initialItemId, juce::dontSendNotification);
}

void ComboButtonExp::Box::showPopup()
{
    juce::ComboBox::showPopup();

    if (auto* owner = getParentComponent())
        owner->repaint();
}

ComboButtonExp::~ComboButtonExp()
{
    // An open list is drawn with the look, which goes with this widget.
    comboBox.hidePopup();
    comboBox.setLookAndFeel (nullptr);
    comboBox.removeListener (this);
    attachment.reset();
}

bool ComboButtonExp::isFollowingParameter() const noexcept
{
    return attachment != nullptr && attachment->isShowingWithoutWriting();
}

void ComboButtonExp::comboBoxChanged (juce::ComboBox*)
{
    // A target the host or a restore sets is not a pick: the box goes straight back to its resting
    // item, without writing, so the parameter keeps what was set.
    if (isFollowingParameter() && comboBox.getSelectedId() != restingItemId)
        attachment->showWithoutWriting (restingItemId);
}

void ComboButtonExp::paint (juce::Graphics& g)
{
    // The open picture is decoded when the list first opens: the first paint shows the closed one.
    if (comboBox.isPopupActive() && ! openImage.isValid())
        openImage = getCachedPicture (EmbeddedResources::Picture::exportOpen);

    const auto& picture = comboBox.isPopupActive() ? openImage : closedImage;

    if (picture.isValid())
        g.drawImage (picture, -4, -5, picture.getWidth() / 2, picture.getHeight() / 2,
                     0, 0, picture.getWidth(), picture.getHeight());
}

void ComboButtonExp::resized()
{
    comboBox.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}
