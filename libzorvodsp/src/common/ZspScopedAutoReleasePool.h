// The autorelease scope that calls into the platform's object frameworks need (trash, copy,
// clipboard): objects released by those calls are freed when the scope ends.
#pragma once

#include "OsServices.h"

namespace zsp
{

class ScopedAutoReleasePool
{
public:
    ScopedAutoReleasePool() = default;
    ~ScopedAutoReleasePool() = default;
    ScopedAutoReleasePool(ScopedAutoReleasePool const&) = delete;
    ScopedAutoReleasePool& operator=(ScopedAutoReleasePool const&) = delete;

private:
    osservices::AutoreleasePool m_pool;
};

} // namespace zsp
