/*
 * Including pvkernel.h first makes compilation fail if it lacks an include.
 */
#include "pvkernel.h"
#include <gtest/gtest.h>
TEST(KernelUmbrella, HeaderStandsAlone) { SUCCEED(); }
