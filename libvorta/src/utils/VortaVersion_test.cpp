/*
 * Checks the version text at two levels: the formatter with fixed years, then the three record
 * getters with the real current year. The build stamp differs between builds, so the first test
 * takes it from ApiInfos and the second checks only its form.
 */
#include "utils/VortaVersion.h"

#include "common/ZspApiInfos.h"
#include "common/ZspDate.h"
#include "common/ZspTextPatternTestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(VortaVersion, Text)
{
    std::string const build = zsp::ApiInfos::GetBuildDateNicelyFormatted().GetStdString();
    EXPECT_EQ(Vorta::FormatVersionText({5, 1, 2}, 2015, 2026),
              "version 5.1.2 -- 32-bit float -- x64 -- Build " + build + " -- (c) Zorvo 2015-2026");
    // Both years are written even when they are the same.
    EXPECT_EQ(Vorta::FormatVersionText({0, 4, 4}, 2016, 2016),
              "version 0.4.4 -- 32-bit float -- x64 -- Build " + build + " -- (c) Zorvo 2016-2016");
}

TEST(VortaVersion, Records)
{
    std::string const thisYear = std::to_string(zsp::Date::GetCurrentYear());
    struct Row
    {
        zsp::String text;
        std::string prefix;
        std::string years;
    };
    Row const rows[] = {
        {Vorta::Vorta5MaxMspVersion::GetVersionAsString(), "version 5.1.2 -- 32-bit float -- x64 -- Build ", "2015-" + thisYear},
        {Vorta::VarixVersion::GetVersionAsString(), "version 0.4.4 -- 32-bit float -- x64 -- Build ", "2016-" + thisYear},
        {Vorta::KaleidorVersion::GetVersionAsString(), "version 1.3.5 -- 32-bit float -- x64 -- Build ", "2015-" + thisYear},
    };
    for (Row const& row : rows)
    {
        std::string const text = row.text.GetStdString();
        // Searching back from position 0 can match only at the start, so this is a prefix test. A
        // mismatch ends the test here, before substr could throw on a text shorter than the
        // prefix.
        ASSERT_EQ(text.rfind(row.prefix, 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(" -- (c) Zorvo " + row.years)) << text;
        // A stamp such as "13 Jun 2019 11h07m33" is 20 characters long.
        std::string const build = text.substr(row.prefix.size(), 20);
        EXPECT_TRUE(zsp::test::IsBuildDate(build)) << text;
    }
}
