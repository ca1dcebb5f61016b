#pragma once

// A stretch of a test run under a process locale, as the programs run on a
// desktop of that language (QApplication takes the C runtime's locale from
// the environment); the locale before is put back at the end.

#include <clocale>
#include <string>

#include <gtest/gtest.h>

class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale(const char* name)
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        m_saved = current ? current : "C";
        const bool set = std::setlocale(LC_ALL, name) != nullptr;
        EXPECT_TRUE(set) << "locale " << name << " is not installed (tools/install-deps makes it)";
    }
    ~ScopedProcessLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

private:
    std::string m_saved;
};
