// libFuzzer target of what the older scene plane reads from files (built with -DZORVO_FUZZ=ON;
// see scripts/fuzz-legacy-plane.sh): the input is written to a file that the plane reads as a
// snapshot file ("readsnapshot"), whose snapshots it then recalls and interpolates, and as its
// background picture ("backgroundimage"), drawn plain, then scaled and turned; every step paints
// the plane offscreen. No input may crash, trip a sanitizer, hang or let anything but the
// library's exception escape.
//
// Started with PLANE_FUZZ_SEED_DIR set, it first writes seeds into that folder: a snapshot file
// written by the plane itself, PNG and JPEG pictures from the toolkit's writers.
#include "math/ZorvoDspExceptions.h"
#include "plane/ZorvoGuiPlaneComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{

using legacy::zorvodsp::Point3;
using legacy::zorvodsp::String;

std::string const& PlaneInputPath()
{
    static std::string const folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static std::string const path = folder + "/legacy-plane-fuzz-" + std::to_string(getpid()) + ".xml";
    // Registered once the path exists, the removal runs before the path is destroyed.
    static int const removedAtExit = std::atexit([] { std::remove(path.c_str()); });
    (void)removedAtExit;
    return path;
}

void PaintPlane(juce::Component& plane)
{
    juce::Image image(juce::Image::ARGB, plane.getWidth(), plane.getHeight(), true);
    juce::Graphics g(image);
    plane.paintEntireComponent(g, true);
}

void WritePlanePicture(juce::File const& folder, char const* name, juce::ImageFileFormat& format)
{
    juce::Image image(juce::Image::ARGB, 24, 16, true);
    {
        juce::Graphics g(image);
        g.setGradientFill(juce::ColourGradient(juce::Colours::green, 0.0f, 0.0f, juce::Colours::white.withAlpha(0.3f),
                                               24.0f, 16.0f, true));
        g.fillAll();
    }
    juce::File const file = folder.getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    format.writeImageToStream(image, out);
}

struct PlaneEnvironment
{
    PlaneEnvironment()
    {
        unsetenv("DISPLAY"); // offscreen painting needs none
        runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        // The snapshot reader writes its refusals to std::cerr: the stream, set bad, drops them
        // (its buffer stays the one std::cerr flushes at exit). The fuzzer's own reports go to
        // the C standard error stream, which stays open.
        std::cerr.setstate(std::ios_base::badbit);
        plane = std::make_unique<legacy::zorvogui::PlaneComponent>(4, 6, 160);
    }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
    std::unique_ptr<legacy::zorvogui::PlaneComponent> plane;
};

PlaneEnvironment& Environment()
{
    static PlaneEnvironment environment;
    return environment;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlaneEnvironment& environment = Environment();
    if (char const* dir = std::getenv("PLANE_FUZZ_SEED_DIR"))
    {
        juce::File const folder(juce::String::fromUTF8(dir));
        folder.createDirectory();
        legacy::zorvogui::PlaneComponent& plane = *environment.plane;
        plane.SetSourcePosition(1, Point3::Cartesian(2.0f, -1.0f, 0.5f), false);
        plane.StoreSnapshot(String("first"));
        plane.SetSourcePosition(3, Point3::Cartesian(-0.5f, 3.0f, 0.0f), false);
        plane.StoreSnapshot(String("second"));
        plane.WriteSnapshots(String(folder.getChildFile("snapshots.xml").getFullPathName().toRawUTF8()),
                             String("4.7.6"), true);
        plane.ClearSnapshots();
        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;
        WritePlanePicture(folder, "picture.png", png);
        WritePlanePicture(folder, "picture.jpg", jpeg);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    legacy::zorvogui::PlaneComponent& plane = *Environment().plane;
    {
        std::ofstream out(PlaneInputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    String const path(PlaneInputPath().c_str());

    // As a snapshot file: read, then every snapshot recalled and each next to the one before
    // interpolated half-way (a few of them: a file may hold thousands).
    plane.ClearSnapshots();
    try
    {
        plane.ReadSnapshots(path);
    }
    catch (legacy::zorvodsp::Exception const&)
    {
    }
    std::vector<String> names;
    plane.GetSnapshotNames(names);
    for (std::size_t i = 0; i < names.size() && i < 8; ++i)
    {
        plane.RecallSnapshot(names[i]);
        if (i > 0)
            plane.InterpolateSnapshots(names[i - 1], names[i], 0.5f);
    }
    PaintPlane(plane);

    // As the background picture: drawn as it is, then scaled and turned.
    plane.SetBackgroundImage(juce::String::fromUTF8(PlaneInputPath().c_str()));
    plane.SetShowBackgroundImage(true);
    plane.SetBackgroundImageScale(100.0f);
    plane.SetBackgroundImageAngle(0.0f);
    PaintPlane(plane);
    plane.SetBackgroundImageScale(37.0f);
    plane.SetBackgroundImageAngle(0.7f);
    PaintPlane(plane);
    plane.ClearBackgroundImage();
    return 0;
}
