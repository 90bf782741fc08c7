/*
 * Checks that a NotifierConsole posts the panner factory's failures in its object's name while it
 * exists and no longer once it is destroyed. MissingCreator provokes the failure by taking one
 * creator out of the factory for a scope. The fixture gathers console lines through a sink, and
 * the test empties them with take between the two attempts.
 */
#include "MaxWrapperListeners.h"

#include "pan/VortaPan.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Vorta::Pan;

namespace
{

t_class* listenerClass = nullptr;

void* listenerNew(t_symbol*, long, t_atom*) { return object_alloc(listenerClass); }

// A creator left out of the panner factory for the life of the scope: asking for its type is
// then a factory failure.
class MissingCreator
{
public:
    // RegisterCreator returns the creator it replaces, so registering null both removes the entry
    // and yields the value the destructor puts back.
    MissingCreator(Pan::Type type, Pan::SubType role)
        : type(type), role(role), saved(Pan::RegisterCreator(type, role, nullptr))
    {
    }
    ~MissingCreator() { Pan::RegisterCreator(type, role, saved); }
    // A copy would register the saved creator a second time, at the end of its own life.
    MissingCreator(MissingCreator const&) = delete;
    MissingCreator& operator=(MissingCreator const&) = delete;

private:
    Pan::Type type;
    Pan::SubType role;
    Pan::Creator saved;
};

class NotifierConsoleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        maxsdk::host::configure({});
        listenerClass =
            class_new("maxmsp.notifier.test", (method)listenerNew, nullptr, sizeof(t_object), nullptr, A_GIMME, 0);
    }

    void SetUp() override
    {
        box = static_cast<t_object*>(listenerNew(nullptr, 0, nullptr));
        maxsdk::host::setLineSink([this](std::string_view line) {
            // The sink and take share this mutex, so the lines are not moved out while one is
            // being appended.
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
    }
    void TearDown() override
    {
        // Cleared before the box is freed, so lines posted by the freeing are not collected.
        maxsdk::host::setLineSink(nullptr);
        object_free(box);
    }

    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        // The move leaves the member empty, so the next take returns later lines only.
        return std::move(lines);
    }

    static bool contains(std::vector<std::string> const& lines, std::string const& text)
    {
        for (std::string const& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    t_object* box = nullptr;
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_F(NotifierConsoleTest, PanFactoryFailuresReachTheBoxWhileAttached)
{
    // The console puts "error" and the class name in front; PostNotification adds "error occurred:
    // " because the factory's text does not start with "when processing ".
    std::string const failure = "error maxmsp.notifier.test: error occurred: Pan::Create: no panner is available for "
                                "the panning type \"vbap\" (direct); the panner outputs silence";
    // Compared with the count at the start, since the factory's notifier is shared and may already
    // have listeners.
    unsigned long const before = Pan::GetFactoryNotifier().GetNumListeners();
    // Declared outside the inner block so that the creator is still missing for the second
    // attempt, after the console is gone.
    MissingCreator const missing(Pan::Type::Vbap, Pan::SubType::Direct);
    {
        maxmsp::NotifierConsole const console(box, Pan::GetFactoryNotifier());
        EXPECT_EQ(Pan::GetFactoryNotifier().GetNumListeners(), before + 1);
        std::unique_ptr<Pan> const panner(Pan::Create(1, 4, Pan::Type::Vbap, Pan::SubType::Direct));
        std::vector<std::string> const posted = take();
        EXPECT_TRUE(contains(posted, failure)) << ::testing::PrintToString(posted);
    }
    // Detached: the next failure no longer reaches the box.
    EXPECT_EQ(Pan::GetFactoryNotifier().GetNumListeners(), before);
    std::unique_ptr<Pan> const panner(Pan::Create(1, 4, Pan::Type::Vbap, Pan::SubType::Direct));
    EXPECT_FALSE(contains(take(), failure));
}

} // namespace
