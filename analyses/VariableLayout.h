#pragma once

#include <QString>

#include "analyses/VariableRange.h"
#include "charts/table/VarId.h"

// How a report variable shows its cells in the report table, and the free
// text it keeps (the data file of an external data set).  The variable node
// writes its key and id before these attributes and its font after them.
struct MxVariableLayout
{
    static constexpr int kWindowColor = -10;  // the toolkit's window colour

    int Decimals = 0;
    bool ShowZeros = false;
    bool ConditionalFormat = false;
    bool MarkNew = false;
    int Color = kWindowColor;
    int ConditionalColor = kWindowColor;
    MxVariableRange SelectRange{nullptr};
    int Alignment = 1;  // 0 left, 1 right, 2 centre
    bool Border = false;
    bool UseDefaultLabel = true;
    bool ThousandSeparator = false;
    bool ZerosInRed = false;
    bool AdHocChart = false;
    QString Label;
};

// The decimals a new variable shows: a Sum of Weight three per unit step
// (g 0, kg 3, ...), a Sum of Shannon's index 3, of the evenness 2, other
// Sums 0, any other statistic 1.
int NewVariableDecimals(const MxVarId& key);

// Reads the layout attributes and the "SelRan" child.  Absent attributes
// read 0, false or empty, except ConF and MarkNew (false) and CONCOL (-2);
// an absent "SelRan" leaves the range as it was.  Colours pass through
// ConvertSystemColor.  A value that is no number raises and leaves layout
// as it was.
void OpenVariableLayout(const XmlElement& node, MxVariableLayout& layout);
// Writes "ND", "SZ", "COL", "ConF", "MarkNew", "CONCOL", "ALG", "BOR", "UD",
// "TSE", "ZIR", "PLT", "LIN" in that order, and the "SelRan" child.
void SaveVariableLayout(MxVariableLayout& layout, XmlElement& node);
