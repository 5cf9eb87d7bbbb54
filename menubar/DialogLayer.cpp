#include "menubar/DialogLayer.h"

namespace kestrine
{
namespace
{
    //==============================================================================
    /** JUCE's own dialogs. JUCE 7.0.5's NativeMessageBox calls that take a callback report 1 for
        the first button (OK, Yes) and 0 for the second or a closed box on every platform.
    */
    class NativeDialogLayer final : public DialogLayer
    {
    public:
        void showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                              std::function<void (int)> callback) override
        {
            juce::NativeMessageBox::showOkCancelBox (icon, title, message, nullptr, makeCallback (std::move (callback)));
        }

        void showYesNoBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                           std::function<void (int)> callback) override
        {
            juce::NativeMessageBox::showYesNoBox (icon, title, message, nullptr, makeCallback (std::move (callback)));
        }

        void chooseFileToSave (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                               std::function<void (const juce::File&)> callback) override
        {
            launch (title, initialFile, patterns,
                    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                        | juce::FileBrowserComponent::warnAboutOverwriting,
                    std::move (callback));
        }

        void chooseFileToOpen (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                               std::function<void (const juce::File&)> callback) override
        {
            launch (title, initialFile, patterns,
                    juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                    std::move (callback));
        }

    private:
        static juce::ModalComponentManager::Callback* makeCallback (std::function<void (int)> callback)
        {
            return juce::ModalCallbackFunction::create ([callback = std::move (callback)] (int result)
            {
                if (callback)
                    callback (result != 0 ? 1 : 0);
            });
        }

        // "Can select files" is set for both modes: JUCE's own file browser, which Linux uses when
        // no native dialog is installed, accepts no file without it.
        void launch (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                     int flags, std::function<void (const juce::File&)> callback)
        {
            // One chooser at a time; a new one replaces (and closes) the one still open.
            chooser = std::make_unique<juce::FileChooser> (title, initialFile, patterns, true, false);
            auto* launched = chooser.get();

            launched->launchAsync (flags, [this, launched, callback = std::move (callback)] (const juce::FileChooser& fc)
            {
                const auto result = fc.getResults().isEmpty() ? juce::File() : fc.getResult();

                // The chooser is still inside its own call here, so it is let go, and the answer
                // delivered, once that call has returned.
                juce::MessageManager::callAsync ([this, launched, callback, result]
                {
                    if (chooser.get() == launched)
                        chooser.reset();

                    if (callback)
                        callback (result);
                });
            });
        }

        std::unique_ptr<juce::FileChooser> chooser;
    };

    NativeDialogLayer& nativeLayer()
    {
        static NativeDialogLayer layer;
        return layer;
    }
}

//==============================================================================
DialogLayer*& DialogLayer::current()
{
    static DialogLayer* layer = nullptr;
    return layer;
}

DialogLayer& DialogLayer::get()
{
    if (auto* layer = current())
        return *layer;

    return nativeLayer();
}

DialogLayer::ScopedOverride::ScopedOverride (DialogLayer& replacement)
    : previous (std::exchange (current(), &replacement))
{
}

DialogLayer::ScopedOverride::~ScopedOverride()
{
    current() = previous;
}
} // namespace kestrine
