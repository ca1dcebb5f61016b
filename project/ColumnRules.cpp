/*
 * Decides which columns a column may be related to, what byte size a field is shown with, and
 * whether a field name or conversion factor is acceptable. RelationCandidates compares field types
 * through the helpers above it; the other functions stand alone and touch no column. The two
 * checks report by throwing EControlError, so a caller that gets past them holds an accepted
 * value.
 */
#include "project/ColumnRules.h"

#include "core/base/Error.h"
#include "core/store/BinaryTableFile.h"
#include "core/text/FloatText.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"

namespace {

bool IsIntegerType(int type)
{
    // ftWord is not counted here, so a word column matches only other word columns.
    return type == ftSmallint || type == ftInteger;
}

bool SameFieldKind(int a, int b)
{
    return a == b || (IsIntegerType(a) && IsIntegerType(b));
}

int ColumnFieldType(MxDBColumn& column)
{
    const TFieldDef* def = column.GetFieldDef();
    // The -1 of a column without a field matches no candidate, since RelationCandidates goes on
    // only with a type of 0 or more.
    return def ? def->DataType : -1;
}

}  // namespace

QList<TRelationCandidate> RelationCandidates(const MxDBColumn& column)
{
    QList<TRelationCandidate> result;
    // GetFieldDef is not const: it may look up the field and fill in the default value.
    auto& self = const_cast<MxDBColumn&>(column);
    MxDBTable* own = self.Table();
    MxDBManager* database = own ? own->Database() : nullptr;
    if (!database)
        return result;
    const int type = ColumnFieldType(self);
    if (type < 0)
        return result;
    for (int t = 0; t < database->GetTableCount(); ++t) {
        MxDBTable* table = database->TableAt(t);
        if (table == own)
            continue;
        for (int c = 0; c < table->GetColumnCount(); ++c) {
            MxDBColumn* other = table->ColumnAt(c);
            if (!other->GetIsKey() || other->HasExpression() || !SameFieldKind(type, ColumnFieldType(*other)))
                continue;
            result.append({other, table->GetCaption() + QLatin1Char('.') + other->GetCaption()});
        }
    }
    return result;
}

int FieldShownSize(const TFieldDef& def)
{
    if (def.InternalCalc)
        return 0;
    switch (def.DataType) {
    // A text field of size 20 shows 21.
    case ftString: return def.Size + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return 8;
    default: return def.DataSize;
    }
}

void CheckNewFieldName(const QString& name)
{
    if (name.isEmpty())
        throw EControlError(QStringLiteral("The field name must not be empty."));
    if (name.contains(QLatin1Char('\'')) || name.contains(QLatin1Char('"')))
        throw EControlError(QStringLiteral("The field name must not hold ' or \"."));
    for (QChar c : name) {
        // 'é' (0xE9) passes, '€' (0x20AC) is refused.
        if (c.unicode() > 0xFF)
            throw EControlError(QStringLiteral("The field name holds characters the table file cannot store."));
    }
}

double ReadConversionFactor(const QString& text, QChar separator)
{
    double value = 0;
    if (!TryStrToFloatSep(text.trimmed(), value, separator) || value == 0)
        throw EControlError(QStringLiteral("The conversion must be a number other than 0."));
    return value;
}
