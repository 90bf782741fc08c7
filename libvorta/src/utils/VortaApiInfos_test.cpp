/*
 * Checks that start-up through the Vorta wrapper reports success.
 */
#include "utils/VortaApiInfos.h"

#include <gtest/gtest.h>

TEST(VortaApiInfos, StartsTheSignalProcessingLibrary)
{
    EXPECT_TRUE(Vorta::ApiInfos::InitializeLibrary());
}
