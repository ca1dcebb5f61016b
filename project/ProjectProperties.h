/*
 * Keeps one project's settings in memory and hands them out through the AMxProjectProperties
 * interface. The constructor or Open fills the members from XML, the inline accessors read and
 * overwrite them directly, and Save writes them into an element. The inline setters only assign:
 * they check no range and notify nobody, so a caller that needs a view redrawn must see to that
 * itself. SetTitle and SetGridFont are the setters with effects outside the object.
 * AMxProjectProperties has to stay the first base, since Qt's moc expects the QObject-derived
 * class first.
 */
#pragma once

#include <memory>

#include "charts/base/GraphLayout.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/ModelInterfaces.h"

// The settings of one project, kept as attributes and children of the
// project file's "Project" element.  A new project starts with the values
// of a new survey; a file that lacks a key takes the "absent" value (which
// differs for Title, LEI, LME, Survey, SpecOrLatin, MarkRedCode and sct).
class MxProjectPropertiesImpl : public AMxProjectProperties, public IDataExchange
{
    Q_OBJECT
public:
    // With Node the settings are read from it (a conversion error raises);
    // without, they take the new-project values.  Title names the project
    // node.
    MxProjectPropertiesImpl(AMxProject* project, const XmlElement* node);
    ~MxProjectPropertiesImpl() override;

    AMxProject* GetProject() const override { return m_project; }
    // Gives a reference to the live member, not a copy: a later SetComments changes what the
    // caller sees, and the reference dies with this object.
    const KIVStringList& GetComments() const override { return m_comments; }
    QString GetTitle() const override { return m_title; }
    QString GetSubject() const override { return m_subject; }
    const KIVFont& GetGridFont() const override { return m_gridFont; }
    int GetMGRows() const override { return m_mgRows; }
    bool GetLengthInIntervals() const override { return m_lengthInIntervals; }
    int GetLengthInterval() const override { return m_lengthInterval; }
    bool GetLeUnit() const override { return m_leUnit; }
    QString GetLengthMeasurement() const override { return m_lengthMeasurement; }
    QString GetSurvey() const override { return m_survey; }
    // Only index 0 exists; other indexes give 0.
    TColor GetECol(int index) const override { return index == 0 ? m_eCol0 : 0; }
    bool GetSpecOrLatin() const override { return m_specOrLatin; }
    int GetGonadalStages() const override { return m_gonadalStages; }
    int GetDefaultMatureStage() const override { return m_defaultMatureStage; }
    int GetFirstGonadalStage() const override { return m_firstGonadalStage; }
    bool GetHasSex() const override { return m_hasSex; }
    bool GetHasGonadalStage() const override { return m_hasGonadalStage; }
    bool GetHasLength() const override { return m_hasLength; }
    bool GetHasDuration() const override { return m_hasDuration; }
    int GetChangedTableId() const override { return m_changedTableId; }
    bool GetImporting() const override { return m_importing; }
    bool GetMarkRedCode() const override { return m_markRedCode; }
    QString GetRedCode() const override { return m_redCode; }
    bool GetShowCodeTips() const override { return m_showCodeTips; }
    // The project's default chart layout (elements 0..32, area 23, no parent).
    IGraphLayout* GetGraphLayout() const override { return m_graphLayout.get(); }
    bool GetColourSampleRows() const override { return m_colourSampleRows; }
    bool GetColourByLevel() const override { return m_colourByLevel; }
    TColor GetSeparationColour() const override { return m_separationColour; }
    bool GetUseShadow() const override { return m_useShadow; }
    double GetShadowPercent() const override { return m_shadowPercent; }
    QString GetImlp() const override { return m_imlp; }

