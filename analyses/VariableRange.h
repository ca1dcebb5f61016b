#pragma once

#include "core/files/Xml.h"

class IMxReportVariable;

// The value range of a report variable: with its conditional format on, a
// cell is painted in the variable's conditional colour when its value meets
// the range, inside Min..Max or outside it.  The variable page edits a copy
// (CreateCopy) and assigns it back.
class MxVariableRange : public IDataExchange
{
public:
    static constexpr double kDefaultMin = -1.7e308;
    static constexpr double kDefaultMax = 1.7e308;

    // The defaults, then the element when one is given.
    explicit MxVariableRange(IMxReportVariable* variable, const XmlElement* node = nullptr);
    static MxVariableRange CreateCopy(const MxVariableRange& source, IMxReportVariable* variable);

    bool GetSelectInside() const { return m_selectInside; }
    double GetMinValue() const { return m_minValue; }
    double GetMaxValue() const { return m_maxValue; }
    IMxReportVariable* GetVariable() const { return m_variable; }
    void SetSelectInside(bool value) { m_selectInside = value; }
    void SetMinValue(double value) { m_minValue = value; }
    void SetMaxValue(double value) { m_maxValue = value; }

    // Inside: Min <= x <= Max; outside: x < Min or x > Max.  NaN is never
    // inside, so it meets an outside range.
    bool Contains(double x) const;
    // Copies the condition and the limits, not the variable.
    void Assign(const MxVariableRange& other);

    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    // The stored text of a limit ('.' as the separator).
    static QString LimitText(double value);

private:
    bool m_selectInside = true;
    double m_minValue = kDefaultMin;
    double m_maxValue = kDefaultMax;
    IMxReportVariable* m_variable = nullptr;
};
