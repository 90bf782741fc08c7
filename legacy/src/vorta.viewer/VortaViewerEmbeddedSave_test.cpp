// The embedded viewer's creation from a box dictionary: refused without "numsources", and a
// box saved with "jsave" (attributes in alphabetical order) restoring a new box.
#include "VortaViewerObject.h"

#include <gtest/gtest.h>
#include <maxsdk_host.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace legacy {
// vorta_viewer_embedded_new allocates from this pointer, so it has to be set before a test creates
// a box.
extern t_class* vorta_viewer_embedded_class;

namespace {

class EmbeddedSave : public ::testing::Test {
protected:
    // The null test keeps the registration to one per process, even when the suite is set up
    // again.
    static void SetUpTestSuite() {
        if (vorta_viewer_embedded_class == nullptr)
            vorta_viewer_embedded_class = vorta_viewer_register_class(
                "vorta.viewer.embedded", true, reinterpret_cast<method>(&vorta_viewer_embedded_new),
                reinterpret_cast<method>(&vorta_viewer_embedded_free), sizeof(vorta_viewer_t));
    }
    // The sink holds a pointer to this fixture, which is why TearDown must detach it before the
    // fixture goes away.
    void SetUp() override {
        maxsdk::host::setLineSink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        });
    }
    void TearDown() override {
        // Pending main-thread work runs while the sink is still attached, so its lines are kept
        // here and not lost.
        maxsdk::host::serviceMainThread();
        maxsdk::host::setLineSink(nullptr);
    }
    // Reading also empties the captured lines, so a second call reports just what was posted since
    // the first.
    std::vector<std::string> errors() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind("error ", 0) == 0) found.push_back(line);
        lines.clear();
        return found;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_F(EmbeddedSave, ADictionaryWithoutNumsourcesIsRefused) {
    t_dictionary* d = dictionary_new();
    dictionary_appendlong(d, gensym("numspeakers"), 2);
    t_atom holder;
    atom_setobj(&holder, d);
    // The refusal returns null after the half-built object is released; the dictionary still
    // belongs to the test, which frees it below.
    EXPECT_EQ(vorta_viewer_embedded_new(gensym("vorta.viewer.embedded"), 1, &holder), nullptr);
    EXPECT_EQ(errors(), (std::vector<std::string>{"error vorta.viewer.embedded: dictionary dont have entry for numsources",
                                                  "error vorta.viewer.embedded: error parsing dictionary"}));
    object_free(d);
}

// Values travel from box text to a first box, through jsave into a dictionary, and from there into
// a second box.
TEST_F(EmbeddedSave, SavedAttributesRestoreANewBox) {
    std::vector<t_atom> box;
    std::string error;
    ASSERT_TRUE(maxsdk::host::parseText("@numsources 2 @numspeakers 3 @format xyz @zoom 2 @layout topbottom", box, error));
    auto* first = reinterpret_cast<vorta_viewer_t*>(maxsdk::host::newObject(vorta_viewer_embedded_class, box, error));
    ASSERT_NE(first, nullptr) << error;
    maxsdk::host::serviceMainThread();
    vorta_viewer_embedded_jsave(first, nullptr);  // no dictionary: nothing
    t_dictionary* saved = dictionary_new();
    vorta_viewer_embedded_jsave(first, saved);
    long n = 0;
    t_symbol** keys = nullptr;
    ASSERT_EQ(dictionary_getkeys(saved, &n, &keys), MAX_ERR_NONE);
    std::vector<std::string> names;
    for (long i = 0; i < n; ++i) names.emplace_back(keys[i]->s_name);
    dictionary_freekeys(saved, n, keys);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // "aperture" was not given in the box text, so its presence shows that unchanged attributes
    // are saved too.
    for (const char* name : {"format", "layout", "numsources", "numspeakers", "zoom", "aperture"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // Window settings and the class description must stay out of a saved box.
    for (const char* name : {"width", "windowtitle", "classdescription"})
        EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
    // The first box goes before the second is made, so the values checked below can come from the
    // dictionary alone.
    maxsdk::host::freeObject(&first->ob);

    t_atom holder;
    atom_setobj(&holder, saved);
    vorta_viewer_t* second = vorta_viewer_embedded_new(gensym("vorta.viewer.embedded"), 1, &holder);
    ASSERT_NE(second, nullptr);
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(second->numsources, 2);
    EXPECT_EQ(second->numspeakers, 3);
    EXPECT_STREQ(second->format->s_name, "xyz");
    EXPECT_STREQ(second->layout->s_name, "topbottom");
    EXPECT_EQ(second->zoom, 2.0f);
    // Nothing has emptied the lines earlier in this test, so this covers both boxes and the save.
    EXPECT_TRUE(errors().empty());
    object_free(&second->ob);
    object_free(saved);
}

}  // namespace
}  // namespace legacy
