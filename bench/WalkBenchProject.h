#pragma once

// The shared Data file with a text query connected to the Data table: the
// benchmarks that walk the records a query selects.
#include "bench/DataBenchFile.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"

struct TQueryBenchProject : TDataBenchProject
{
    explicit TQueryBenchProject(const char* queryText) : TDataBenchProject(TDataBenchMarks::None)
    {
        query = MxValidationQuery::Make(project->Database()->QueryManager(), QueryKind::Selection,
                                        nullptr);
        query->SetTextMode(true);
        query->SetQueryText(QString::fromLatin1(queryText));
        data->SetQuery(query);
    }

    MxValidationQuery* query = nullptr;
};

