#pragma once

// Registers the property pages of analyses: "Analysis" of an analysis,
// "Group and interval" of a report axis and "Definition and layout" of a
// report variable.
void InstallAnalysisPages();
