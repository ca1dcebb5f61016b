#pragma once

// Registers the pages of the length analyses: "Selectivity" (the connected
// length-probability file) and "von Bertalanffy" (growth parameters).
void InstallLengthAnalysisPages();
// Makes the length-weight analysis and registers its "Length/Weight" page.
void InstallLengthWeightPage();

// Everything Morvex2 needs of the analyses before a project opens: the
// analysis collection of projects, the analysis pages and views.
void InstallAnalyses();
