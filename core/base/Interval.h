#pragma once

#include <QString>

// A record-number interval: From -1 stands for the start, To -1 for the end.
struct TInterval
{
    QString Name;
    int From = -1;
    int To = -1;

    bool FromIsStart() const { return From == -1; }
    bool ToIsEnd() const { return To == -1; }
};
