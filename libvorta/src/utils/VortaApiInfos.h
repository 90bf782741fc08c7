// Start-up of the spatialisation library, called once per process by the Max wrapper.
#pragma once

namespace Vorta
{

class ApiInfos
{
public:
    // Starts the signal-processing library (zsp::ApiInfos::InitializeLibrary) and returns its
    // result; the spatialisation library needs nothing of its own.
    static bool InitializeLibrary();
};

} // namespace Vorta
