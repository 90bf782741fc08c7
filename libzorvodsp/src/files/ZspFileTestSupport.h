// Test aid: a fresh temporary folder that is HOME and the working folder for the scope of a
// test, with the XDG base variables cleared; everything is restored and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace zsp::testing
{

// Sets an environment variable (or clears it with nullopt) and restores it on destruction.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(char const* name, std::optional<std::string> const& value) : m_name(name)
    {
        if (char const* const old = std::getenv(name))
            m_old = old;
        Set(value);
    }
    ~ScopedEnvironmentVariable() { Set(m_old); }
    ScopedEnvironmentVariable(ScopedEnvironmentVariable const&) = delete;
    ScopedEnvironmentVariable& operator=(ScopedEnvironmentVariable const&) = delete;

    void Set(std::optional<std::string> const& value)
    {
        if (value)
            setenv(m_name, value->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    char const* m_name;
    std::optional<std::string> m_old;
};

class TemporaryHomeTest : public ::testing::Test
{
protected:
    TemporaryHomeTest()
    {
        std::filesystem::create_directories(m_home);
        std::filesystem::create_directories(m_work);
        std::filesystem::current_path(m_work);
    }
    ~TemporaryHomeTest() override
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previousWorkingFolder, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }

    static std::filesystem::path MakeRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zsp-files-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        // Canonical, so that paths compare with what getcwd reports.
        return std::filesystem::canonical(pattern);
    }

    static void WriteText(std::filesystem::path const& path, std::string const& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(std::filesystem::path const& path)
    {
        std::ifstream stream(path, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    std::filesystem::path const m_previousWorkingFolder = std::filesystem::current_path();
    std::filesystem::path const m_root = MakeRoot();
    std::filesystem::path const m_home = m_root / "home";
    std::filesystem::path const m_work = m_root / "work";
    std::string const H = m_home.string();
    std::string const W = m_work.string();
    ScopedEnvironmentVariable m_homeVariable{"HOME", H};
    ScopedEnvironmentVariable m_dataHome{"XDG_DATA_HOME", std::nullopt};
    ScopedEnvironmentVariable m_cacheHome{"XDG_CACHE_HOME", std::nullopt};
};

} // namespace zsp::testing
