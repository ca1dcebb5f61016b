#pragma once

// Registers the property pages of the chart objects: the layout page of
// every object of a chart picture, and the "Trend" and "Series" pages of
// meta-series.  The program installs them with the other
// pages; tests that open a meta-series' property dialog do too.
void InstallChartPages();
