/*
 * Renders components to images for tests and provides the test program's entry point. main
 * registers an environment that keeps JUCE's GUI runtime alive around the tests, so components can
 * be created and painted inside them.
 */
#include "common/ZguiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace zgui::testing
{

juce::Image Snapshot(juce::Component& component, char const* pngName)
{
    juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), false, 1.0f);
    if (pngName != nullptr)
    {
        juce::File const folder(juce::String(ZORVO_BINARY_DIR) + "/snapshots/gui-toolkit");
        folder.createDirectory();
        juce::File const file = folder.getChildFile(juce::String(pngName) + ".png");
        // A JUCE FileOutputStream appends to an existing file, so an older snapshot has to go
        // first or the new PNG would land behind its bytes.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat png;
        // A file that cannot be opened only skips the PNG; the caller still gets the image.
        if (stream.openedOk())
            png.writeImageToStream(image, stream);
    }
    return image;
}

int CountPaintedPixels(juce::Image const& image)
{
    int count = 0;
    juce::Image::BitmapData const data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour(x, y).getAlpha() != 0)
                ++count;
    return count;
}

} // namespace zgui::testing

namespace
{

// JUCE's GUI runtime: started once before the first test and shut down once at exit, so that
// nothing of it is left for LeakSanitizer.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { runtime.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment);
    // GoogleTest owns the registered environment and deletes it, so main must not.
    return RUN_ALL_TESTS();
}
