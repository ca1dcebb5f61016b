#pragma once

#include <QObject>

#include "core/nodes/ModelInterfaces.h"

// The analysis collection as an analysis made outside one sees it: the
// project whose Data table it walks, and nothing to tell of queries.
// Analyses made without the collection (tests, benchmarks) live under it.
class TStandaloneAnalysisOwner : public QObject, public IMxAnalysisManager
{
public:
    explicit TStandaloneAnalysisOwner(AMxProject* project) : m_project(project) {}
    AMxProject* GetProject() const override { return m_project; }
    void QueryDeleted(IMxQuery*) override {}
    void QueryTableChanged(IMxQuery*) override {}
    void QueryRenamed(IMxQuery*) override {}

private:
    AMxProject* m_project;
};
