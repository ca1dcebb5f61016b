// The project's analysis collection: the kinds it offers and makes, its
// file form (unknown elements skipped, kinds this program does not make
// kept in place), copy and paste, and the query notices.

#include <gtest/gtest.h>

#include <QDir>

#include "analyses/AnalysisManager.h"
#include "core/base/ClipboardStreams.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "project/ProjectProperties.h"
#include "tests/analyses/AnalysisFixture.h"

namespace {

// Stands for a kind whose own class lives elsewhere: it counts its presets
// and logs the query notices it gets.
class TestKindAnalysis : public MxCatchAnalysis
{
public:
    // The log is borrowed, not owned: the analysis keeps the bare pointer, so the list must be
    // alive whenever a query notice can arrive.
    TestKindAnalysis(IMxAnalysisManager* manager, int kind, QStringList* log)
        : MxCatchAnalysis(manager), m_kind(kind), m_log(log)
    {
    }
    int GetAnalysisKind() const override { return m_kind; }
    void ApplyPreset() override { ++presets; }
    void QueryRenamed(IMxQuery* query) override
    {
        // The caption is logged before the base class handles the notice, so the log shows who was
        // told and in what order. It is the analysis' own caption, not the query's.
        m_log->append(GetCaption());
        MxCatchAnalysis::QueryRenamed(query);
    }
    int presets = 0;

private:
    int m_kind;
    QStringList* m_log;
};

// Kinds 1..10 made as TestKindAnalysis while it lives; the makers before
// come back after.
class ScopedTestKinds
{
public:
    // Each listed kind should appear once. With {3, 3} the second pass would save the test maker
    // itself, and the destructor, which runs in the same order, would put that one back last.
    ScopedTestKinds(QStringList* log, std::initializer_list<int> kinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
    {
        for (int kind : kinds) {
            // RegisterKindMaker hands back the maker it replaces, and that is what gets saved for
            // the destructor. Kind 0 is not in the default list, so the general analysis stays a
            // plain MxCatchAnalysis.
            m_saved.push_back({kind, MxAnalysisManager::RegisterKindMaker(
                                         kind, [kind, log](MxAnalysisManager& m, const XmlElement* e) {
                                             // The lambda holds copies of kind and the log
                                             // pointer, because it runs long after this loop has
                                             // ended. The element goes in as the node's source,
                                             // which is how a maker serves both opening and
                                             // pasting.
                                             return CreateNode<TestKindAnalysis>({.Owner = &m, .Node = e},
                                                                                 &m, kind, log);
                                         })});
        }
    }
    ~ScopedTestKinds()
    {
        // The makers are moved back, which uses up the saved list. When such scopes cover the same
        // kind they must end in the reverse order of their start, as nested blocks and locals do.
        for (auto& [kind, maker] : m_saved)
            MxAnalysisManager::RegisterKindMaker(kind, std::move(maker));
    }

private:
    std::vector<std::pair<int, MxAnalysisManager::KindMaker>> m_saved;
};

// Kinds with no maker while it lives, whatever the program registered.
class ScopedKindsWithoutMaker
{
public:
    explicit ScopedKindsWithoutMaker(std::initializer_list<int> kinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
    {
        // An empty maker takes the kind out of use, and the one it replaces is saved. A kind that
        // had no maker before saves an empty one, so restoring it leaves it without a maker again.
        for (int kind : kinds)
            m_saved.push_back({kind, MxAnalysisManager::RegisterKindMaker(kind, {})});
    }
    ~ScopedKindsWithoutMaker()
    {
        for (auto& [kind, maker] : m_saved)
            MxAnalysisManager::RegisterKindMaker(kind, std::move(maker));
    }

private:
    std::vector<std::pair<int, MxAnalysisManager::KindMaker>> m_saved;
};

struct AnalysisManagerInstalled
{
    AnalysisManagerInstalled() { InstallAnalysisManager(); }
    ~AnalysisManagerInstalled() { UninstallAnalysisManager(); }
};

// The order of the bases matters: they are built left to right and destroyed right to left. The
// analysis manager is therefore installed before SurveyFixture sets up its project and uninstalled
// only after the fixture is gone.
class ManagerFixture : public AnalysisManagerInstalled, public SurveyFixture
{
public:
    MxAnalysisManager& Manager() const
    {
        // The collection is looked up on each call instead of being kept, so the helper still
        // gives the right one after Reopen. The project's manager must really be an
        // MxAnalysisManager, since the cast result is used unchecked.
        return *dynamic_cast<MxAnalysisManager*>(Project()->GetAnalysisManager());
    }
    // The captions of the insert list (4050) as the collection fills it.
    QStringList InsertList()
    {
        MxDataAction action(nullptr, nullptr);
        action.SetId(CommandId::AnalysisList);
        bool handled = false;
        bool toChildren = true;
        Manager().Update(action, handled, toChildren);
        EXPECT_TRUE(handled);
        QStringList captions;
        for (const TDynamicItem& item : action.DynamicItems())
            captions << item.Caption;
        return captions;
    }
    // Plays a click on entry index of a dynamic list command. Separators and indexes past the end
    // are also expected to count as handled, and the command must come out with the id it went in
    // with.
    void RunListEntry(int id, int index)
    {
        MxDataAction action(nullptr, nullptr);
        action.SetId(id);
        bool handled = false;
        bool toChildren = true;
        // Update has to run first, because it fills the list that the index points into. The flag
        // is then reset, so that the check below speaks for Execute and not for Update.
        Manager().Update(action, handled, toChildren);
        action.SetDynamicIndex(index);
        handled = false;
        Manager().Execute(action, handled, toChildren);
        EXPECT_TRUE(handled);
        EXPECT_EQ(action.Id(), id);
    }
    QString SavedAnalysisXml()
    {
        // The text is read from the saved file, so the project has to be written first for changes
        // in memory to show.
        session->SaveProjectFile();
        const QString text = QString::fromUtf8(ReadAll(path(QStringLiteral("Lake.mx2"))));
        const int start = text.indexOf(QStringLiteral("<Analysis"));
        const int end = text.indexOf(QStringLiteral("</Analysis>"));
        // Without a closing tag the element is self-closing and is cut at its first '>'. Otherwise
        // the cut runs through the closing tag, whose length is the 11 added: with start 100 and
        // end 300 it takes 211 characters.
        return end < 0 ? text.mid(start, text.indexOf(QLatin1Char('>'), start) - start + 1)
                       : text.mid(start, end - start + 11);
    }
};

}  // namespace

TEST(AnalysisManager, KindsOfTagsFollowTheKindTableWithTheCrossedCatchRateTags)
{
    const struct
    {
        const char* tag;
        int kind;
    } cases[] = {{"CatAnl", 0},       {"IRIAnl", 1},       {"CPUESpecAnl", 2}, {"CPUETimeAnl", 3},
                 {"CPUESampAnl", 4},  {"LenByGearAnl", 5}, {"LenByTimeAnl", 6}, {"MatByLenAnl", 7},
                 {"MatByTimAnl", 8},  {"StaBySexAnl", 9},  {"LeWeAnl", 10},     {"catanl", -1},
                 {"Analysis", -1},    {"", -1}};
    // Tags match whole and by case, so "catanl" and the bare "Analysis" give -1 just as the empty
    // tag does. The tag is streamed so that a failure names its row.
    for (const auto& c : cases)
        EXPECT_EQ(MxAnalysisManager::AnalysisKindOfTag(QString::fromLatin1(c.tag)), c.kind) << c.tag;
}

TEST(AnalysisManager, TheInsertListOffersTheKindsTheProjectsColumnsAllow)
{
    ManagerFixture f;
    QStringList log;
    ScopedTestKinds kinds(&log);
    auto& settings = *f.Project()->Settings();
    // Turning length off takes the list from 16 entries to 9: four kinds that need lengths go, and
    // three separators with them. "Maturity by time" then follows the catch rates with no
    // separator between.
    settings.SetHasLength(false);
    EXPECT_EQ(f.InsertList(),
              QStringList({"General analysis", "-", "Catch composition and IRI", "-",
                           "Catch rates (CPUE) by species", "Catch rates (CPUE) by sample",
                           "Catch rates (CPUE) by time", "Maturity by time", "Stages by sex"}));
    settings.SetHasLength(true);
    EXPECT_EQ(f.InsertList(),
              QStringList({"General analysis", "-", "Catch composition and IRI", "-",
                           "Catch rates (CPUE) by species", "Catch rates (CPUE) by sample",
                           "Catch rates (CPUE) by time", "-", "Length by gear", "Length by time", "-",
                           "Maturity by length", "Maturity by time", "Stages by sex", "-",
                           "Length-weight relationship"}));
    // Sex and stage go off together, so this step shows only that the last two entries need at
    // least one of them, not which entry needs which.
    settings.SetHasSex(false);
    settings.SetHasGonadalStage(false);
    settings.SetHasLength(false);
    EXPECT_EQ(f.InsertList(),
              QStringList({"General analysis", "-", "Catch composition and IRI", "-",
                           "Catch rates (CPUE) by species", "Catch rates (CPUE) by sample",
                           "Catch rates (CPUE) by time"}));
}

TEST(AnalysisManager, KindsWithoutTheirOwnClassAreNotOffered)
{
    ManagerFixture f;
    ScopedKindsWithoutMaker none;
    EXPECT_EQ(f.InsertList(), QStringList({"General analysis"}));
    // Kind 1 is known but has no maker, while 11 and -1 lie outside the table. All three give
    // null, and the count below shows that nothing half made is left in the collection.
    EXPECT_EQ(f.Manager().CreateAnalysisOfKind(1, nullptr), nullptr);
    EXPECT_EQ(f.Manager().CreateAnalysisOfKind(11, nullptr), nullptr);
    EXPECT_EQ(f.Manager().CreateAnalysisOfKind(-1, nullptr), nullptr);
    EXPECT_EQ(f.Manager().GetCount(), 0);
}

TEST(AnalysisManager, InsertingFromTheListAddsThePresetKindLast)
{
    ManagerFixture f;
    QStringList log;
    ScopedTestKinds kinds(&log);
    f.RunListEntry(CommandId::AnalysisList, 0);
    // Entry 4 is "Catch rates (CPUE) by species"; 3 is a separator.
    f.RunListEntry(CommandId::AnalysisList, 4);
    // Running the separator is handled but adds nothing, so the count stays at 2.
    f.RunListEntry(CommandId::AnalysisList, 3);
    ASSERT_EQ(f.Manager().GetCount(), 2);
    auto* cpue = dynamic_cast<TestKindAnalysis*>(f.Manager().GetItem(1));
    ASSERT_NE(cpue, nullptr);
    EXPECT_EQ(cpue->GetAnalysisKind(), 2);
    EXPECT_EQ(cpue->presets, 1);
    // The number counts analyses with the same base caption, not places in the collection: this
    // one is second in the list and still ends in 1.
    EXPECT_EQ(cpue->GetCaption(), "Catch rates (CPUE) by species 1");
    EXPECT_EQ(cpue->GetXmlTag(), "CPUESpecAnl");
    EXPECT_EQ(f.Manager().GetItem(0)->GetCaption(), "General analysis 1");
}

TEST(AnalysisManager, TheViewListNamesEveryAnalysisInOrder)
{
    ManagerFixture f;
    f.Manager().CreateAnalysisOfKind(0, nullptr);
    // Only the second analysis gets a query, which is what sets its image (26) apart from the
    // first one's (25) below.
    f.Manager().CreateAnalysisOfKind(0, nullptr)->SetQuery(f.smallFish);
    MxDataAction action(nullptr, nullptr);
    action.SetId(CommandId::ViewAnalysisList);
    bool handled = false;
    bool toChildren = true;
    f.Manager().Update(action, handled, toChildren);
    ASSERT_EQ(action.DynamicItems().size(), 2u);
    EXPECT_EQ(action.DynamicItems()[0].Caption, "General analysis 1");
    EXPECT_EQ(action.DynamicItems()[0].ImageIndex, 25);
    EXPECT_EQ(action.DynamicItems()[1].Caption, "General analysis 2");
    EXPECT_EQ(action.DynamicItems()[1].ImageIndex, 26);
    // Executing an entry is the analysis' View; the command keeps its id.
    f.RunListEntry(CommandId::ViewAnalysisList, 1);
    // The list has two entries, so index 5 points past the end; the command must still be handled
    // without touching an analysis.
    f.RunListEntry(CommandId::ViewAnalysisList, 5);
}

TEST(AnalysisManager, AProjectWithAnalysesSavesAndOpensByteEqual)
{
    ManagerFixture f;
    QStringList log;
    // The field index is taken before any reopening, so the check at the end compares the loaded
    // group field with the value that was set.
    const int speciesField = f.Field("Species");
    {
        // The block ends the test maker's life before the next scope clears kind 3, so the two do
        // not overlap.
        ScopedTestKinds kinds(&log, {3});
        MxCatchAnalysis* general = f.Manager().CreateAnalysisOfKind(0, nullptr);
        general->Axis(0)->SetGroupField(f.Field("Species"));
        general->Axis(2)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
        general->SetQuery(f.smallFish);
        f.Manager().CreateAnalysisOfKind(3, nullptr);
        f.Manager().CreateAnalysisOfKind(0, nullptr);
        f.session->SaveProjectFile();
    }
    const QString file = f.path(QStringLiteral("Lake.mx2"));
    const QByteArray first = ReadAll(file);
    EXPECT_TRUE(first.contains("<CPUETimeAnl "));

    // Kind 3 has no class of its own here: its element is kept in its place.
    {
        ScopedKindsWithoutMaker none({3});
        f.Reopen(file);
        // Three analyses were saved and two are made. The byte-equal save below shows that the
        // middle element was kept, and kept between the other two.
        ASSERT_EQ(f.Manager().GetCount(), 2);
        EXPECT_EQ(f.Manager().GetItem(0)->GetCaption(), "General analysis 1");
        f.session->SaveProjectFile();
        EXPECT_EQ(ReadAll(file), first);
    }

    // With its class it is made again, under its tag, without a preset.
    ScopedTestKinds kinds(&log, {3});
    f.Reopen(file);
    ASSERT_EQ(f.Manager().GetCount(), 3);
    auto* bySample = dynamic_cast<TestKindAnalysis*>(f.Manager().GetItem(1));
    ASSERT_NE(bySample, nullptr);
    EXPECT_EQ(bySample->GetAnalysisKind(), 3);
    // A preset here would overwrite what was read from the file, so loading must not apply one.
    EXPECT_EQ(bySample->presets, 0);
    auto* general = qobject_cast<MxCatchAnalysis*>(f.Manager().GetItem(0));
    EXPECT_EQ(general->Axis(0)->GetGroupField(), speciesField);
    f.session->SaveProjectFile();
    EXPECT_EQ(ReadAll(file), first);
}

TEST(AnalysisManager, KeptElementsStayInPlaceWhenTheAnalysisBeforeThemGoes)
{
    ManagerFixture f;
    QStringList log;
    {
        ScopedTestKinds kinds(&log, {1});
        f.Manager().CreateAnalysisOfKind(0, nullptr);
        f.Manager().CreateAnalysisOfKind(1, nullptr);
        f.Manager().CreateAnalysisOfKind(0, nullptr);
        f.session->SaveProjectFile();
    }
    // The maker must be gone before Reopen, because it is during opening that an element either
    // becomes an analysis or is kept as it is.
    ScopedKindsWithoutMaker none({1});
    f.Reopen(f.path(QStringLiteral("Lake.mx2")));
    ASSERT_EQ(f.Manager().GetCount(), 2);
    // The file order is general 1, kept element, general 2. Freeing item 0 removes the neighbour
    // before the kept element, which must still be written ahead of general 2.
    f.Manager().GetItem(0)->Free();
    const QString xml = f.SavedAnalysisXml();
    EXPECT_LT(xml.indexOf(QStringLiteral("<IRIAnl ")), xml.indexOf(QStringLiteral("General analysis 2")));
    EXPECT_EQ(xml.indexOf(QStringLiteral("General analysis 1")), -1);
}

TEST(AnalysisManager, UnknownElementsAreSkippedAndAnEmptyElementKeepsTheCaption)
{
    ManagerFixture f;
    const QString file = f.path(QStringLiteral("Lake.mx2"));
    QString text = QString::fromUtf8(ReadAll(file));
    // A file written before analyses were kept has an empty element.
    ASSERT_TRUE(text.contains(QStringLiteral("<Analysis Caption=\"Analysis\"")));
    const int start = text.indexOf(QStringLiteral("<Analysis"));
    const int end = text.indexOf(QStringLiteral("</Analysis>")) + 11;
    // The new element has no Caption, so the collection must keep its own. Of the three children
    // only CatAnl is a known tag; "catanl" fails on case alone.
    text.replace(start, end - start,
                 QStringLiteral("<Analysis><Unknown Caption=\"x\"/><CatAnl Caption=\"Kept\" Id=\"40\"/>"
                                "<catanl Caption=\"y\"/></Analysis>"));
    WriteText(file, text.toUtf8());
    f.Reopen(file);
    EXPECT_EQ(f.Manager().GetCaption(), "Analysis");
    ASSERT_EQ(f.Manager().GetCount(), 1);
    EXPECT_EQ(f.Manager().GetItem(0)->GetCaption(), "Kept");
    EXPECT_EQ(f.Project()->ChildCount(), 2);
    EXPECT_EQ(f.Project()->Child(1), static_cast<TActionTarget*>(&f.Manager()));
}

TEST(AnalysisManager, CopyAndPasteMakeTheKindAgainWithoutANewPreset)
{
    ManagerFixture f;
    QStringList log;
    ScopedTestKinds kinds(&log);
    // Plain text is put on the clipboard first, so the test does not depend on what was there
    // before.
    SetClipboardText(QStringLiteral("plain"));
    EXPECT_FALSE(f.Manager().CanPaste());
    auto* iri = static_cast<TestKindAnalysis*>(f.Manager().CreateAnalysisOfKind(1, nullptr));
    // A setting changed by hand gives the copy something to carry over; finding it in the pasted
    // analysis shows that its state came from the clipboard.
    iri->SetSortAsc(false);
    f.Manager().CopyToClipboard(iri);
    EXPECT_TRUE(f.Manager().CanPaste());
    f.Manager().PasteFromClipboard();
    ASSERT_EQ(f.Manager().GetCount(), 2);
    auto* pasted = dynamic_cast<TestKindAnalysis*>(f.Manager().GetItem(1));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetAnalysisKind(), 1);
    EXPECT_EQ(pasted->presets, 0);
    EXPECT_FALSE(pasted->GetSortAsc());
    EXPECT_NE(pasted->GetCaption(), iri->GetCaption());
}

TEST(AnalysisManager, QueryNoticesReachEveryAnalysisInOrder)
{
    ManagerFixture f;
    QStringList log;
    ScopedTestKinds kinds(&log, {1, 2});
    // Kind 2 is made before kind 1 on purpose: the expected log then follows the order in the
    // collection and not the order of the kinds.
    MxCatchAnalysis* a = f.Manager().CreateAnalysisOfKind(2, nullptr);
    MxCatchAnalysis* b = f.Manager().CreateAnalysisOfKind(1, nullptr);
    a->SetQuery(f.smallFish);
    b->SetQuery(f.smallFish);
    f.smallFish->SetCaption(QStringLiteral("Big fish"));
    EXPECT_EQ(log, QStringList({"Catch rates (CPUE) by species 1", "Catch composition and IRI 1"}));
    EXPECT_EQ(a->QueryName(), "Big fish");
    EXPECT_EQ(b->QueryName(), "Big fish");
    // A deleted query leaves every analysis unconnected.
    f.smallFish->Free();
    // The fixture's pointer is cleared because the query it named has just been freed.
    f.smallFish = nullptr;
    EXPECT_EQ(a->GetQuery(), nullptr);
    EXPECT_EQ(b->GetQuery(), nullptr);
}
