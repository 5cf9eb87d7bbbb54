#include "menubar/DialogLayer.h"

namespace kestrine
{
namespace
{
    //==============================================================================
    /** One native file chooser, open until it answers or this object goes. */
    class NativeFileDialog final : public DialogLayer::OpenDialog
    {
    public:
        // "Can select files" is set for both modes: JUCE's own file browser, which Linux uses when
        // no native dialog is installed, accepts no file without it.
        NativeFileDialog (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                          int flags, std::function<void (const juce::File&)> callback)
            : chooser (title, initialFile, patterns, true, false)
        {
            chooser.launchAsync (flags | juce::FileBrowserComponent::canSelectFiles,
                                 [this, callback = std::move (callback)] (const juce::FileChooser& fc)
            {
                const auto result = fc.getResults().isEmpty() ? juce::File() : fc.getResult();

                // The chooser is still inside its own call here, so the answer is delivered once
                // that call has returned, and only while the owner still holds this dialog.
                juce::MessageManager::callAsync ([self = juce::WeakReference<NativeFileDialog> (this), callback, result]
                {
                    if (self != nullptr && callback)
                        callback (result);
                });
            });
        }

        // Deleting the chooser closes its window (JUCE drops the pending callback first).
        ~NativeFileDialog() override = default;

    private:
        juce::FileChooser chooser;

        JUCE_DECLARE_WEAK_REFERENCEABLE (NativeFileDialog)
    };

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

        void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) override
        {
            juce::NativeMessageBox::showMessageBoxAsync (icon, title, message, nullptr, nullptr);
        }

        std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                                                      std::function<void (const juce::File&)> callback) override
        {
            return std::make_unique<NativeFileDialog> (title, initialFile, patterns,
                                                       juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                                                       std::move (callback));
        }

        std::unique_ptr<OpenDialog> chooseFileToOpen (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                                                      std::function<void (const juce::File&)> callback) override
        {
            return std::make_unique<NativeFileDialog> (title, initialFile, patterns, juce::FileBrowserComponent::openMode,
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
