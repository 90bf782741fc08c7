#include "newviewer/ViewerIcons.h"

#include "common/ZguiCommon.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace viewer
{

std::string IconLook(char const* kind, juce::Colour const& colour, bool muted)
{
    return std::string(kind) + " " + colour.toString().toStdString() + (muted ? " muted" : "");
}

std::shared_ptr<juce::Drawable const> SharedIcon(std::string const& look, std::function<zsp::String()> const& svg)
{
    // The icons in use, by their look; those no element holds any more are dropped now and then,
    // so the table stays about as large as the number of different looks on screen.
    static std::unordered_map<std::string, std::weak_ptr<juce::Drawable const>> icons;
    static std::size_t sweepAt = 64;
    static std::mutex guard; // elements are made on the message thread; held against any other
    std::lock_guard<std::mutex> const lock(guard);
    if (auto const found = icons.find(look); found != icons.end())
        if (std::shared_ptr<juce::Drawable const> icon = found->second.lock())
            return icon;
    std::shared_ptr<juce::Drawable const> icon(zgui::CreateDrawableFromSVG(svg()));
    if (icon == nullptr)
        return icon;
    icons[look] = icon;
    if (icons.size() >= sweepAt)
    {
        for (auto it = icons.begin(); it != icons.end();)
            it = it->second.expired() ? icons.erase(it) : std::next(it);
        sweepAt = 2 * icons.size() + 64;
    }
    return icon;
}

} // namespace viewer
