#include "osc/ZspOscLimits.h"

namespace zsp
{

String OscLimits::Preview(std::string_view text)
{
    constexpr std::size_t kShown = 64;
    if (text.size() <= kShown)
        return "\"" + String(text) + "\"";
    // Cut before a character, not inside one.
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + String(text.substr(0, cut)) + " ...\"";
}

} // namespace zsp
