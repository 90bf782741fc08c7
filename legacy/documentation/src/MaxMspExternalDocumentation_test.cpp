/*
 * Checks the catalogue against its real tables: the listed names and ids, the message texts, and
 * the exact output on the standard error stream. Results of the string and const char* getters are
 * compared with the same texts or with each other, so that both paths stay in step. Capturing the
 * stream pins down which lookups must be silent and which must report.
 */
#include "MaxMspExternalDocumentation.h"

#include <memory>

#include <gtest/gtest.h>

namespace legacy::Vorta {
namespace {

using zorvodsp::String;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(LegacyCatalogue, DeliveredExternals) {
    struct Case {
        const char* name;
        int id;
        const char* digest;
    } cases[] = {
        {"zorvoverb~", 66, "Room reverberator."},
        {"zorvoverb~.control", 67, "Control interface for zorvoverb~."},
        {"vorta.viewer", 140, "Sources and speakers visualization and manipulation."},
        {"vorta.viewer.embedded", 141, "Sources and speakers visualization and manipulation."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetExternalId(c.name), c.id);
        std::unique_ptr<MaxMspExternalDocumentation> record(CreateExternalDocumentation(c.name));
        // ASSERT rather than EXPECT, because the next line dereferences the record.
        ASSERT_TRUE(record);
        EXPECT_EQ(record->GetId(), c.id);
        EXPECT_EQ(GetExternalDigestString(c.name), c.digest);
        EXPECT_STREQ(GetExternalDigest(c.name), c.digest);
    }
    EXPECT_EQ(GetExternalDescriptionString("zorvoverb~"),
              "zorvoverb is a room reverberator with a 'low level' control interface.");
    // This external uses one sentence as both description and digest.
    EXPECT_EQ(GetExternalDescriptionString("zorvoverb~.control"), GetExternalDigestString("zorvoverb~.control"));
    EXPECT_EQ(GetExternalDescriptionString("vorta.viewer.embedded"), GetExternalDescriptionString("vorta.viewer"));
    // The comma matters: without it a list starting with vorta.viewer.embedded would pass too.
    EXPECT_TRUE(GetExternalSeeAlsoString("vorta.viewer.embedded").StartsWith("vorta.viewer,"));
    EXPECT_TRUE(GetExternalSeeAlsoString("zorvoverb~").StartsWith("zorvoverb~.control, vorta.vorta~"));
    EXPECT_EQ(String(GetExternalSeeAlso("vorta.viewer")), GetExternalSeeAlsoString("vorta.viewer"));
    EXPECT_EQ(MaxMspExternalDocumentation::GetIdentifier(), 32);
}

TEST(LegacyCatalogue, UnknownNames) {
    CaptureStderr();
    // Near misses: a different case of the first letter, a trailing space and an unlisted name.
    // They pin exact matching, with no trimming or case folding.
    for (const char* name : {"Zorvoverb~", "zorvoverb~ ", "vorta.other"}) {
        EXPECT_EQ(CreateExternalDocumentation(name), nullptr);
        EXPECT_TRUE(GetExternalDigestString(name).IsEmpty());
        EXPECT_TRUE(GetExternalDescriptionString(name).IsEmpty());
        EXPECT_STREQ(GetExternalSeeAlso(name), "");
    }
    EXPECT_EQ(GetCapturedStderr(), "");  // the text getters are silent
    // The previous capture ended when its text was fetched, so the reporting lookup needs a new
    // one.
    CaptureStderr();
    EXPECT_EQ(GetExternalId("vorta.other"), 0);
    EXPECT_EQ(GetCapturedStderr(), "unknwon external : vorta.other\n\n");
    EXPECT_EQ(CreateExternalDocumentationById(0), nullptr);
    EXPECT_EQ(CreateExternalDocumentationById(149), nullptr);
    EXPECT_EQ(CreateExternalDocumentationById(-1), nullptr);
}

TEST(LegacyCatalogue, MethodTexts) {
    EXPECT_EQ(GetMethodDocumentationString("loudspeakers"),
              "the <m> loudspkeakers </m> message is an alias to the <m> speakers </m> message.");
    EXPECT_EQ(GetMethodDocumentationString("loudspeaker"),
              "the <m> loudspkeaker </m> message is an alias to the <m> speaker </m> message.");
    const String speaker = GetMethodDocumentationString("speaker");
    EXPECT_TRUE(speaker.StartsWith("the <m> speaker </m> message sets one speaker property. <br/>syntax : speaker "
                                   "[index] [property] [value] <br/>Examples : <br/>"));
    // Together with the checks of the start and the end, the length bound catches a large gap in
    // the middle of the long joined text.
    EXPECT_GT(speaker.GetLength(), 1200);
    EXPECT_TRUE(speaker.EndsWith("with Vorta v3.x orientation. <br/>"));
    for (const char* name : {"speakers", "listener", "open", "wclose", "info", "clear"})
        EXPECT_TRUE(GetMethodDocumentationString(name).IsNotEmpty()) << name;
    EXPECT_STREQ(GetMethodDocumentation("wclose"), "closes the Graphical User Interface window.");
    EXPECT_EQ(String(GetExternalMethodDocumentation("open")), GetMethodDocumentationString("open"));
    CaptureStderr();
    EXPECT_TRUE(GetMethodDocumentationString("Speaker").IsEmpty());
    // One line end here, from std::endl, against two in the message for an unknown external.
    EXPECT_EQ(GetCapturedStderr(), "unknwon method : Speaker\n");
}

}  // namespace
}  // namespace legacy::Vorta
