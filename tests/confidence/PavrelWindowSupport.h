#pragma once

// Pavrel's windows in tests: the survey fixture on the clipboard, the
// engine's seed fixed, the plot font pinned, beeps counted, the program's
// exit replaced and the desktop handler recorded.

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QStringList>

#include <gtest/gtest.h>

#include "confidence/Beep.h"
#include "confidence/PavrelEngine.h"
#include "confidence/ui/MainForm.h"
#include "confidence/ui/PlotForm.h"
#include "core/base/HelpLauncher.h"

namespace pavrel::test {

// The fixture table as Morvex2 hands it over (CR LF, TABs).
inline QString SurveyTableText()
{
    QFile file(QStringLiteral(MORVEX_TEST_DATA_DIR "/confidence/survey2019.txt"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

inline QFont PinnedPlotFont()
{
    return QFont(QStringLiteral("DejaVu Sans"), 10);
}

class PavrelWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetBeepHook([this] { ++beeps; });
        SetDesktopHandler([this](const QString& path) {
            opened << path;
            return true;
        });
        engine.SetSeedSource([] { return 12345u; });
        engine.SetTraceSink({});
    }
    void TearDown() override
    {
        form.reset();
        SetBeepHook({});
        SetDesktopHandler({});
    }

    // The main window started with these arguments (the clipboard holding
    // the fixture for "-useclipboard").
    TMainForm& Start(const QStringList& arguments = {QStringLiteral("-useclipboard")},
                     const QString& clipboard = SurveyTableText())
    {
        QApplication::clipboard()->setText(clipboard);
        form = std::make_unique<TMainForm>(engine, arguments);
        form->SetTerminateHook([this](int code) { exitCode = code; });
        form->setFont(PinnedPlotFont());
        form->PlotForm().State().PlotFont = PinnedPlotFont();
        return *form;
    }

    PavrelEngine engine;
    std::unique_ptr<TMainForm> form;
    int beeps = 0;
    int exitCode = -1;
    QStringList opened;
};

}  // namespace pavrel::test
