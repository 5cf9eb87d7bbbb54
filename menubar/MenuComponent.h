#pragma once

#include "menubar/DialogLayer.h"
#include "menubar/InfoWindow.h"
#include "menubar/PresetLabel.h"
#include "menubar/UpdateCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PresetManager;

namespace kestrine
{
//==============================================================================
/** The strip across the top of the editor: power, the maker's pages, the information window, the
    preset display with stepping, the preset menu, loading, saving and deleting presets, and the
    A/B compare memories. It follows state restores (by the host, a preset load or a compare
    switch) with a 100 ms timer so that the display names the preset in use.

    The preset store outlives the bar. Every dialog goes through DialogLayer, every web page
    through UrlOpener; the bar keeps its file chooser, which closes with it, and callbacks of
    boxes that can outlive the bar check that it still exists.
    Message thread.
*/
class MenuComponent : public juce::Component,
                      public juce::Button::Listener,
                      public kestrine::Label::Listener,
                      public juce::Timer
{
public:
    /** @param presetManager  the processor's preset store; not owned, must outlive the bar. */
    explicit MenuComponent (PresetManager* presetManager);
    ~MenuComponent() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void labelTextEdited (int presetNumber, juce::String newName) override;
    void timerCallback() override;

    /** Shows the current preset in the display (when updateLabel is true) and rebuilds the preset
        menu from the index.
    */
    void refreshPresetDisplay (bool updateLabel);

    /** Opens the preset menu under the display. */
    void showPresetMenu();

    /** The chooser and confirmation results, as the dialogs deliver them. */
    void onLoadPresetChosen (const juce::File& file);
    void onSavePresetChosen (const juce::File& file);

    /** The answer to the delete question about askedAbout, the preset current when it was asked:
        a yes deletes it only while it is still the current preset.
    */
    void onDeleteConfirmed (int result, const juce::ValueTree& askedAbout);

    //==============================================================================
    juce::ImageButton& getButton (int index) const  { return *menuButtons[(size_t) index]; }
    kestrine::Label& getPresetLabel() const          { return *presetLabel; }
    juce::PopupMenu* getPresetMenu() const           { return presetMenu.get(); }
    InfoWindow* getInfoWindow() const                { return infoWindow.get(); }
    const UpdateCheck* getUpdateCheck() const        { return updateCheck.get(); }

    /** The identifier that marks the current preset's entry in the preset menu. */
    static constexpr int currentPresetItemId = (int) 0xD60473B3u;

    /** The warning shown when a preset could not be saved, followed by the file's path; the
        display keeps showing the preset that was current. */
    static constexpr const char* saveFailedTitle = "Save preset";
    static constexpr const char* saveFailedMessage =
        "The preset could not be written completely, so nothing was saved (any preset file of that "
        "name is unchanged). Check that the folder can be written to and that the disk has room:\n";

private:
    void createMenuButtons();
    void addMenuButton (const juce::Image& normal, const juce::Image& highlighted, bool isToggle);
    void addPresetTreeToMenu (juce::PopupMenu& menu, const juce::ValueTree& tree);

    void openInfoWindow();
    void makeUserPresetFolder() const;
    void chooseFileToLoad();
    void chooseFileToSave();
    void confirmDelete();
    void saveUnderName (const juce::String& name, const juce::File& confirmedFile);

    /** A preset's name from its file name: only a trailing ".preset" goes, so that a name with
        dots of its own ("Crunch 1.5") stays whole. */
    static juce::String withoutPresetExtension (const juce::String& fileName);
    void switchCompareMemory (bool toB);
    void copyToOtherMemory();

    std::unique_ptr<juce::ImageComponent> headerImage;
    std::vector<std::unique_ptr<juce::ImageButton>> menuButtons;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;
    std::unique_ptr<juce::PopupMenu> presetMenu;
    kestrine::LabelLookAndFeel labelLookAndFeel;
    std::unique_ptr<kestrine::Label> presetLabel;
    std::unique_ptr<InfoWindow> infoWindow;
    PresetManager* presetManager = nullptr;
    std::unique_ptr<UpdateCheck> updateCheck;
    bool presetMenuOpen = false;

    // The load or save chooser last opened; it goes (and closes) first when the bar goes.
    std::unique_ptr<DialogLayer::OpenDialog> fileDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuComponent)
};
} // namespace kestrine
