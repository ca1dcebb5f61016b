#pragma once

// Fish of both sexes with gonadal stages (1 to 4 staged, 3 and up mature),
// one record per fish, lengths in cm; the maturity kinds and the ogive
// run over them.

#include <array>

#include "analyses/MaturityChart.h"
#include "analyses/MaturityDiagram.h"
#include "tests/analyses/ExportFixture.h"

using MatureCounts = std::array<int, 10>;
inline const MatureCounts kFemales = {0, 1, 1, 2, 4, 6, 7, 9, 9, 10};
inline const MatureCounts kMales = {0, 0, 1, 1, 3, 5, 7, 9, 10, 10};
inline const MatureCounts kFallingMales = {10, 10, 9, 7, 5, 3, 1, 1, 0, 0};

class OgiveFixture : public ExportSurveyFixture
{
public:
    explicit OgiveFixture(const QString& localeName = QStringLiteral("en_US")) : ExportSurveyFixture(localeName)
    {
        AMxProjectProperties* properties = Project()->GetProperties();
        properties->SetFirstGonadalStage(1);
        properties->SetGonadalStages(4);
    }

    // Staged fish of one sex, one record each, Staged per class from 15 cm.
    void AddFish(const char* sex, const MatureCounts& mature, int staged = 10)
    {
        for (int c = 0; c < 10; ++c)
            AddFishAt(sex, 15 + c, staged, mature[static_cast<size_t>(c)]);
    }
    // Count fish of one sex at one length, Mature of them mature (stage 3),
    // the others stage 1.
    void AddFishAt(const char* sex, int length, int count, int mature)
    {
        AddStagedFish(sex, length, "3", mature);
        AddStagedFish(sex, length, "1", count - mature);
    }
    // Count fish of one stage ("-1": not staged).
    void AddStagedFish(const char* sex, int length, const char* stage, int count,
                       const char* relativeEffort = "100")
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        for (int fish = 0; fish < count; ++fish) {
            ds.Append();
            ds.SetAsFloat(Field("Date"), EncodeDate(2004, 3, 1));
            Set("Station", QStringLiteral("1"));
            Set("Species", species);
            Set("Gear", QStringLiteral("GN"));
            Set("Mesh", QStringLiteral("50"));
            Set("Relative effort", QString::fromLatin1(relativeEffort));
            Set("Duration", QStringLiteral("1"));
            Set("Setting type", QStringLiteral("0"));
            Set("Number", QStringLiteral("1"));
            Set("Length", QString::number(length));
            Set("Weight", QStringLiteral("100"));
            Set("Sex", QString::fromLatin1(sex));
            Set("Gonadal stage", QString::fromLatin1(stage));
            Set("Stratum", QStringLiteral("0"));
            Set("Rank", QStringLiteral("0"));
            ds.Post();
        }
    }
    // A new analysis of a kind, preset.
    template <class T>
    T* NewKind()
    {
        auto* made = CreateNode<T>({.Owner = owner.get()}, owner.get());
        analysis = made;
        return made;
    }
    // Rows by length in classes of 1 cm, columns by stage with "%MAT",
    // pages "Males" and "Females"; run.
    MxCatchAnalysis* Run()
    {
        analysis = CreateNode<MxCatchAnalysis>({.Owner = owner.get()}, owner.get());
        analysis->SetLowestMatureStage(3);
        analysis->SetMakeDefaultCharts(false);
        MxAxisInfo* rows = analysis->Axis(0);
        rows->SetGroupField(Field("Length"));
        rows->SetIntervalKind(MxIntervalKind::Fixed);
        rows->SetFixedInterval(1);
        rows->SetExcludeUnknown(true);
        rows->SetShowEmptyIntervals(true);
        MxAxisInfo* columns = analysis->Axis(1);
        columns->SetGroupField(Field("Gonadal stage"));
        columns->SetExcludeUnknown(true);
        columns->AddVariable(Key(vkMaturity, msSum), QStringLiteral("%MAT"), false);
        MxAxisInfo* pages = analysis->Axis(2);
        pages->SetGroupField(Field("Sex"));
        pages->SetIntervalKind(MxIntervalKind::User);
        MxUserInterval males, females;
        males.Label = QStringLiteral("Males");
        males.From = males.To = QStringLiteral("M");
        females.Label = QStringLiteral("Females");
        females.From = females.To = QStringLiteral("F");
        pages->SetUserIntervals({males, females});
        pages->SetExcludeUnknown(true);
        pages->AddVariable(Key(vkIndividuals, msSum), QStringLiteral("Number"), false);
        analysis->RunAnalysis();
        return analysis;
    }
    MxMaturityChart* Ogive()
    {
        MxMaturityChart* chart = BuildOgiveChart(analysis->GetChartManager(), nullptr);
        chart->UpdateSeries();
        return chart;
    }
    MxMaturityDiagram* DiagramOf(MxMaturityChart* chart)
    {
        MxMaturityDiagram* diagram = MxMaturityDiagram::Make(analysis->GetDiagramManager());
        diagram->AddLink(chart, true);
        return diagram;
    }

    // The species of the fish added next.
    QString species = QStringLiteral("12");

private:
    void Set(const char* caption, const QString& text)
    {
        data->GetDataset()->SetFieldText(Field(caption), text);
    }
};

