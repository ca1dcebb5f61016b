#pragma once

#include <QByteArray>

// Small hand-written work files as Morvex2 writes them (CR LF, TAB
// separated).  D1: classes 15..27 of width 2 (midpoints 16..28), gears
// "5" and "6".
inline const QByteArray kD1WorkFile =
    "D1 test species\r\n"
    "cm\r\n"
    "SEL\r\n"
    "\r\n"
    "Mesh\r\n"
    "set\r\n"
    "2\r\n"
    "2\r\n"
    "D1\r\n"
    "185.000\r\n"
    "5\r\n"
    "6\r\n"
    "93.000\t21.677\t2.472\t1.000\t1.000\t0.000\r\n"
    "92.000\t23.587\t2.594\t1.000\t1.000\t0.000\r\n"
    "15\t2.000\t1.000\r\n"
    "17\t10.000\t3.000\r\n"
    "19\t25.000\t10.000\r\n"
    "21\t30.000\t22.000\r\n"
    "23\t18.000\t28.000\r\n"
    "25\t6.000\t20.000\r\n"
    "27\t2.000\t8.000\r\n";

// D2: D1 with a third gear "7" (total 75).
inline const QByteArray kD2WorkFile =
    "D1 test species\r\n"
    "cm\r\n"
    "SEL\r\n"
    "\r\n"
    "Mesh\r\n"
    "set\r\n"
    "3\r\n"
    "2\r\n"
    "D1\r\n"
    "260.000\r\n"
    "5\r\n"
    "6\r\n"
    "7\r\n"
    "93.000\t21.677\t2.472\t1.000\t1.000\t0.000\r\n"
    "92.000\t23.587\t2.594\t1.000\t1.000\t0.000\r\n"
    "75.000\t24.907\t2.378\t1.000\t1.000\t0.000\r\n"
    "15\t2.000\t1.000\t0.000\r\n"
    "17\t10.000\t3.000\t1.000\r\n"
    "19\t25.000\t10.000\t4.000\r\n"
    "21\t30.000\t22.000\t10.000\r\n"
    "23\t18.000\t28.000\t20.000\r\n"
    "25\t6.000\t20.000\t25.000\r\n"
    "27\t2.000\t8.000\t15.000\r\n";

// D1 with only its first gear.
inline QByteArray OneGearWorkFile()
{
    return "D1 test species\r\n"
           "cm\r\n"
           "SEL\r\n"
           "\r\n"
           "Mesh\r\n"
           "set\r\n"
           "1\r\n"
           "2\r\n"
           "D1\r\n"
           "93.000\r\n"
           "5\r\n"
           "93.000\t21.677\t2.472\t1.000\t1.000\t0.000\r\n"
           "15\t2.000\r\n"
           "17\t10.000\r\n"
           "19\t25.000\r\n"
           "21\t30.000\r\n"
           "23\t18.000\r\n"
           "25\t6.000\r\n"
           "27\t2.000\r\n";
}
