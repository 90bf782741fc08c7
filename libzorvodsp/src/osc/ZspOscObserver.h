// Told of OSC state changes by the object it watches (SendToObservers); not owned by it.
#pragma once

namespace zsp
{

class OscBundle;

class OscObserver
{
public:
    virtual ~OscObserver() = default;
    virtual void OscStateChanged(OscBundle const& bundle) = 0;
};

} // namespace zsp
