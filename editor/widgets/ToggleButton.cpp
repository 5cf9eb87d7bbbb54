/*
 * Builds a picture switch from one image button that takes clicks only where its picture is drawn.
 * fittedPictureArea finds the proportional, centred rectangle, and hitTest limits clicks to it.
 * The switch decodes only the picture pair its type code selects, gives it to the button as off
 * and on images, binds the button when the tree has the parameter, and fills itself with the
 * button. The destructor releases the look and the attachment before the button.
 */
#include "editor/widgets/ToggleButton.h"
#include "resources/EmbeddedResources.h"

//==============================================================================
juce::Rectangle<int> FittedImageButton::fittedPictureArea (int pictureWidth, int pictureHeight, int width, int height) noexcept
{
    // Any non-positive size gives an empty rectangle, so hitTest then rejects every point.
    if (pictureWidth <= 0 || pictureHeight <= 0 || width <= 0 || height <= 0)
        return {};

    const auto pictureRatio = (float) pictureHeight / (float) pictureWidth;
    const auto areaRatio = (float) height / (float) width;
    int fittedWidth = width, fittedHeight = height;

    // Example: a 100 x 50 picture (ratio 0.5) in an 80 x 80 area (ratio 1) keeps the width, and
    // its height is round (80 x 0.5) = 40, giving (0, 20, 80, 40); a 50 x 100 picture (ratio 2)
    // keeps the height, and its width is round (80 / 2) = 40, giving (20, 0, 40, 80).
    if (pictureRatio > areaRatio)
        fittedWidth = juce::roundToInt ((float) height / pictureRatio);
    else
        fittedHeight = juce::roundToInt ((float) width * pictureRatio);

    // Integer division truncates an odd margin, so the extra pixel lies on the right or bottom.
    return { (width - fittedWidth) / 2, (height - fittedHeight) / 2, fittedWidth, fittedHeight };
}

bool FittedImageButton::hitTest (int x, int y)
{
    const auto picture = getNormalImage();

    // JUCE's own test comes first; a button without a normal picture takes no clicks.
    if (! juce::ImageButton::hitTest (x, y) || picture.isNull())
        return false;

    return fittedPictureArea (picture.getWidth(), picture.getHeight(), getWidth(), getHeight()).contains (x, y);
}

//==============================================================================
ToggleButton::ToggleButton (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int type)
    : parameterTree (tree),
      toggleType (type)
{
    // Only the pair this switch shows is decoded.
    for (auto i : { 2 * pairIndex(), 2 * pairIndex() + 1 })
    {
        // The pictures follow one another in the enum from bypassToggleOff. Type 3 gives pair
        // index 2, so slots 4 and 5 are decoded; the other slots stay null images.
        const auto bytes = EmbeddedResources::get ((EmbeddedResources::Picture) ((int) EmbeddedResources::Picture::bypassToggleOff + i));
        pictures[i] = juce::ImageCache::getFromMemory (bytes.data, bytes.size);
    }

    imageButton = std::make_unique<FittedImageButton> (parameterId + "_name");
    // The on picture is also the down image, so it shows while the button is pressed.
    imageButton->setImages (true, true, true,
                            getOffPicture(), 1.0f, juce::Colours::transparentBlack,
                            juce::Image(), 1.0f, juce::Colours::transparentBlack,
                            getOnPicture(), 1.0f, juce::Colours::transparentBlack,
                            0.0f);
    // The button holds this look as a raw pointer, so the destructor must clear it.
    imageButton->setLookAndFeel (&lookAndFeel);
    imageButton->setColour (juce::TextButton::buttonColourId, juce::Colour::fromString ("FFEDE7E9"));
    imageButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour::fromString ("FF82E400"));
    imageButton->setColour (juce::TextButton::textColourOffId, juce::Colour::fromString ("FFB1B1B1"));
    imageButton->setColour (juce::TextButton::textColourOnId, juce::Colour::fromString ("FF047970"));
    // Each click flips the button's own toggle state.
    imageButton->setClickingTogglesState (true);
    imageButton->setButtonText ({});
    imageButton->addListener (this);

    // An unknown ID leaves the switch unbound rather than dereferencing a missing parameter.
    if (auto* parameter = parameterTree.getParameter (parameterId))
        buttonAttachment = std::make_unique<ButtonGestureAttachment> (*parameter, *imageButton, parameterTree.undoManager);

    addAndMakeVisible (*imageButton);
}

ToggleButton::~ToggleButton()
{
    // The look is a member that goes after this body: the button must let go of it first.
    imageButton->setLookAndFeel (nullptr);
    buttonAttachment.reset();
    imageButton.reset();
}

void ToggleButton::resized()
{
    // The button fills the whole component; the picture fit happens inside it.
    imageButton->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

bool ToggleButton::isFollowingParameter() const noexcept
{
    // A switch left unbound by an unknown ID always reports false.
    return buttonAttachment != nullptr && buttonAttachment->isFollowingParameter();
}

int ToggleButton::pairIndex() const noexcept
{
    // Types 1 to 5 map to pairs 0 to 4; any other value, such as 0 or 6, maps to pair 5, the last
    // one.
    return (toggleType >= 1 && toggleType <= 5) ? toggleType - 1 : 5;
}

const juce::Image& ToggleButton::getOffPicture() const noexcept
{
    return pictures[2 * pairIndex()];
}

const juce::Image& ToggleButton::getOnPicture() const noexcept
{
    return pictures[2 * pairIndex() + 1];
}
