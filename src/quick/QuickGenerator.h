#pragma once

#include "OrganSelection.h"

#include <QString>

class ComposerRegistry;

// The three texts of the quick-template buttons. Each is a pure function of
// the selection and the report type (colourReportMode: true for "彩超报告",
// false for "B超报告"); the organ wording comes from the standard composer
// registry. "快速描述" and "快速结论" append their text to the box as it is,
// "快速备注" replaces the box's text.
QString generateQuickDescription(const OrganSelection &selection, bool colourReportMode);
QString generateQuickConclusion(const OrganSelection &selection, bool colourReportMode);
QString generateQuickNote(const OrganSelection &selection, bool colourReportMode);

// The same with the organ wording of another registry.
QString generateQuickDescription(const OrganSelection &selection, bool colourReportMode,
                                 const ComposerRegistry &composers);
QString generateQuickConclusion(const OrganSelection &selection, bool colourReportMode,
                                const ComposerRegistry &composers);

// The report type as the profile stores it (set / bgdlx): an empty value
// for "彩超报告", "1" for "B超报告".
bool colourReportModeFromProfile(const QString &bgdlx);
