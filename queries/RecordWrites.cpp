/*
 * Carries out the direct writes, deletions and appends that the record operations need, and reads
 * a field's edit text from its column or else from the data set.
 */
#include "queries/RecordWrites.h"

#include "core/nodes/ModelInterfaces.h"
#include <algorithm>

#include "core/store/BinaryDataSet.h"
#include "core/store/KIVBinaryDataSet.h"

void WriteBackRecord(KIVBinaryDataSet& dataset)
{
    dataset.DirectPost();
}

void DeleteRecordsAt(KIVBinaryDataSet& dataset, const QList<qint64>& positions)
{
    dataset.DirectDeleteRecordsAt(positions);
}

void AppendRecordTexts(TBinaryDataSet& target, const QStringList& texts)
{
    target.Append();
    try {
        // The shorter side limits the loop, so surplus texts or fields are ignored. A skipped
        // field still uses up its text: if field 2 is calculated, field 3 takes the third text.
        const int count = std::min<int>(target.FieldCount(), static_cast<int>(texts.size()));
        for (int fieldNo = 1; fieldNo <= count; ++fieldNo) {
            const TFieldDef& def = target.FieldDef(fieldNo);
            if (!def.InternalCalc && !def.Synthetic)
                target.SetEditText(fieldNo, texts.at(fieldNo - 1));
        }
        target.Post();
    } catch (...) {
        // Drops the half-filled record before the error goes on to the caller.
        target.Cancel();
        throw;
    }
}

QString FieldEditText(IMxDBTable& table, int fieldNo)
{
    if (IMxDBColumn* column = table.GetColumnByFieldNo(fieldNo))
        return column->GetEditText();
    return table.GetDataset()->GetEditText(fieldNo);
}
