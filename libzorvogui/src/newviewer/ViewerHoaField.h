// An ambisonic sound field: two rings around the room's origin with a translucent band between
// them, their radius set by the element's proportion, and in the top view a heading mark that
// the mouse turns. A two-dimensional field is drawn from above only. JUCE message thread only.
#pragma once

#include "newviewer/ViewerElement.h"

namespace viewer
{

class HoaField : public ElementOnVortaViewer
{
public:
    HoaField(ViewerComponent& view, unsigned int index);
    ~HoaField() override;

    // Radius in metres: from 0.5 at proportion 0.001 to 10 at proportion 1.
    double GetFieldRadius() const noexcept;
    // Pixels per metre with the margin taken in whole pixels.
    double GetPixelsPerMetre() const;
    // The inner and outer ends of the heading mark, on screen.
    juce::Point<float> GetHeadingPoint(double radiusFactor) const;
    int GetDimension() const noexcept { return dimension; }

    bool MouseCanSelect(juce::Point<float> const& point) const override;
    void mouseDrag(juce::MouseEvent const& e) override;
    void mouseDoubleClick(juce::MouseEvent const& e) override;
    void paint(juce::Graphics& g) override;
    // "/dimension" (2 or 3; other whole numbers taken and ignored), then the element's vocabulary.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

private:
    int dimension = 2;
};

} // namespace viewer
