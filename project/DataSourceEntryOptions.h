#pragma once

#include <QObject>

#include "core/files/Xml.h"

class AMxProject;
class IMxDBTable;
class TUnit;

// The project's one set of data-entry settings: which informative columns
// the entry form shows, whether typed values are explained and checked, and
// the length-weight control of the Data table while typing.  Stored as the
// project's "EntryOptions" element.
//
// A new project takes the defaults (Format and Info/validation on, Latin
// names and length-weight control off, limit 20).  Reading takes what the
// element says and nothing else: an absent flag reads false and an absent
// limit 0, so a bare <EntryOptions/> switches everything off.
//
// The weight unit is not stored here: it is the unit of the Data table's
// Weight column.
class DataSourceEntryOptions : public QObject, public IDataExchange
{
    Q_OBJECT
public:
    // With a node the options are read from it; without, the defaults.
    DataSourceEntryOptions(AMxProject* project, const XmlElement* node);

    bool GetFormat() const { return m_format; }
    bool GetLengthWeightControl() const { return m_lengthWeightControl; }
    int GetObservedExpectedPercentLimit() const { return m_percentLimit; }
    bool GetInfoValidation() const { return m_infoValidation; }
    bool GetDisplaySpeciesWithLatin() const { return m_displaySpeciesWithLatin; }
    // The current unit of the Data table's Weight column (nullptr without
    // one).
    TUnit* GetWeightUnit() const;
    void SetFormat(bool value) { m_format = value; }
    void SetLengthWeightControl(bool value) { m_lengthWeightControl = value; }
    void SetObservedExpectedPercentLimit(int value) { m_percentLimit = value; }
    void SetInfoValidation(bool value) { m_infoValidation = value; }
    void SetDisplaySpeciesWithLatin(bool value) { m_displaySpeciesWithLatin = value; }
    void SetWeightUnit(const TUnit* unit);

    // "Format", "InfoVal", "DispSpeciesLatin", "LWControl", "OEPLimit".
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

private:
    AMxProject* m_project;
    bool m_format = true;
    bool m_infoValidation = true;
    bool m_displaySpeciesWithLatin = false;
    bool m_lengthWeightControl = false;
    int m_percentLimit = 20;
};

// The entry options of the table's project (nullptr without a project).
DataSourceEntryOptions* EntryOptionsOf(const IMxDBTable* table);
// Whether values typed into the table are explained and checked: the
// options' Info/validation, on while a project has no options yet.
bool InfoValidationOn(const IMxDBTable* table);