    // Replaces the whole list rather than appending; lines that are to stay must be in the
    // argument.
    void SetComments(const QStringList& lines) override { m_comments = lines; }
    // Also renames the project node.
    void SetTitle(const QString& title) override;
    void SetSubject(const QString& subject) override { m_subject = subject; }
    void SetLengthInIntervals(bool value) override { m_lengthInIntervals = value; }
    void SetLengthInterval(int value) override { m_lengthInterval = value; }
    void SetLeUnit(bool value) override { m_leUnit = value; }
    void SetLengthMeasurement(const QString& value) override { m_lengthMeasurement = value; }
    void SetSurvey(const QString& value) override { m_survey = value; }
    // Copies the font and tells the open table windows (gridFontChanged).
    void SetGridFont(const KIVFont& font) override;
    void SetMGRows(int rows) override { m_mgRows = rows; }
    // GetECol reads back index 0 only, so a colour set under another index would come back as 0.
    void SetECol(int index, TColor colour) override;
    void SetSpecOrLatin(bool value) override { m_specOrLatin = value; }
    void SetGonadalStages(int value) override { m_gonadalStages = value; }
    void SetDefaultMatureStage(int value) override { m_defaultMatureStage = value; }
    void SetFirstGonadalStage(int value) override { m_firstGonadalStage = value; }
    void SetHasSex(bool value) override { m_hasSex = value; }
    void SetChangedTableId(int value) override { m_changedTableId = value; }
    void SetHasGonadalStage(bool value) override { m_hasGonadalStage = value; }
    void SetHasLength(bool value) override { m_hasLength = value; }
    void SetHasDuration(bool value) override { m_hasDuration = value; }
    void SetImporting(bool value) override { m_importing = value; }
    void SetMarkRedCode(bool value) override { m_markRedCode = value; }
    void SetRedCode(const QString& code) override { m_redCode = code; }
    void SetShowCodeTips(bool value) override { m_showCodeTips = value; }
    void SetColourSampleRows(bool value) override { m_colourSampleRows = value; }
    void SetColourByLevel(bool value) override { m_colourByLevel = value; }
    void SetSeparationColour(TColor colour) override { m_separationColour = colour; }
    void SetUseShadow(bool value) override { m_useShadow = value; }
    void SetShadowPercent(double value) override { m_shadowPercent = value; }
    void SetImlp(const QString& value) override { m_imlp = value; }

    void Open(const XmlElement& node) override;
    // Attributes and children into the "Project" element (after the node's
    // own attributes), in the file's order.
    void Save(XmlElement& node) override;

private:
    AMxProject* m_project;
    KIVStringList m_comments;
    // Change it through SetGridFont once windows are open: writing the member alone would leave
    // them on the old font.
    KIVFont m_gridFont;
    // Owned here; GetGraphLayout lends a raw pointer that is valid only while this object lives
    // and keeps this layout.
    std::unique_ptr<MxGraphLayout> m_graphLayout;
    // Goes with the project node's name, so change it through SetTitle; assigning it alone would
    // leave the two different.
    QString m_title;
    QString m_subject;
    // TableCellStyle writes query-selected rows in this colour, passed through InvertColor where
    // the row is highlighted.
    TColor m_eCol0 = 255;
    bool m_lengthInIntervals = false;
    int m_lengthInterval = 0;
    bool m_leUnit = true;
    QString m_lengthMeasurement;
    QString m_survey;
    bool m_colourSampleRows = true;
    bool m_colourByLevel = false;
    // 15658734 is 0xEEEEEE, equal red, green and blue, hence a light grey. The separator line does
    // not use it as is: TableCellStyle passes it through InvertColor first.
    TColor m_separationColour = 15658734;
    bool m_useShadow = false;
    double m_shadowPercent = 10.0;
    QString m_imlp;
    bool m_specOrLatin = false;
    int m_gonadalStages = 0;
    int m_defaultMatureStage = 0;
    int m_firstGonadalStage = 0;
    bool m_hasSex = true;
    bool m_hasGonadalStage = true;
    bool m_hasLength = true;
    bool m_hasDuration = true;
    int m_mgRows = 40;
    // The data-entry form runs with this off, so it does not tell the user's own choice while that
    // form is open.
    bool m_markRedCode = false;
    QString m_redCode = QStringLiteral("NA");
    bool m_showCodeTips = false;
    int m_changedTableId = 0;
    // TableImportHelper::RunImport sets this to false when its source loop ends or an error stops
    // it, and never sets it to true, so a caller that wants the flag on during an import raises it
    // first.
    bool m_importing = false;
};
