#pragma once
// What a painted plane shows, read from its pixels for the snapshot tests of the externals that
// draw it: its axes, the white of its texts and the green discs of its sources. Header only, for
// test programs that read the PNG files the externals write.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

namespace legacy {
namespace zorvogui {
namespace testing {

inline bool IsPureWhite(juce::Colour c) { return c.getRed() >= 250 && c.getGreen() >= 250 && c.getBlue() >= 250; }

// The green fill of the source icons (125, 255, 0 at its brightest).
inline bool IsSourceGreen(juce::Colour c) { return c.getGreen() > 150 && c.getBlue() < 80 && c.getRed() < 190; }

inline int CountWhiteIn(const juce::Image& image, juce::Rectangle<int> area) {
    area = area.getIntersection(image.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) n += IsPureWhite(image.getPixelAt(x, y)) ? 1 : 0;
    return n;
}

// The plane's origin on the screen: the column and the row (within the area) most of whose pixels
// are white, the two axes.
inline juce::Point<int> AxesCrossing(const juce::Image& image, juce::Rectangle<int> area) {
    area = area.getIntersection(image.getBounds());
    int bestX = area.getX(), bestY = area.getY(), mostX = -1, mostY = -1;
    for (int x = area.getX(); x < area.getRight(); ++x) {
        const int n = CountWhiteIn(image, {x, area.getY(), 1, area.getHeight()});
        if (n > mostX) mostX = n, bestX = x;
    }
    for (int y = area.getY(); y < area.getBottom(); ++y) {
        const int n = CountWhiteIn(image, {area.getX(), y, area.getWidth(), 1});
        if (n > mostY) mostY = n, bestY = y;
    }
    return {bestX, bestY};
}

// The bounding boxes of the connected patches of source green of at least `smallest` pixels: one
// per source disc drawn.
inline std::vector<juce::Rectangle<int>> SourceDiscs(const juce::Image& image, int smallest = 20) {
    const int W = image.getWidth(), H = image.getHeight();
    std::vector<char> seen(static_cast<size_t>(W * H), 0);
    std::vector<juce::Rectangle<int>> discs;
    std::vector<juce::Point<int>> stack;
    for (int y0 = 0; y0 < H; ++y0) {
        for (int x0 = 0; x0 < W; ++x0) {
            if (seen[static_cast<size_t>(y0 * W + x0)] || !IsSourceGreen(image.getPixelAt(x0, y0))) continue;
            int count = 0, left = x0, right = x0, top = y0, bottom = y0;
            stack.assign(1, {x0, y0});
            seen[static_cast<size_t>(y0 * W + x0)] = 1;
            while (!stack.empty()) {
                const juce::Point<int> p = stack.back();
                stack.pop_back();
                ++count;
                left = std::min(left, p.x), right = std::max(right, p.x);
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
                for (const juce::Point<int> q : {p.translated(1, 0), p.translated(-1, 0), p.translated(0, 1), p.translated(0, -1)}) {
                    if (q.x < 0 || q.y < 0 || q.x >= W || q.y >= H || seen[static_cast<size_t>(q.y * W + q.x)]) continue;
                    if (!IsSourceGreen(image.getPixelAt(q.x, q.y))) continue;
                    seen[static_cast<size_t>(q.y * W + q.x)] = 1;
                    stack.push_back(q);
                }
            }
            if (count >= smallest) discs.emplace_back(left, top, right - left + 1, bottom - top + 1);
        }
    }
    return discs;
}

}  // namespace testing
}  // namespace zorvogui
}  // namespace legacy
