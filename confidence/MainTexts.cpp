/*
 * Builds the main window's captions and status texts from the sample table and the selected group,
 * computing them afresh on each call. The selected group's text goes into two of the distribution
 * captions, and the test for row limits decides whether the status ranges are filled. The returned
 * texts don't follow later changes, so they have to be built again after the table or the
 * selection changes.
 */
#include "confidence/MainTexts.h"

#include "confidence/Functions.h"
#include "confidence/PavrelEngine.h"

namespace pavrel {

QString MainCaption(const SampleStore& s)
{
    // The file name is tested first, so it shows even when the table has no groups.
    if (!s.FileName.isEmpty())
        return QStringLiteral("Morvex confidence limits [") + s.FileName + QStringLiteral("]");
    if (s.GroupCount > 0)
        return QStringLiteral("Morvex confidence limits [Pasted from clipboard]");
    return QStringLiteral("Morvex confidence limits ");
}

bool RunActionsEnabled(const SampleStore& s)
{
    return s.GroupCount > 0;
}

bool HasRowLimits(const SampleStore& s)
{
    return s.XLabel1.compare(QLatin1String("dummy"), Qt::CaseInsensitive) != 0;
}

QString GroupColumnCaption(const SampleStore& s)
{
    if (s.GroupUnit.isEmpty())
        return s.GroupLabel;
    return s.GroupLabel + QStringLiteral(" (") + s.GroupUnit + QStringLiteral(")");
}

QString SelectedGroupText(PavrelEngine& engine)
{
    SampleStore& s = engine.Sample();
    if (s.GroupLabel.isEmpty())
        return QStringLiteral("Observations");
    return s.GroupNames.Get(engine.Settings().SelectedGroup);
}

DistributionCaptions BuildDistributionCaptions(PavrelEngine& engine)
{
    const SampleStore& s = engine.Sample();
    const QString group = SelectedGroupText(engine);
    // The order must match the fields of DistributionCaptions. In Qt menus and buttons, & makes
    // the next character the shortcut.
    return {QStringLiteral("&") + s.XLabel2 + QStringLiteral(" distribution of ") + group
                + QStringLiteral("..."),
            s.XLabel2 + QStringLiteral(" distribution of &") + s.XLabel1 + QStringLiteral("..."),
            QStringLiteral("Distribution of &") + group + QStringLiteral(" by ") + s.XLabel1
                + QStringLiteral("...")};
}

StatusTexts BuildStatusTexts(PavrelEngine& engine)
{
    SampleStore& s = engine.Sample();
    StatusTexts t;
    t.Group = s.GroupNames.Get(engine.Settings().SelectedGroup);
    // The group text is already set here, so only the two ranges stay empty.
    if (!HasRowLimits(s) || s.GroupCount <= 0)
        return t;
    t.Range1 = s.XLabel1 + QStringLiteral(": ") + QString::number(s.Inside1Min)
               + QStringLiteral(" - ") + QString::number(s.Inside1Max);
    t.Range2 = s.XLabel2 + QStringLiteral(": ") + FormatNumber(0, 2, s.Inside2Min)
               + QStringLiteral(" - ") + FormatNumber(0, 2, s.Inside2Max);
    return t;
}

}  // namespace pavrel
