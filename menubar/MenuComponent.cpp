#include "menubar/MenuComponent.h"
#include "menubar/MakerPages.h"
#include "menubar/MenuLayout.h"
#include "menubar/UrlOpener.h"
#include "presets/PresetManager.h"
#include "processor/MenuAudioProcessor.h"
#include "resources/EmbeddedResources.h"

namespace kestrine
{
namespace
{
    juce::Image loadPicture (EmbeddedResources::Picture picture)
    {
        const auto resource = EmbeddedResources::get (picture);
        return juce::ImageCache::getFromMemory (resource.data, resource.size);
    }
}

//==============================================================================
MenuComponent::MenuComponent (PresetManager* store)
    : presetManager (store)
{
    jassert (presetManager != nullptr);

    const auto header = loadPicture (EmbeddedResources::Picture::headerPicture);
    headerImage = std::make_unique<juce::ImageComponent>();
    headerImage->setImage (header, juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (*headerImage);

    createMenuButtons();

    presetLabel = std::make_unique<kestrine::Label>();
    presetLabel->addListener (this);
    addAndMakeVisible (*presetLabel);

    refreshPresetDisplay (true);

    const auto& headerInfo = EmbeddedResources::info (EmbeddedResources::Picture::headerPicture);
    setSize (headerInfo.width / 2, headerInfo.height / 2);

    // The request runs off the message thread, so that a slow or dead network never holds up the
    // editor; the notice appears later, and only while this bar exists.
    updateCheck = std::make_unique<UpdateCheck> (presetManager->productCode,
                                                 [safeThis = juce::Component::SafePointer<MenuComponent> (this),
                                                  code = presetManager->productCode]
                                                 {
                                                     if (safeThis != nullptr)
                                                         showUpdateNotice (code);
                                                 });

    startTimer (100);
}

MenuComponent::~MenuComponent()
{
    stopTimer();

    // Cancels a request still in flight without waiting for it: it ends on its own thread, and its
    // answer no longer reaches this bar.
    updateCheck.reset();
    presetManager->stateFromHost.exchange (false);

    // The menu's items point back at this bar; JUCE would close it only on its next check.
    if (presetMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    if (presetMenu != nullptr)
        presetMenu->setLookAndFeel (nullptr);

    infoWindow.reset();
    presetLabel.reset();
    presetMenu.reset();
    powerAttachment.reset();
}

//==============================================================================
void MenuComponent::createMenuButtons()
{
    for (int i = 0; i < MenuLayout::numButtons; ++i)
        addMenuButton (loadPicture (EmbeddedResources::menuButtonPicture (i, false)),
                       loadPicture (EmbeddedResources::menuButtonPicture (i, true)),
                       MenuLayout::buttonPlaces[i].isToggle);

    if (presetManager->valueTreeState != nullptr)
        powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            *presetManager->valueTreeState, presetManager->powerParameterId, getButton (MenuLayout::powerButton));

    getButton (presetManager->compareSlot == 0 ? MenuLayout::compareAButton : MenuLayout::compareBButton)
        .setToggleState (true, juce::dontSendNotification);
}

void MenuComponent::addMenuButton (const juce::Image& normal, const juce::Image& highlighted, bool isToggle)
{
    auto button = std::make_unique<juce::ImageButton>();

    // A plain button lights up under the mouse; a toggle lights up only while it is on or pressed.
    button->setImages (true, true, true,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       isToggle ? juce::Image() : highlighted, 1.0f, juce::Colours::transparentBlack,
                       highlighted, 1.0f, juce::Colours::transparentBlack,
                       0.0f);

    if (isToggle)
        button->setClickingTogglesState (true);

    button->addListener (this);
    button->setTransform (juce::AffineTransform::scale (MenuLayout::partScale));
    addAndMakeVisible (*button);
    menuButtons.push_back (std::move (button));
}

void MenuComponent::resized()
{
    headerImage->setBounds (getLocalBounds());
    presetLabel->setBounds (MenuLayout::presetDisplayBounds);

    for (int i = 0; i < (int) menuButtons.size(); ++i)
        getButton (i).setBounds (MenuLayout::buttonBounds (i));
}

//==============================================================================
void MenuComponent::buttonClicked (juce::Button* button)
{
    int index = -1;

    for (int i = 1; i < (int) menuButtons.size(); ++i)
        if (menuButtons[(size_t) i].get() == button)
            index = i;

    switch (index)
    {
        case MenuLayout::homePageButton:   UrlOpener::open (MakerPages::homePage()); break;
        case MenuLayout::infoButton:       openInfoWindow(); break;
        case MenuLayout::manualsButton:    UrlOpener::open (MakerPages::manualsPage()); break;
        case MenuLayout::loadButton:       chooseFileToLoad(); break;
        case MenuLayout::presetMenuButton: showPresetMenu(); break;

        case MenuLayout::previousButton:
            presetManager->selectPreviousPreset();
            refreshPresetDisplay (true);
            break;

        case MenuLayout::nextButton:
            presetManager->selectNextPreset();
            refreshPresetDisplay (true);
            break;

        case MenuLayout::saveButton:       chooseFileToSave(); break;
        case MenuLayout::deleteButton:     confirmDelete(); break;
        case MenuLayout::compareAButton:   switchCompareMemory (false); break;
        case MenuLayout::copyButton:       copyToOtherMemory(); break;
        case MenuLayout::compareBButton:   switchCompareMemory (true); break;
        default: break;
    }
}

void MenuComponent::openInfoWindow()
{
    infoWindow.reset();
    infoWindow = std::make_unique<InfoWindow> ("Info");
    infoWindow->setVisible (true);
    infoWindow->centreAroundComponent (this, infoWindow->getWidth(), infoWindow->getHeight());
    infoWindow->toFront (true);
    infoWindow->versionTextPosition = MenuLayout::versionTextPosition;
    infoWindow->onClose = [this] { infoWindow.reset(); };
}

void MenuComponent::labelTextEdited (int, juce::String newName)
{
    presetManager->setPendingPresetName (newName);
}

//==============================================================================
void MenuComponent::timerCallback()
{
    // Taken down before the state is read: a restore that lands after this point raises it again
    // and is followed on the next tick.
    if (! presetManager->stateFromHost.exchange (false))
        return;

    if (auto* menuProcessor = dynamic_cast<MenuAudioProcessor*> (presetManager->processor))
    {
        // A copy taken under the parameter tree's lock: a host thread may be replacing the live
        // tree at this very moment.
        presetManager->pendingPreset = menuProcessor->getValueTreeState().copyState();
        const auto path = presetManager->pendingPreset.getProperty ("path").toString();
        const auto found = PresetManager::findPresetByPath (presetManager->presetIndex, path);

        if (found.isValid())
        {
            if (found != presetManager->currentPreset)
                presetManager->currentPreset = found;

            refreshPresetDisplay (true);
        }
    }
}
} // namespace kestrine
