#include "SOFAObjectGroups.h"

namespace sofa
{
namespace details
{

bool ObjectGroup::IsValid() const
{
    if (!m_position.IsValid(true))
        return false;
    if (!m_hasUp)
        return true; // the view vector is then not looked at
    if (!m_up.IsValid(false))
        return false;
    if (!m_hasView) // an up vector needs a view vector
        return false;
    return m_view.IsValid(true);
}

} // namespace details
} // namespace sofa
