/*
 * Forwards library start-up to zsp::ApiInfos and returns its result unchanged.
 */
#include "utils/VortaApiInfos.h"

#include "common/ZspApiInfos.h"

namespace Vorta
{

bool ApiInfos::InitializeLibrary()
{
    return zsp::ApiInfos::InitializeLibrary();
}

} // namespace Vorta
