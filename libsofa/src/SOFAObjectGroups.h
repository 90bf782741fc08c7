// The three variables (position, up, view) of one kind of object placed by a SOFA file: the
// listener, the sources, the receivers (ears) and the emitters. The four classes share one
// design: the position must be valid with its type and units; an up vector, when present, must
// come with a valid view vector. They hold handles into the open file, never values.
#pragma once

#include "SOFAPosition.h"

#include <ncVar.h>

#include <cstddef>

namespace sofa
{
namespace details
{

class ObjectGroup
{
public:
    ObjectGroup(netCDF::NcVar const& position, netCDF::NcVar const& up, netCDF::NcVar const& view)
        : m_position(position), m_up(up), m_view(view), m_hasUp(!up.isNull()), m_hasView(!view.isNull())
    {
    }

    bool IsValid() const;

protected:
    // Present, and valid without (up) or with (view) the type and units test.
    bool hasUp() const { return m_hasUp && m_up.IsValid(false); }
    bool hasView() const { return m_hasView && m_view.IsValid(true); }

    PositionVariable m_position;
    PositionVariable m_up;
    PositionVariable m_view;
    bool m_hasUp;
    bool m_hasView;
};

} // namespace details

class Listener : public details::ObjectGroup
{
public:
    using ObjectGroup::ObjectGroup;
    bool HasListenerUp() const { return hasUp(); }
    bool HasListenerView() const { return hasView(); }
    bool ListenerPositionHasDimensions(std::size_t dim1, std::size_t dim2) const
    {
        return m_position.HasDimensions(dim1, dim2);
    }
    bool ListenerUpHasDimensions(std::size_t dim1, std::size_t dim2) const { return m_up.HasDimensions(dim1, dim2); }
    bool ListenerViewHasDimensions(std::size_t dim1, std::size_t dim2) const
    {
        return m_view.HasDimensions(dim1, dim2);
    }
};

class Source : public details::ObjectGroup
{
public:
    using ObjectGroup::ObjectGroup;
    bool HasSourceUp() const { return hasUp(); }
    bool HasSourceView() const { return hasView(); }
    bool SourcePositionHasDimensions(std::size_t dim1, std::size_t dim2) const
    {
        return m_position.HasDimensions(dim1, dim2);
    }
    bool SourceUpHasDimensions(std::size_t dim1, std::size_t dim2) const { return m_up.HasDimensions(dim1, dim2); }
    bool SourceViewHasDimensions(std::size_t dim1, std::size_t dim2) const { return m_view.HasDimensions(dim1, dim2); }
};

class Receiver : public details::ObjectGroup
{
public:
    using ObjectGroup::ObjectGroup;
    bool HasReceiverUpVariable() const { return hasUp(); }
    bool HasReceiverViewVariable() const { return hasView(); }
    bool ReceiverPositionHasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3) const
    {
        return m_position.HasDimensions(dim1, dim2, dim3);
    }
    bool ReceiverUpHasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3) const
    {
        return m_up.HasDimensions(dim1, dim2, dim3);
    }
    bool ReceiverViewHasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3) const
    {
        return m_view.HasDimensions(dim1, dim2, dim3);
    }
};

class Emitter : public details::ObjectGroup
{
public:
    using ObjectGroup::ObjectGroup;
    bool HasEmitterUpVariable() const { return hasUp(); }
    bool HasEmitterViewVariable() const { return hasView(); }
    bool EmitterPositionHasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3) const
    {
        return m_position.HasDimensions(dim1, dim2, dim3);
    }
    bool EmitterUpHasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3) const
    {
        return m_up.HasDimensions(dim1, dim2, dim3);
    }
    bool EmitterViewHasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3) const
    {
        return m_view.HasDimensions(dim1, dim2, dim3);
    }
};

} // namespace sofa
