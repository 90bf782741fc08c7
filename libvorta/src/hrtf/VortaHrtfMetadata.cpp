#include "hrtf/VortaHrtfMetadata.h"

namespace Vorta
{

HrtfMetadata const& HrtfMetadata::Empty()
{
    static HrtfMetadata const empty;
    return empty;
}

} // namespace Vorta
