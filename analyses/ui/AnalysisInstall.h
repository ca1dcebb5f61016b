#pragma once

// Registers the pages of the length analyses: "Selectivity" (the connected
// length-probability file), "von Bertalanffy" (growth parameters) and
// "Length/Weight" (the length-weight analysis).
void InstallLengthAnalysisPages();
void InstallLengthWeightPage();

// Everything Morvex2 needs of the analyses before a project opens: the
// analysis collection of projects, the analysis pages and views.
void InstallAnalyses();
