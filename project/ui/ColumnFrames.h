#pragma once

#include <QWidget>

#include "core/drawing/KIVFont.h"
#include "core/nodes/VisibleNode.h"
#include "core/store/Units.h"

class MxDBColumn;
class MxDBTable;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

// The "Column" page of a column: level, key, relation, alias, expression,
// unit and conversion, decimals, colour, font and default value.  Units
// and font are edited on working copies that Apply hands to the column.
class TfrmColumn : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmColumn(QWidget* parent, MxDBColumn& column);

    // Raise, writing nothing, when the expression does not compile or an
    // enabled conversion is no number other than 0.
    void Check() override;
    void Apply() override;

    // The key box's rule (run on every click of it).
    void KeyClicked();
    // The level buttons' rule.
    void LevelClicked();
    // "···" beside the unit: the units dialog on the working units.
    void SetupUnits();
    void ChooseFont();
    void BuildExpression();
    // A unit chosen from the list: its factor into the conversion edit.
    void UnitChosen(int index);

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* TypeEdit() const { return m_type; }
    QLineEdit* SizeEdit() const { return m_size; }
    QCheckBox* KeyBox() const { return m_key; }
    QComboBox* AliasBox() const { return m_alias; }
    QComboBox* RelationBox() const { return m_relation; }
    QRadioButton* PrimaryButton() const { return m_primary; }
    QRadioButton* SecondaryButton() const { return m_secondary; }
    QCheckBox* SeparatorBox() const { return m_separator; }
    QLineEdit* ExpressionEdit() const { return m_expression; }
    QComboBox* UnitBox() const { return m_unit; }
    QLineEdit* ConversionEdit() const { return m_conversion; }
    QSpinBox* DecimalsEdit() const { return m_decimals; }
    QWidget* ColourPanel() const { return m_colour; }
    QLineEdit* DefaultValueEdit() const { return m_default; }
    const TUnits& WorkingUnits() const { return m_units; }

private:
    // The conversion factor to store, after the expression and the factor
    // are checked.
    double CheckedConversion() const;
    void FillUnits();
    bool OtherColumnIsKey() const;

    MxDBColumn& m_column;
    TUnits m_units;
    KIVFont m_font;
    QLineEdit* m_name;
    QLineEdit* m_type;
    QLineEdit* m_size;
    QLineEdit* m_fieldId;
    QGroupBox* m_level;
    QRadioButton* m_primary;
    QRadioButton* m_secondary;
    QCheckBox* m_separator;
    QLabel* m_decimalsLabel;
    QSpinBox* m_decimals;
    QWidget* m_colour;
    QLabel* m_colourLabel;
    QCheckBox* m_key;
    QLabel* m_aliasLabel;
    QComboBox* m_alias;
    QLabel* m_relationLabel;
    QComboBox* m_relation;
    QLineEdit* m_expression;
    QPushButton* m_builder;
    QComboBox* m_unit;
    QLabel* m_conversionLabel;
    QLineEdit* m_conversion;
    QLineEdit* m_default;
};

// The page that defines a new column of a table: its name, type, size of
// a text and the expression of a calculated column.  Apply appends the
// stored field.
class TfrmAddColumn : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmAddColumn(QWidget* parent, MxDBTable& table, MxDBColumn& column);

    // Raises, writing nothing, for a bad expression or field name.
    void Apply() override;
    // The type rule (on every choice of a type).
    void TypeChosen();

    QLineEdit* FieldNameEdit() const { return m_name; }
    QComboBox* TypeBox() const { return m_type; }
    QSpinBox* SizeEdit() const { return m_size; }
    QLineEdit* ExpressionEdit() const { return m_expression; }

private:
    MxDBTable& m_table;
    MxDBColumn& m_column;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLabel* m_sizeLabel;
    QSpinBox* m_size;
    QLabel* m_expressionLabel;
    QLineEdit* m_expression;
    QPushButton* m_builder;
};

// The units of a column: one row per unit (name, conversion).
class TfrmSetupUnits : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmSetupUnits(QWidget* parent, TUnits& units);

    // The list becomes the rows' units in row order.
    void Apply() override;
    void NewUnit();
    void EditUnit();
    void DeleteUnit();

    QTreeWidget* UnitList() const { return m_list; }

private:
    void ShowRow(int row);

    TUnits& m_units;
    // The rows' units: the page's own until Apply.
    TUnits m_rows;
    QTreeWidget* m_list;
};

// One unit: its name and factor.
class TfrmAddUnit : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmAddUnit(QWidget* parent, TUnit& unit);

    // Raises, writing nothing, when the factor is no number other than 0.
    void Apply() override;

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* ConversionEdit() const { return m_conversion; }

private:
    TUnit& m_unit;
    QLineEdit* m_name;
    QLineEdit* m_conversion;
};

// The add-column page for Column in a dialog "Add column to " + caption;
// true on OK.
bool ShowAddColumn(MxDBTable& table, MxDBColumn& column, const QString& caption);
// The units dialog "Setup column units" over Units.
void ShowUnitsSetup(QWidget* page, TUnits& units);
// The unit dialog "Unit"; true on OK.
bool ShowUnitDialog(QWidget* owner, TUnit& unit);

// Registers the "Column" page and the add-column page of the table seam.
void InstallColumnPages();
