#pragma once

// Registers the property pages of analysis charts: "Chart type setup" of
// the chart and the "Axis" page of its axes.  The program installs them
// with the other pages of analyses; tests that open them do too.
void InstallAnalysisChartPages();
