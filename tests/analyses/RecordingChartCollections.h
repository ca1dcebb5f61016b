/*
 * Keeps charts and diagrams as plain named targets in two lists indexed by Collection, and adds a
 * line to one shared log as they are made, linked, titled, invalidated or freed. Creating calls go
 * through add, which stores the target and hands back a raw pointer; later calls cast that pointer
 * back to read the name. A test can also seed targets with add, which logs nothing.
 */
#pragma once

// The chart and diagram collections of an analysis as its run sees them,
// recording every call as one line ("chart <page> <dimension> <kind>
// <fixMinZero> <name>", "own <caption> <title>" for a kind's own chart,
// "diagram <caption>", "link <chart> into
// <diagram>", "title <chart>", "update <chart>", "free <name>").

#include <memory>
#include <vector>

#include <QStringList>

#include "analyses/Analysis.h"
#include "analyses/ReportVariable.h"
#include "charts/base/Diagram.h"

class RecordedTarget : public IDiagramTarget
{
public:
    RecordedTarget(QString name, bool kept) : name(std::move(name)), kept(kept) {}
    bool GetPersistent() const override { return kept; }
    void SetPersistent(bool value) override { kept = value; }
    IDiagramParent* GetDiagramParent() const override { return nullptr; }
    QString name;
    bool kept;
};

class RecordingCollections : public IMxAnalysisChartCollections
{
public:
    int Count(Collection which) const override { return static_cast<int>(items[which].size()); }
    IDiagramTarget* Item(Collection which, int index) const override
    {
        return items[which][static_cast<size_t>(index)].get();
    }
    // The line is logged before the erase, because erasing destroys the target together with its
    // name. Later items move down by one, so a caller freeing several must allow for the shifted
    // indexes.
    void Free(Collection which, int index) override
    {
        auto& list = items[which];
        log << QStringLiteral("free ") + list[static_cast<size_t>(index)]->name;
        list.erase(list.begin() + index);
    }
    IDiagramTarget* CreateDefaultAnalysisChart(int page, int dimension, const MxReportVariable* variable,
                                               bool fixMinZero, const QString& name) override
    {
        // The name is filled in last, so a "%1" inside it stays as text. The flag goes in as 1 or
        // 0.
        log << QStringLiteral("chart %1 %2 %3 %4 %5")
                   .arg(page)
                   .arg(dimension)
                   .arg(variable->VarId().Kind)
                   .arg(fixMinZero)
                   .arg(name);
        return add(Charts, name);
    }
    IDiagramTarget* CreateRunChart(const QString& caption, const QString& title) override
    {
        log << QStringLiteral("own %1 %2").arg(caption, title);
        return add(Charts, caption);
    }
    IDiagramTarget* CreateDiagram(const QString& caption) override
    {
        log << QStringLiteral("diagram ") + caption;
        return add(Diagrams, caption);
    }
    void LinkIntoDiagram(IDiagramTarget* diagram, IDiagramTarget* chart) override
    {
        log << QStringLiteral("link ") + NameOf(chart) + QStringLiteral(" into ") + NameOf(diagram);
    }
    void ShowChartTitle(IDiagramTarget* chart) override { log << QStringLiteral("title ") + NameOf(chart); }
    void InvalidateSeries(IDiagramTarget* chart) override { log << QStringLiteral("invalidate ") + NameOf(chart); }
    // Renames in place without a log line: earlier lines keep the old name, later ones show the
    // new.
    void SetChartCaption(IDiagramTarget* chart, const QString& caption) override
    {
        static_cast<RecordedTarget*>(chart)->name = caption;
    }
    void Open(Collection, const XmlElement&) override {}
    void Save(Collection, XmlElement&) override {}

    // The pointer stays good while the list grows, since the list holds owning pointers; it ends
    // with Free.
    IDiagramTarget* add(Collection which, const QString& name, bool kept = false)
    {
        items[which].push_back(std::make_unique<RecordedTarget>(name, kept));
        return items[which].back().get();
    }
    // The cast is unchecked, so the target must be a RecordedTarget.
    static QString NameOf(IDiagramTarget* target) { return static_cast<RecordedTarget*>(target)->name; }
    QStringList Names(Collection which) const
    {
        QStringList out;
        for (const auto& item : items[which])
            out << item->name;
        return out;
    }

    std::vector<std::unique_ptr<RecordedTarget>> items[2];
    QStringList log;
};
