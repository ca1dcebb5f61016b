#pragma once

#include <algorithm>
#include <limits>
#include <memory>

#include <QPointer>

#include "charts/table/VarId.h"
#include "core/store/BinaryDataSet.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/Units.h"
#include "core/text/StrUtils.h"

class MxDBTable;
class TMathExpression;

// The most decimals a column shows: what its page offers.  A count read
// from a file is kept between 0 and this.
constexpr int kMaxColumnDecimals = kMaxShownDecimals;

// What a new column is (the arguments of its creation).
struct TColumnDefinition
{
    QString FieldName;
    QString Caption;
    bool Deletable = true;
    QString Relation;
    bool IsKey = false;
    QString Alias;
    int SampleLevel = 1;
    bool SampleSeparator = false;
    bool LevelChangeable = false;
    QString Expression;
    int Decimals = 0;
};

// A value's text typed in the desktop's form (a column's unknown value, an
// import's default) as the project file keeps it, in one form whatever
// the desktop: a number of a numeric field with '.', a date as yyyy-MM-dd,
// a time as HH:mm:ss (with its milliseconds when it has some); other
// texts, and texts that are no value of their field, as they stand.
QString ValueTextForFile(int fieldType, const QString& shown);
// Such a text read from the project file in the desktop's form, also one
// that a writer which followed its own desktop wrote ("-9,5",
// "15.06.2008", "10:45:00 PM").
QString ValueTextFromFile(int fieldType, const QString& stored);

// The unit a column's values are shown, typed and imported in: the unit
// named, or where none is named, the first of its units whose factor is the
// column's conversion (a new project's Length names none and converts by
// 1: its values are in mm, as Project > Definitions shows); empty where no
// unit fits.
QString ValuesUnitName(IMxDBColumn& column);

// The number a numeric column's unknown value (its default) stands for: its
// text read with the desktop's decimal separator, else with '.' or ','
// (a project file's form, an older writer's); 0 when it is no number.
double UnknownValueNumber(const IMxDBColumn& column);

// Sets the project's flag that the Data table has the standard field of
// that name (Sex, Gonadal stage, Length or Duration; exact case): adding
// or deleting such a column tells the analyses that need it.
void SetStandardFieldFlag(AMxProjectProperties* properties, const QString& fieldName, bool present);

