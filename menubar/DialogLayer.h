#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kestrine
{
//==============================================================================
/** Every message box and file chooser the program shows goes through here, so that tests can put a
    fake in place of the native dialogs. All calls and all callbacks run on the message thread.

    A file chooser belongs to whoever asked for it: the call hands back the open dialog, and
    deleting it closes the dialog without calling back. So a dialog never outlives the editor that
    opened it (nor JUCE's GUI at quit), and one editor's dialog never closes another's.

    The callback of a message box may run after the component that asked for it has gone: a caller
    whose callback touches a component must hold it through a juce::Component::SafePointer.
*/
class DialogLayer
{
public:
    virtual ~DialogLayer() = default;

    /** A file chooser that is open, or has answered. Deleting it closes the chooser if it is still
        open; its callback is then never called. */
    class OpenDialog
    {
    public:
        virtual ~OpenDialog() = default;
    };

    // Asynchronous native boxes; the callback gets 1 for OK/Yes and 0 for Cancel/No or a closed box.
    virtual void showOkCancelBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                                  std::function<void (int)> callback) = 0;
    virtual void showYesNoBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                               std::function<void (int)> callback) = 0;

    /** An asynchronous native box with an OK button only, that tells the user something. */
    virtual void showMessageBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message) = 0;

    // File choosers; the callback gets the chosen file, or juce::File() when cancelled. The caller
    // keeps the returned dialog for as long as the answer is wanted (an empty one when the answer
    // was given at once).
    [[nodiscard]] virtual std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                                                        const juce::String& patterns,
                                                                        std::function<void (const juce::File&)> callback) = 0;
    [[nodiscard]] virtual std::unique_ptr<OpenDialog> chooseFileToOpen (const juce::String& title, const juce::File& initialFile,
                                                                        const juce::String& patterns,
                                                                        std::function<void (const juce::File&)> callback) = 0;

    /** The one in use: JUCE's native boxes and choosers unless a test put another in place. */
    static DialogLayer& get();

    /** Puts a layer in place for as long as this object lives, then restores the one before. The
        layer is not owned and must outlive the override.
    */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (DialogLayer& replacement);
        ~ScopedOverride();

    private:
        DialogLayer* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

private:
    static DialogLayer*& current();
};
} // namespace kestrine
