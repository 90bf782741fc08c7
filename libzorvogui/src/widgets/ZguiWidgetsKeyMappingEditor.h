// The content of the key-mapping window: JUCE's shortcut editor over the shared mapping set,
// with buttons to reset the shortcuts, export them to an XML file and load them from one; and
// the gear icon button of the scene viewer's settings. Runs on the JUCE message thread.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "widgets/ZguiWidgetsButtons.h"

namespace widgets
{

class KeyMappingEditorComponent : public juce::Component
{
public:
    // The set is not owned; it belongs to the command manager and outlives the editor.
    explicit KeyMappingEditorComponent(juce::KeyPressMappingSet& mappings);
    ~KeyMappingEditorComponent() override;

    // Each returns false, shortcuts unchanged, on a cancelled dialog, a file that is not a
    // (safely parsable) key-mapping document or a failed write.
    bool LoadFromFile();
    bool SaveAs();
    bool SaveAs(juce::File const& file);

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::KeyMappingEditorComponent& GetMappingEditor() noexcept { return mappingEditor; }
    ResetButton& GetResetButton() noexcept { return resetButton; }
    PushButton& GetSaveButton() noexcept { return saveButton; }
    PushButton& GetLoadButton() noexcept { return loadButton; }

private:
    juce::KeyPressMappingSet& mappings;
    juce::KeyMappingEditorComponent mappingEditor;
    ResetButton resetButton;
    PushButton saveButton;
    PushButton loadButton;
};

class GearWithWrenchButton : public juce::DrawableButton
{
public:
    GearWithWrenchButton();
};

} // namespace widgets
