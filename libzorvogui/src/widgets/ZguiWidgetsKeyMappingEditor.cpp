/*
 * Shows JUCE's shortcut table above a row of buttons that reset the mapping set, write it to an
 * XML file or read it back. All of them act on the one set held by reference, so a change takes
 * effect without an apply step. Each click runs through a wrapper that prints exceptions to the
 * console; the file methods can therefore throw when there is a reason to report and return false
 * when there is none, as after a cancelled dialog.
 */
#include "widgets/ZguiWidgetsKeyMappingEditor.h"

#include "common/ZguiCommon.h"
#include "common/ZguiFiles.h"
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"

namespace widgets
{

namespace
{

// Click handlers run inside JUCE's event dispatch: nothing may escape them.
template <typename F>
void Guarded(char const* what, F&& action)
{
    // The action's result is dropped, so a false from a file method prints nothing; only an
    // exception leaves a line, such as "export shortcuts: " and its reason.
    try
    {
        action();
    }
    catch (std::exception const& e)
    {
        zsp::ConsoleLog::Print(zsp::String(what) + zsp::String(": ") + zsp::String(e.what()));
    }
    catch (...)
    {
        zsp::ConsoleLog::Print(zsp::String(what) + zsp::String(": unknown error"));
    }
}

} // namespace

// The false passed to JUCE's editor hides its built-in reset button, since this panel has its own.
KeyMappingEditorComponent::KeyMappingEditorComponent(juce::KeyPressMappingSet& mappings)
    : mappings(mappings), mappingEditor(mappings, false), resetButton(zsp::String("reset")),
      saveButton(zsp::String("Save...")), loadButton(zsp::String("Load..."))
{
    mappingEditor.setColours(juce::Colours::lightgrey, juce::Colours::black);
    resetButton.SetFont(zgui::GetFont(zsp::String("Arial"), zsp::String("bold"), 12.0f));
    saveButton.SetTooltip(zsp::String("Export shortcuts"));
    loadButton.SetTooltip(zsp::String("Load shortcuts"));
    // The inner this-> is needed: the plain name would mean the constructor's parameter, which the
    // lambda does not capture.
    resetButton.onClick = [this] { Guarded("reset shortcuts", [this] { this->mappings.resetToDefaultMappings(); }); };
    saveButton.onClick = [this] { Guarded("export shortcuts", [this] { SaveAs(); }); };
    loadButton.onClick = [this] { Guarded("load shortcuts", [this] { LoadFromFile(); }); };
    addAndMakeVisible(mappingEditor);
    addAndMakeVisible(saveButton);
    addAndMakeVisible(loadButton);
    addAndMakeVisible(resetButton);
    // Setting the size calls resized(), which gives the children their first bounds.
    setSize(500, 900);
}

KeyMappingEditorComponent::~KeyMappingEditorComponent() = default;

// Throws when the parser gives a reason for refusing the file, so a caller other than the button
// must be ready to catch.
bool KeyMappingEditorComponent::LoadFromFile()
{
    std::optional<juce::File> const file = zgui::ChooseFile(
        {"Select a shortcut file...", juce::File::getSpecialLocation(juce::File::userHomeDirectory), "*.xml", false});
    if (!file)
        return false;
    std::string refusal;
    std::unique_ptr<juce::XmlElement> const xml = zgui::ParseXmlFileSafely(*file, refusal);
    // Tested before the null check, so that a refusal is reported with its reason and does not end
    // as a plain false.
    if (!refusal.empty())
        throw zsp::Exception(zsp::String(refusal), ZSP_HERE); // posted by the click's guard
    if (xml == nullptr)
        return false;
    // JUCE checks the root tag before it clears anything, so well-formed XML of another kind
    // leaves the shortcuts as they were.
    return mappings.restoreFromXml(*xml);
}

bool KeyMappingEditorComponent::SaveAs()
{
    std::optional<juce::File> const file = zgui::ChooseFile(
        {"Export shortcuts file...", juce::File::getSpecialLocation(juce::File::userHomeDirectory), "*.xml", true});
    if (!file)
        return false;
    return SaveAs(*file);
}

bool KeyMappingEditorComponent::SaveAs(juce::File const& file)
{
    // False writes the complete set, not just the differences from the defaults, so loading the
    // file later does not depend on the defaults of that time.
    std::unique_ptr<juce::XmlElement> const xml = mappings.createXml(false);
    if (xml == nullptr)
        return false;
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    // Written whole before it replaces the earlier file; a failure is posted by the click's guard.
    std::string refusal;
    if (!zgui::WriteTextFile(file, xml->toString(format), refusal))
        throw zsp::Exception(zsp::String(refusal), ZSP_HERE);
    return true;
}

void KeyMappingEditorComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colours::lightgrey); }

void KeyMappingEditorComponent::resized()
{
    // At 500 by 900 the table is 872 high and the buttons start at x 326, 386 and 446, y 878,
    // leaving 4 pixels at the right and below.
    int const w = getWidth(), h = getHeight();
    mappingEditor.setBounds(0, 0, w, h - 28);
    saveButton.setBounds(w - 174, h - 22, 50, 18);
    loadButton.setBounds(w - 114, h - 22, 50, 18);
    resetButton.setBounds(w - 54, h - 22, 50, 18);
}

GearWithWrenchButton::GearWithWrenchButton() : juce::DrawableButton(juce::String(), juce::DrawableButton::ImageFitted)
{
    std::unique_ptr<juce::Drawable> const icon(zgui::CreateDrawableFromSVG(zsp::SvgResources::GearWithWrench));
    // The button makes its own copy of the drawable, so the icon may be destroyed when the
    // constructor ends.
    setImages(icon.get());
    // Both the normal and the toggled background are transparent, so only the icon shows in either
    // state.
    setColour(juce::DrawableButton::backgroundColourId, juce::Colours::transparentWhite);
    setColour(juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentWhite);
}

} // namespace widgets
