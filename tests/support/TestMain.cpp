// The main of every test program: a GUI application on the offscreen
// platform, a per-user data folder of its own (no INI file of the real
// home is read or written), and for every test a pinned en_US locale, a
// fresh strict message service and the process-wide hooks put back as they
// were when it ends, so that tests pass in any order in one process.
#include <memory>

#include <QApplication>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/base/ProcessHooks.h"
#include "tests/support/ScopedDataHome.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

class PerTestStateListener : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        m_hooks = std::make_unique<ScopedProcessHooks>();
        m_service = std::make_unique<ScriptedMessageService>();
        MessageService::install(m_service.get());
        LocaleSettings::install(LocaleSettings::fromLocale(QLocale(QStringLiteral("en_US"))));
    }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (m_service && m_service->pending() > 0)
            ADD_FAILURE() << info.name() << " left " << m_service->pending()
                          << " scripted answer(s) unused";
        if (m_service && MessageService::installed() == m_service.get())
            MessageService::install(nullptr);
        m_service.reset();
        m_hooks.reset();
    }

private:
    std::unique_ptr<ScopedProcessHooks> m_hooks;
    std::unique_ptr<ScriptedMessageService> m_service;
};

}  // namespace

// The sanitizer settings of every test program, however it is started,
// so that a run by hand behaves as the one of ctest.  No leak check at
// exit: the print and platform plugins keep per-thread state to the end,
// and the leak checker has been seen to crash reading it.  A variable set
// by hand still wins.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:abort_on_error=1:max_allocation_size_mb=1024";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ScopedDataHome dataHome;
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestStateListener);
    return RUN_ALL_TESTS();
}
