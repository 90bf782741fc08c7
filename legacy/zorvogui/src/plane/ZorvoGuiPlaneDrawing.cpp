// How the plane paints itself: a cached static layer redrawn only when marked, and the moving
// items drawn over it on every paint.
#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspTriangulation.h"
#include "plane/ZorvoGuiPlaneComponent.h"
#include "plane/ZorvoGuiPlaneIcons.h"

namespace legacy {
namespace zorvogui {

namespace {

// Items farther than this from the component (pixels) are not drawn: huge scene values must not
// reach the rasteriser.
bool IsNearScreen(float sx, float sy) { return std::abs(sx) < 1.0e6f && std::abs(sy) < 1.0e6f; }

// Keeps label text legible at small item sizes and modest at large ones. With limits 12 and 20, a
// height of 15 passes unchanged, 4 becomes 12 and 45 becomes 20.
float FontHeightBetween(float h, float low, float high) { return std::min(std::max(h, low), high); }

}  // namespace

// With the circular constraint on, the direction alone is shown, as one angle; otherwise all three
// coordinates are shown with one decimal.
juce::String PlaneComponent::PositionValueText(float x, float y, float z) const {
    if (HasFlag(kCircularConstraint)) {
        float degrees;
        // From above, the angle is zero along positive y and grows towards positive x. For (0, 1)
        // atan2 gives 90, so 270 - 90 - 180 = 0; for (1, 0) it is 270 - 0 - 180 = 90; for (-1, 0)
        // it is 90 - 180 = -90. In the other view the elevation is shown instead.
        if (IsTopView())
            degrees = zorvodsp::WrapAngle(270.0f - std::atan2(y, x) * 57.29578f, 360.0f) - 180.0f;
        else
            degrees = zorvodsp::GetElevation(zorvodsp::Point3::Cartesian(x, y, z)) * 57.29578f;
        return juce::String(TruncToInt(degrees));
    }
    return "(" + juce::String(x, 1) + "," + juce::String(y, 1) + "," + juce::String(z, 1) + ")";
}

// Draws the static layer first, from the cache or straight, then the overlay over it. The timing
// started here is closed by PaintFrameStatistics, so the return for an invisible component has to
// come before it.
void PlaneComponent::paint(juce::Graphics& g) {
    if (!isVisible())
        return;
    BeginPaintTiming();
    // The zoom must be settled before anything is drawn, since both layers use the screen points
    // that depend on it. The false argument keeps it from asking for another repaint while this
    // one runs.
    if (autoZoom)
        AdjustZoom(false);
    if (!showViewer) {
        PaintHiddenViewer(g);
    } else {
        // An alpha of 253/255 (0.992) still counts as opaque and uses the cache, while 252/255
        // (0.988) does not. Without a scene image the layer is also drawn straight, and
        // needsRedraw then keeps its value for a later cached paint.
        if (backgroundColour.getFloatAlpha() < 0.99f || sceneImage == nullptr) {
            // A translucent background shows what lies behind: nothing can be cached.
            paintScene(g);
        } else {
            // paintScene can call listeners through paintSpeakerProjection. Should one of them
            // cause a nested paint, the flag makes it show the image as it stands instead of
            // opening a second context on it.
            if (needsRedraw && !paintingIntoCache) {
                paintingIntoCache = true;
                {
                    // The inner block ends this context before the image is drawn to the screen,
                    // so that everything painted into it has arrived there.
                    juce::Graphics cache(*sceneImage);
                    paintScene(cache);
                }
                paintingIntoCache = false;
                needsRedraw = false;
            }
            // The current opacity also applies to images, so it is set to full before the cached
            // layer is copied.
            g.setOpacity(1.0f);
            g.drawImageAt(*sceneImage, 0, 0);
        }
        paintOverlay(g);
    }
    PaintFrameStatistics(g);
}

// The order of the calls is the stacking order, from background to speakers. Whatever is drawn
// here may be cached, so a change to anything it reads shows only once needsRedraw is set.
void PlaneComponent::paintScene(juce::Graphics& g) {
    ++scenePaintCount;
    g.setColour(backgroundColour);
    g.fillRect(0, 0, getWidth(), getHeight());
    g.setColour(juce::Colour(0xff494949u));
    g.drawRect(0, 0, getWidth(), getHeight(), 1);
    if (showBackgroundImage)
        paintBackgroundImage(g);
    PaintGrid(g);
    PaintAngularDivisions(g);
    {
        // Origin marker.
        float ox, oy;
        SceneToScreen(zorvodsp::Point3(), ox, oy);
        const float s = static_cast<float>(GetSmallSize());
        // The comparisons in IsNearScreen are false for NaN as well, so an origin without a usable
        // screen point is skipped too.
        if (IsNearScreen(ox, oy)) {
            g.setColour(juce::Colours::white.withAlpha(0.5f));
            g.fillEllipse(ox - s / 2.0f, oy - s / 2.0f, s, s);
            g.setColour(juce::Colours::white);
            g.drawEllipse(ox - s / 2.0f, oy - s / 2.0f, s, s, 1.0f);
        }
    }
    PaintLegend(g);
    if (HasFlag(kShowAreas))
        paintAreas(g);
    if (showAnchors)
        paintAnchors(g);
    PaintShoebox(g);
    if (HasFlag(kShowSpeakersProjection))
        paintSpeakerProjection(g);
    if (HasFlag(kShowSpeakersTriangulation))
        paintTriangulation(g);
    // The hull is an outline seen from above, so it is left out of the other view.
    if (HasFlag(kShowSpeakersHull) && IsTopView())
        paintHull(g);
    if (HasFlag(kShowSpeakersRadius))
        paintSpeakersRadius(g);
    if (HasFlag(kShowSpeakers))
        paintSpeakers(g);
    // A listener that cannot be edited belongs to the static layer. An editable one is drawn by
    // paintOverlay instead, so dragging it does not require the static layer to be redrawn; the
    // two conditions must stay opposites or it would be drawn twice or not at all.
    if (!listener.listenerEditable && IsNearScreen(listener.screenX, listener.screenY))
        listener.Draw(g);
}

void PlaneComponent::paintOverlay(juce::Graphics& g) {
    // The list is rebuilt on each paint: the listener's box goes in here, PaintSources adds icons
    // and value text, and PaintDirectionLabels reads the result. The labels must therefore come
    // after the sources.
    overlayItems.clear();
    // The box is recorded whether the listener is drawn here or in the static layer, because the
    // labels have to avoid it in both cases.
    if (listener.showListener && IsNearScreen(listener.screenX, listener.screenY)) {
        const float l = static_cast<float>(GetListenerSize());
        overlayItems.emplace_back(listener.screenX - l / 2.0f, listener.screenY - l / 2.0f, l, l);
    }
    if (listener.listenerEditable && IsNearScreen(listener.screenX, listener.screenY))
        listener.Draw(g);
    if (HasFlag(kShowSpeakersLevels))
        PaintSpeakersLevels(g);
    if (HasFlag(kShowSourcesLevels))
        PaintSourcesLevels(g);
    PaintApertures(g);
    PaintSources(g);
    // The direction labels belong to the scene, but moving items may stand where they are drawn:
    // they are placed and drawn on every paint, off what the overlay drew.
    PaintDirectionLabels(g, overlayItems);
    // The translucent disc and the selection rectangle come last, so they tint the sources and
    // labels instead of being covered by them.
    PaintSourceRadius(g);
    PaintRubberBand(g);
}

void PlaneComponent::paintBackgroundImage(juce::Graphics& g) {
    if (!backgroundImage.isValid())
        return;
    // Half the width serves as the centre on both axes, which relies on the component being
    // square.
    const int h = getWidth() / 2;
    const int P = proportionOfWidth(globalProportion);
    // R is the half extent of the plane in pixels, without the margin. With a width of 600, P = 20
    // and zoom 1 it is 300 - 11 = 289; an image offset of 0 and a scaled width of 1 then put tx at
    // 300 - 289 = 11.
    const int R = TruncToInt(static_cast<float>(h) * zoom) - (P / 2 + 1);
    const float fr = static_cast<float>(R);
    const int tx = h - TruncToInt((imageXOffset + 1.0f) * fr * static_cast<float>(scaledImageWidth));
    const int ty = h - TruncToInt((imageYOffset + 1.0f) * fr * static_cast<float>(scaledImageHeight));
    const float k = 2.0f * fr * imageScale;
    // A scale that is infinite, NaN or beyond 10000 must not reach the image transform. Returning
    // before saveState keeps the save and restore calls paired.
    if (!std::isfinite(k) || std::abs(k) > 1.0e4f)
        return;
    // The resampling quality and opacity set below would otherwise carry over into the grid and
    // everything else drawn afterwards.
    g.saveState();
    g.setImageResamplingQuality(imageQuality <= 0   ? juce::Graphics::lowResamplingQuality
                                : imageQuality == 1 ? juce::Graphics::mediumResamplingQuality
                                                    : juce::Graphics::highResamplingQuality);
    g.setOpacity(imageOpacity);
    // The rotation comes first and so turns the image about its own top left corner; scaling
    // follows, and the translation then moves that corner to (tx, ty).
    g.drawImageTransformed(backgroundImage, juce::AffineTransform::rotation(imageAngle)
                                                .scaled(k)
                                                .translated(static_cast<float>(tx), static_cast<float>(ty)));
    g.restoreState();
}

void PlaneComponent::paintAreas(juce::Graphics& g) {
    const float s = static_cast<float>(GetSourceSize());
    for (const auto& area : areas) {
        if (area->visible != 1 || area->screenOutline.isEmpty())
            continue;
        // Both opposite corners are tested, so an area with even one remote vertex is skipped
        // whole rather than handed to the rasteriser.
        const juce::Rectangle<float> bounds = area->screenOutline.getBounds();
        if (!IsNearScreen(bounds.getX(), bounds.getY()) || !IsNearScreen(bounds.getRight(), bounds.getBottom()))
            continue;
        g.setColour(area->colour);
        g.fillPath(area->screenOutline);
        g.setColour(area->colour.darker(0.4f));
        g.strokePath(area->screenOutline,
                     juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // The name takes the darker outline colour still set in the context and is centred on the
        // area's barycentre, in a box wide enough for six sources.
        if (area->name.IsNotEmpty()) {
            g.setFont(FontHeightBetween(s / 2.0f, 12.0f, 20.0f));
            g.drawText(ToJuceString(area->name),
                       juce::Rectangle<float>(area->screenX - 3.0f * s, area->screenY - 3.0f * s, 6.0f * s, 6.0f * s),
                       juce::Justification::centred, false);
        }
    }
}

void PlaneComponent::paintAnchors(juce::Graphics& g) {
    g.setColour(juce::Colours::black);
    // The cross grows with the zoom within limits: a 20-pixel source size at zoom 0.25 would give
    // 5 pixels and is raised to 10, so the arms are 5 pixels long.
    const int length = std::clamp(TruncToInt(static_cast<float>(proportionOfWidth(sourceProportion)) * zoom), 10, 1000);
    const float half = static_cast<float>(length) / 2.0f;
    for (const auto& a : anchors) {
        if (!IsNearScreen(a.screenX, a.screenY))
            continue;
        g.drawVerticalLine(TruncToInt(a.screenX), a.screenY - half, a.screenY + half);
        g.drawHorizontalLine(TruncToInt(a.screenY), a.screenX - half, a.screenX + half);
        if (showAnchorsLabel) {
            g.setFont(FontHeightBetween(half, 10.0f, 20.0f));
            const int side = 3 * TruncToInt(half);
            // The box starts at the anchor itself, so the centred name lands to the lower right of
            // the cross. With arms of 10 pixels the box is 30 wide and the text centre lies 15
            // pixels right of and below the anchor.
            g.drawText(ToJuceString(a.name), TruncToInt(a.screenX), TruncToInt(a.screenY), side, side,
                       juce::Justification::centred, true);
        }
    }
}

void PlaneComponent::paintSpeakerProjection(juce::Graphics& g) {
    // The projection is worked out when it is next painted, so many moves between two paints cost
    // one computation. Hidden speakers are included to keep the indexes of projectedPoints and
    // speakerDelays in step with the speakers.
    if (projectionStale) {
        std::vector<zorvodsp::Point3> points;
        for (const auto& s : speakers)
            points.push_back(s->Position());
        float radius = 0.0f;
        zorvodsp::PointSetProjection(points, radius, projectedPoints, speakerDelays);
        // The flag is cleared before the listeners are told, so a paint caused by one of them does
        // not compute and notify again.
        projectionStale = false;
        notifySpeakersDelaysChanged(speakerDelays);
    }
    const float s = static_cast<float>(GetSpeakerSize());
    g.setFont(juce::Font(FontHeightBetween(s / 2.0f, 12.0f, 20.0f), juce::Font::bold));
    // Both sizes bound the loop, since the number of projected points need not equal the number of
    // speakers.
    for (std::size_t i = 0; i < speakers.size() && i < projectedPoints.size(); ++i) {
        if (!speakers[i]->visible)
            continue;
        float px, py;
        SceneToScreen(projectedPoints[i], px, py);
        if (!IsNearScreen(px, py))
            continue;
        g.setColour(juce::Colours::white);
        projectionIcon->drawWithin(g, juce::Rectangle<float>(px - s / 2.0f, py - s / 2.0f, s, s),
                                   juce::RectanglePlacement::centred, 1.0f);
        if (HasFlag(kShowSpeakersLabel))
            g.drawText(speakers[i]->juceName, juce::Rectangle<float>(px - 3.0f * s, py - 3.0f * s, 6.0f * s, 6.0f * s),
                       juce::Justification::centred, false);
    }
}

void PlaneComponent::paintTriangulation(juce::Graphics& g) {
    // The mesh is built from screen points, so triangulationStale has to be set when the view or
    // zoom changes, not just when a speaker moves.
    if (triangulationStale) {
        triangulation.clear();
        std::vector<zorvodsp::Point3> points;
        for (const auto& s : speakers)
            if (IsNearScreen(s->screenX, s->screenY))
                points.push_back(zorvodsp::Point3::Cartesian(s->screenX, s->screenY, 0.0f));
        // Fewer than three usable points leave the path empty. It still counts as up to date, and
        // stroking it draws nothing.
        if (points.size() >= 3) {
            const zorvodsp::TriangleMesh mesh(points);
            for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
                zorvodsp::Point3 a, b, c;
                mesh.GetTriangle(t, a, b, c);
                triangulation.startNewSubPath(a.x, a.y);
                triangulation.lineTo(b.x, b.y);
                triangulation.lineTo(c.x, c.y);
                triangulation.closeSubPath();
            }
        }
        triangulationStale = false;
    }
    g.setColour(juce::Colours::black);
    g.strokePath(triangulation, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void PlaneComponent::paintHull(juce::Graphics& g) {
    // Unlike the triangulation, the hull is kept in scene coordinates and projected on each draw,
    // so a new zoom alone does not make it stale.
    if (hullStale) {
        std::vector<zorvodsp::Point3> points;
        for (const auto& s : speakers)
            points.push_back(s->Position());
        hullPoints.clear();
        zorvodsp::ComputeConvexHull(points.data(), static_cast<int>(points.size()), hullPoints);
        hullStale = false;
    }
    if (hullPoints.size() < 3)
        return;
    juce::Path hull;
    for (std::size_t i = 0; i < hullPoints.size(); ++i) {
        float sx, sy;
        SceneToScreen(hullPoints[i], sx, sy);
        // One unusable vertex drops the whole hull, because leaving out just that corner would
        // draw a different shape.
        if (!IsNearScreen(sx, sy))
            return;
        if (i == 0)
            hull.startNewSubPath(sx, sy);
        else
            hull.lineTo(sx, sy);
    }
    hull.closeSubPath();
    g.setColour(juce::Colours::black);
    g.strokePath(hull, juce::PathStrokeType(2.0f));
}

void PlaneComponent::paintSpeakersRadius(juce::Graphics& g) {
    float ox, oy, ex, ey;
    SceneToScreen(zorvodsp::Point3(), ox, oy);
    // The point lies at twice the farthest distance, so its distance from the origin on the screen
    // is the diameter. With 2 m and 100 pixels per metre it falls 400 pixels away, giving a circle
    // of radius 200.
    SceneToScreen(zorvodsp::Point3::Cartesian(2.0f * farthestSpeakerDistance, 0.0f, 0.0f), ex, ey);
    const float diameter = std::hypot(ex - ox, ey - oy);
    if (!IsNearScreen(ox, oy) || !IsNearScreen(diameter, 0.0f))
        return;
    g.setColour(juce::Colours::black);
    g.drawEllipse(ox - diameter / 2.0f, oy - diameter / 2.0f, diameter, diameter, 1.0f);
}

void PlaneComponent::paintSpeakers(juce::Graphics& g) {
    const float s = static_cast<float>(GetSpeakerSize());
    for (std::size_t i = 0; i < speakers.size(); ++i) {
        const SpeakerRecord& sp = *speakers[i];
        if (!sp.visible || !IsNearScreen(sp.screenX, sp.screenY))
            continue;
        const juce::Rectangle<float> square(sp.screenX - s / 2.0f, sp.screenY - s / 2.0f, s, s);
        g.setColour(juce::Colours::white);
        sp.icon->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
        // The frame and value text are part of the static layer, so a new selectedSpeaker becomes
        // visible in the cached image only after a redraw of that layer. The text box is centred
        // on the lower edge of the frame.
        if (static_cast<int>(i) == selectedSpeaker) {
            g.setColour(juce::Colours::red);
            g.drawRoundedRectangle(square, 2.0f, 2.0f);
            g.setColour(juce::Colours::white);
            g.setFont(10.0f);
            g.drawText(PositionValueText(sp.x, sp.y, sp.z),
                       juce::Rectangle<float>(sp.screenX - 50.0f, square.getBottom() - 10.0f, 100.0f, 20.0f),
                       juce::Justification::centred, false);
        }
    }
    // Names are drawn in a second pass so that no icon covers the name of a speaker drawn before
    // it.
    if (HasFlag(kShowSpeakersLabel)) {
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(FontHeightBetween(s / 2.0f, 12.0f, 20.0f), juce::Font::bold));
        for (const auto& sp : speakers)
            if (IsNearScreen(sp->screenX, sp->screenY))
                g.drawText(sp->juceName,
                           juce::Rectangle<float>(sp->screenX - 3.0f * s, sp->screenY - 3.0f * s, 6.0f * s, 6.0f * s),
                           juce::Justification::centred, false);
    }
}

namespace {

void PaintLevelBar(juce::Graphics& g, float x, float sy, float s, float level) {
    const float h = s / 2.0f;
    const float top = sy - h, bottom = sy + h;
    // Levels from -60 to 6 dB map onto the bar's height s: -60 gives 0, -27 gives half and 6 gives
    // all of it. Callers need to stay in that range for the bar to keep within the item's square.
    const float f = (level + 60.0f) / 66.0f * s;
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.fillRect(x, top, 5.0f, s - f);
    if (level > -60.0f) {
        // The gradient spans the full bar rather than the filled part, so a colour stands for the
        // same level at any reading: the stop at 17/23 lies near -11 dB and the one at 20/23 near
        // -3 dB.
        juce::ColourGradient gradient(MakeColour(0.25f, 1.0f, 0.0f, 1.0f), x, bottom, juce::Colour(0xfff8241au), x, top,
                                      false);
        gradient.addColour(17.0 / 23.0, juce::Colour(0xfffadd19u));
        gradient.addColour(20.0 / 23.0, juce::Colour(0xfff9941au));
        g.setGradientFill(gradient);
        g.fillRect(x, bottom - f, 5.0f, f);
    }
}

}  // namespace

void PlaneComponent::PaintSpeakersLevels(juce::Graphics& g) {
    const float s = static_cast<float>(GetSpeakerSize());
    for (const auto& sp : speakers)
        if (IsNearScreen(sp->screenX, sp->screenY))
            PaintLevelBar(g, sp->screenX + s / 2.0f - 2.5f, sp->screenY, s, sp->level);
}

void PlaneComponent::PaintSourcesLevels(juce::Graphics& g) {
    const float s = static_cast<float>(GetSourceSize());
    for (const auto& src : sources)
        if (IsNearScreen(src->screenX, src->screenY))
            PaintLevelBar(g, src->screenX + s / 2.0f + 2.0f, src->screenY, s, src->level);
}

void PlaneComponent::PaintApertures(juce::Graphics& g) {
    if (!HasFlag(kShowAperture) || !IsTopView())
        return;
    g.setColour(apertureColour);
    const float r = static_cast<float>(GetSourceSelectionSize());
    for (const auto& s : sources) {
        if (!s->visible || !s->showAperture || s->orientationMode == 2 || !IsNearScreen(s->screenX, s->screenY))
            continue;
        // Mode 1 uses the yaw offset as the direction; mode 2 was skipped above. Otherwise yaw is
        // taken relative to the line to the origin: a source at (0, 1) with yaw 0 gives -90 - 90 =
        // -180 degrees, and as JUCE counts clockwise from twelve o'clock, its sector points
        // straight down.
        const float rho = s->orientationMode == 1 ? s->yawOffset
                                                  : s->yaw - std::atan2(s->y, s->x) - 3.1415927f / 2.0f;
        const int half = TruncToInt(r) + 3;  // the picture holds the sector and its outline
        // The picture is made again when any part of the key differs. The initial radius of -1
        // matches no real size, so the first paint renders it. The position counts only through
        // the direction, so moving a source straight towards the origin reuses the picture.
        if (s->apertureKey[0] != rho || s->apertureKey[1] != s->aperture || s->apertureKey[2] != r ||
            s->apertureArgb != apertureColour.getARGB()) {
            const float c = static_cast<float>(half);
            juce::Path sector;
            sector.startNewSubPath(c, c);
            // The arc runs from one aperture on one side of the direction to one on the other, so
            // the stored angle is half of what is drawn: 80 degrees gives a sector 160 degrees
            // wide.
            sector.addCentredArc(c, c, r, r, rho, s->aperture, -s->aperture);
            sector.closeSubPath();
            s->apertureImage = juce::Image(juce::Image::ARGB, 2 * half, 2 * half, true);
            juce::Graphics picture(s->apertureImage);
            picture.setColour(apertureColour);
            picture.fillPath(sector);
            picture.strokePath(sector, juce::PathStrokeType(2.0f));
            s->apertureKey[0] = rho;
            s->apertureKey[1] = s->aperture;
            s->apertureKey[2] = r;
            s->apertureArgb = apertureColour.getARGB();
        }
        // The picture already carries the aperture colour's alpha. Without full opacity here, the
        // translucent colour set above would fade it a second time.
        g.setOpacity(1.0f);
        g.drawImageAt(s->apertureImage, juce::roundToInt(s->screenX) - half, juce::roundToInt(s->screenY) - half);
    }
}

bool PlaneComponent::sourceDrawnPoint(const SourceRecord& source, float& x, float& y, bool& marked) const {
    if (!std::isfinite(source.screenX) || !std::isfinite(source.screenY))
        return false;
    // Off the component the icon stays inside it, a few pixels from the edge for the arrow.
    constexpr float kArrow = 6.0f;
    // The margin includes the arrow's length, so the tip drawn by PaintSources just reaches the
    // edge.
    const float h = static_cast<float>(GetSourceSize()) / 2.0f + kArrow;
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    x = source.screenX;
    y = source.screenY;
    // The centre decides: an icon that merely overlaps the edge is not marked and stays at its
    // true point.
    marked = x < 0.0f || x > W || y < 0.0f || y > H;
    if (marked) {
        // With a source size of 30 the margin is 21, so in a width of 600 a screen x of 900
        // becomes 579 and -50 becomes 21. The inner maximum keeps the upper limit from falling
        // below the lower one in a component narrower than two margins.
        x = std::min(std::max(x, h), std::max(h, W - h));
        y = std::min(std::max(y, h), std::max(h, H - h));
    }
    return true;
}

void PlaneComponent::PaintSources(juce::Graphics& g) {
    const float s = static_cast<float>(GetSourceSize());
    const float h = s / 2.0f;
    const bool one = countSelectedSources() == 1;
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    const float l = static_cast<float>(GetListenerSize());
    // An empty rectangle intersects nothing, so a hidden listener rules out no place for the value
    // text.
    const juce::Rectangle<float> listenerBox =
        listener.showListener ? juce::Rectangle<float>(listener.screenX - l / 2.0f, listener.screenY - l / 2.0f, l, l)
                              : juce::Rectangle<float>();
    for (const auto& src : sources) {
        float px = 0.0f, py = 0.0f;
        bool marked = false;
        if (!src->visible || !sourceDrawnPoint(*src, px, py, marked))
            continue;
        const juce::Rectangle<float> box(px - h, py - h, s, s);
        overlayItems.push_back(box);
        const int side = TruncToInt(s);
        // The picture is renewed when the size changes. This test does not look at the icon
        // itself, so code that replaces the icon must also reset iconImage.
        if (!src->iconImage.isValid() || src->iconImage.getWidth() != side) {
            src->iconImage = juce::Image(juce::Image::ARGB, side, side, true);
            juce::Graphics icon(src->iconImage);
            src->icon->drawWithin(icon, juce::Rectangle<float>(0.0f, 0.0f, s, s), juce::RectanglePlacement::centred,
                                  1.0f);
        }
        g.setOpacity(1.0f);
        g.drawImageAt(src->iconImage, juce::roundToInt(box.getX()), juce::roundToInt(box.getY()));
        if (marked) {
            // A source beyond the view: an arrow from its icon towards where it is.
            const float dx = src->screenX - px, dy = src->screenY - py;
            const float length = std::hypot(dx, dy);
            // In a very small component the clamped point can coincide with the true one; the
            // arrow then points up instead of dividing by zero.
            const float ux = length > 0.0f ? dx / length : 0.0f, uy = length > 0.0f ? dy / length : -1.0f;
            juce::Path arrow;
            // The tip is 6 pixels outside the disc and the base 1 pixel outside, 8 pixels wide.
            // For a source off to the right the corners are (px + h + 6, py) and (px + h + 1, py ±
            // 4).
            arrow.addTriangle(px + ux * (h + 6.0f), py + uy * (h + 6.0f), px + ux * (h + 1.0f) - uy * 4.0f,
                              py + uy * (h + 1.0f) + ux * 4.0f, px + ux * (h + 1.0f) + uy * 4.0f,
                              py + uy * (h + 1.0f) - ux * 4.0f);
            g.setColour(juce::Colours::white);
            g.fillPath(arrow);
        }
        if (src->selected) {
            g.setColour(juce::Colours::white);
            g.drawEllipse(box, 2.0f);
            if (one) {
                // Below the disc, or where it hides neither the listener nor leaves the view.
                g.setColour(juce::Colours::black);
                const juce::Font font = MakePlaneFont(10.0f);
                g.setFont(font);
                const juce::String text = PositionValueText(src->x, src->y, src->z);
                const float w = font.getStringWidthFloat(text) + 2.0f;
                const float tx = static_cast<float>(TruncToInt(px)), ty = static_cast<float>(TruncToInt(py));
                // Places are tried in this order: below, above, right, left.
                const juce::Rectangle<float> places[4] = {
                    {tx - w / 2.0f, ty + static_cast<float>(TruncToInt(h)), w, 20.0f},
                    {tx - w / 2.0f, ty - static_cast<float>(TruncToInt(h)) - 20.0f, w, 20.0f},
                    {tx + h + 2.0f, ty - 10.0f, w, 20.0f},
                    {tx - h - 2.0f - w, ty - 10.0f, w, 20.0f}};
                // The place below remains the choice if none of the four fits, so the value is
                // drawn even in a cramped view.
                juce::Rectangle<float> place = places[0];
                for (const juce::Rectangle<float>& candidate : places) {
                    // The text itself is 10 pixels high in the middle of its 20-pixel box.
                    const juce::Rectangle<float> ink = candidate.reduced(0.0f, 5.0f);
                    if (bounds.contains(ink) && !ink.intersects(listenerBox)) {
                        place = candidate;
                        break;
                    }
                }
                g.drawText(text, place, juce::Justification::centred, false);
                // Only the inked strip is reported, which leaves the direction labels the blank
                // parts of the box.
                overlayItems.push_back(place.reduced(0.0f, 5.0f));
            }
        }
    }
    // Names follow in a pass of their own, above all icons. They use the same drawn point as the
    // icon, so a source beyond the view keeps its name beside the edge.
    if (HasFlag(kShowSourcesLabel)) {
        g.setColour(juce::Colours::black);
        g.setFont(g.getCurrentFont().withHeight(FontHeightBetween(h, 12.0f, 20.0f)));
        const int si = TruncToInt(s);
        const juce::Font font = g.getCurrentFont();
        for (const auto& src : sources) {
            float px = 0.0f, py = 0.0f;
            bool marked = false;
            if (!src->visible || !sourceDrawnPoint(*src, px, py, marked))
                continue;
            // Laid out as drawText lays out one line, once per name, font and box.
            if (src->labelSide != 6 * si || src->labelText != src->name || !(src->labelFont == font)) {
                // Adding a line appends to the arrangement, so the old glyphs have to go first.
                src->label.clear();
                src->label.addCurtailedLineOfText(font, ToJuceString(src->name), 0.0f, 0.0f,
                                                  static_cast<float>(6 * si), false);
                src->label.justifyGlyphs(0, src->label.getNumGlyphs(), 0.0f, 0.0f, static_cast<float>(6 * si),
                                         static_cast<float>(6 * si), juce::Justification::centred);
                src->labelSide = 6 * si;
                src->labelText = src->name;
                src->labelFont = font;
            }
            // The glyphs are laid out about a box at (0, 0) and merely shifted here, so a moving
            // source needs no new layout. With s = 30 the box is 180 pixels square and starts 90
            // pixels left of and above the icon's centre, which puts the name in the middle.
            src->label.draw(g, juce::AffineTransform::translation(static_cast<float>(TruncToInt(px - 3.0f * s)),
                                                                   static_cast<float>(TruncToInt(py - 3.0f * s))));
        }
    }
}

void PlaneComponent::PaintSourceRadius(juce::Graphics& g) {
    if (!HasFlag(kShowSourceRadius) || countSelectedSources() != 1)
        return;
    float rho = 0.0f;
    // Exactly one source is selected at this point, so the first match is the one wanted.
    for (const auto& s : sources)
        if (s->selected) {
            rho = s->radius;
            break;
        }
    const int P = proportionOfWidth(globalProportion);
    // This is the plane's half extent in pixels, used as the scale of the radius. With a width of
    // 600, P = 20 and zoom 1 it is 300 - 11 = 289, so a radius of 0.5 is drawn as 144.5 pixels
    // around the listener, not around the source.
    const float k = static_cast<float>(TruncToInt(static_cast<float>(getWidth() / 2) * zoom) -
                                       TruncToInt(static_cast<float>(P) / 2.0f + 1.0f));
    const float d = k * rho;
    if (!IsNearScreen(listener.screenX, listener.screenY) || !IsNearScreen(d, 0.0f))
        return;
    g.setColour(juce::Colour(0x9e4444ffu));
    g.fillEllipse(listener.screenX - d, listener.screenY - d, 2.0f * d, 2.0f * d);
}

void PlaneComponent::PaintRubberBand(juce::Graphics& g) {
    if (!rubberBandActive)
        return;
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.drawRect(rubberX, rubberY, rubberWidth, rubberHeight, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.15f));
    g.fillRect(rubberX, rubberY, rubberWidth, rubberHeight);
}

}  // namespace zorvogui
}  // namespace legacy
