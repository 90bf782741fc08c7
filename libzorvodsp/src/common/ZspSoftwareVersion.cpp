#include "common/ZspSoftwareVersion.h"

namespace zsp
{

String SoftwareVersion::ToString() const
{
    String text(major);
    text << "." << String(minor) << "." << String(patch);
    return text;
}

} // namespace zsp
