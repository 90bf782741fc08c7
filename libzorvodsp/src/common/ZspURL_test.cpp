#include "common/ZspURL.h"

#include <gtest/gtest.h>

using zsp::String;
using zsp::URL;

TEST(URL, WebAddressOrFilePath)
{
    struct Row
    {
        char const* text;
        bool web;
    };
    Row const rows[] = {
        {"HTTP://x", true},
        {"https://example.org/hrtf.sofa", true},
        {"Ftp:anything at all", true},
        {"a.b.cd/x", true},
        {"a.b.c/", true},
        {"www.example.com/data/set.sofa", true},
        {"a.b.cd", false},   // no slash: no host part
        {"a.b.info/", false}, // four-letter ending
        {"/data/file.sofa", false},
        {"a.b.cd/@", false},
        {"@a.b.cd/", false},
        {"a.b.cd /", false},
        {"abc/def.sofa", false}, // the dot is after the first slash
        {"a./x", false},        // empty ending
        {"", false},
        {"http", false},
    };
    for (auto const& row : rows)
        EXPECT_EQ(URL::IsProbablyAWebsiteURL(String(row.text)), row.web) << row.text;
}
