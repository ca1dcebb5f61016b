#pragma once

#include <QString>

namespace pavrel {

class PavrelEngine;

// The tab-separated report of every group: the limits, the arithmetic and
// Pennington statistics with their 95 % t limits, then both bootstraps at
// the current confidence ("?" where a bootstrap has not run or a value is
// not available).  Lines end in CR LF, one more at the end; numbers always
// use '.'.
QString ComposeReport(PavrelEngine& engine);

}  // namespace pavrel
