#include "queries/RecordWrites.h"

#include "core/nodes/ModelInterfaces.h"
#include "core/store/KIVBinaryDataSet.h"

void WriteBackRecord(KIVBinaryDataSet& dataset)
{
    dataset.DirectPost();
}

void MarkRecordsDeleted(KIVBinaryDataSet& dataset, const QList<qint64>& positions)
{
    for (qint64 position : positions) {
        dataset.DirectGoto(position);
        dataset.DirectMarkDeleted();
    }
}

QString FieldEditText(IMxDBTable& table, int fieldNo)
{
    if (IMxDBColumn* column = table.GetColumnByFieldNo(fieldNo))
        return column->GetEditText();
    return table.GetDataset()->GetEditText(fieldNo);
}