// One column of a table: a node under its table, bound by name to a field
// of the table's data set.  It converts the field's values by its unit,
// calculates them from its expression, relates codes to the key column of
// an Id table (whose alias column gives the label), and carries the sample
// level from which the table builds its masks.  It is the text handler of
// its field, so grids, data entry and exports read and write the field
// through it.  An analysis' "Table column" variable links to it (the
// variable key's link), and the run reads the value and the sample level
// through that link.
//
// Reading a column stores straight into its fields: links are resolved
// only by ResolveLinks, which does nothing while the column or the project
// is being built.
class MxDBColumn : public AVisibleNodeComponentImpl,
                   public IMxDBColumn,
                   public IMxVarLink,
                   public ISourceListener,
                   public IFieldTextHandler
{
    Q_OBJECT
public:
    // Pages: the node's, then "Column".
    explicit MxDBColumn(const TColumnDefinition& definition);
    ~MxDBColumn() override;

    // Makes a column of Table (read from Node when given); AddToTree false
    // keeps a column that lives for one operation out of the tree.
    static MxDBColumn* Make(MxDBTable* table, const XmlElement* node, const TColumnDefinition& definition,
                            bool addToTree = true);

    // --- IMxDBColumn -----------------------------------------------------
    IMxDBTable* GetTable() const override;
    QString GetFieldName() const override { return m_fieldName; }
    int GetField() override;
    const TFieldDef* GetFieldDef() override;
    bool GetIsKey() const override { return m_isKey; }
    QString GetAlias() const override { return m_alias; }
    TUnits& GetUnits() override { return m_units; }
    QString GetUnitName() const override { return m_unitName; }
    double GetConversion() const override { return m_conversion; }
    TUnit* GetCurrentUnit() const override;
    QString GetExpression() const override { return m_expression; }
    bool HasExpression() const override { return !m_expression.isEmpty(); }
    QString GetRelation() const override { return m_relation; }
    QString GetDefaultValue() const override { return m_defaultValue; }
    int GetSampleLevel() const override { return m_sampleLevel; }
    bool GetSampleSeparator() const override { return m_sampleSeparator; }
    int GetDecimals() const override { return m_decimals; }
    TColor GetBackgroundColor() const override { return m_backgroundColor; }
    TColor GetCellColor() override;
    KIVFont& GetFont() override { return m_font; }
    bool GetLevelChangeable() const override { return m_levelChangeable; }
    QString GetQualifiedName() const override;
    IMxDBColumn* GetRelationColumn() override;
    IMxDBColumn* GetAliasColumn() override;
    QString GetDisplayText() override;
    QString GetShownText() override;
    QString GetEditText() override;
    void AddColumnValues(QStringList& list) override;
    void SetField(int fieldNo) override;
    void SetFieldName(const QString& name) override { m_fieldName = name; }
    void SetIsKey(bool value) override;
    void SetAlias(const QString& alias) override;
    void SetUnitName(const QString& name) override;
    void SetConversion(double factor) override;
    void SetUnit(const TUnit* unit) override;
    void SetExpression(const QString& text) override;
    void SetRelation(const QString& relation) override;
    void SetDefaultValue(const QString& value) override
    {
        m_defaultValue = value;
        m_defaultValueAsStored = false;
    }
    void SetSampleLevel(int level) override { m_sampleLevel = level; }
    void SetSampleSeparator(bool value) override;
    void SetDecimals(int decimals) override { m_decimals = std::clamp(decimals, 0, kMaxColumnDecimals); }
    void SetBackgroundColor(TColor color) override { m_backgroundColor = color; }
    QString FieldTypeName(int type) const override;
    void HookFieldEvents() override;
    void ResolveLinks() override;
    QString GetCaption() const override { return AVisibleNodeComponentImpl::GetCaption(); }
    bool IsCalculated() override;

    // The compiled expression (nullptr without one).
    TMathExpression* CompiledExpression() const { return m_tree.get(); }
    MxDBTable* Table() const { return m_table; }
    bool Deletable() const { return m_deletable; }
    void SetDeletable(bool value) { m_deletable = value; }
    void SetLevelChangeable(bool value) { m_levelChangeable = value; }
    // Writes S's text into this column in every record.
    void ReplaceFromColumn(IMxDBColumn* source);
    // Placed in the tree before Node when it is (re-)added (nullptr: last).
    void SetTreeNeighbour(IVisibleNodeComponent* node) { m_treeNeighbour = node; }

    // --- ISourceListener / IFieldTextHandler ------------------------------
    void SourceDestroyed(ISource* source) override;
    QString FieldGetText(int fieldNo) override;
    void FieldSetText(int fieldNo, const QString& text) override;

    // --- node --------------------------------------------------------------
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    // "Key" for a key column, else the unit name.
    QString GetDetail() const override;
    void CaptionChanged() override;
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    int GetImageIndex() const override;
    IVisibleNodeComponent* GetTreeParent() const override;
    // Clears the project's Has flag of a standard Data field, records the
    // column count and removes the stored field.
    void BeforeDelete() override;
    bool CanDelete() const override { return m_deletable; }
    void PropertiesChanged() override;

protected:
    void Create(const TNodeParams& params) override;
    void Teardown() override;

private:
    bool LinksSuspended() const;
    void StopListening();
    QString StoredDefaultValue();
    // The text the column shows for the current record, with the red code
    // for redundant data where MarkRedundant and the project mark it.
    QString DisplayText(bool markRedundant);

    MxDBTable* m_table = nullptr;
    QString m_fieldName;
    int m_fieldNo = 0;
    bool m_isKey;
    QString m_alias;
    QString m_unitName;
    TUnits m_units;
    double m_conversion = 1.0;
    QString m_expression;
    QString m_relation;
    // The unknown value as the user reads and types it: a number with the
    // desktop's decimal separator.  The project file holds a number with
    // '.'; one just read stays so (m_defaultValueAsStored) until the
    // column knows its field's type.
    QString m_defaultValue;
    bool m_defaultValueAsStored = false;
    int m_sampleLevel;
    bool m_sampleSeparator;
    int m_decimals;
    TColor m_backgroundColor = clWindow;
    KIVFont m_font;
    bool m_deletable;
    bool m_levelChangeable;
    std::unique_ptr<TMathExpression> m_tree;
    QPointer<QObject> m_relationObject;
    IMxDBColumn* m_relationColumn = nullptr;
    ISource* m_relationSource = nullptr;  // only compared
    QPointer<QObject> m_aliasObject;
    IMxDBColumn* m_aliasColumn = nullptr;
    ISource* m_aliasSource = nullptr;
    bool m_constructing = false;
    IVisibleNodeComponent* m_treeNeighbour = nullptr;
};
