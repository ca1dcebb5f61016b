#pragma once

// Registers the property pages of the chart objects: the "Trend" and
// "Series" pages of meta-series.  The program installs them with the other
// pages; tests that open a meta-series' property dialog do too.
void InstallChartPages();
