#pragma once

#include "core/reports/measurekind.h"
#include "core/session/workingmode.h"

#include <QString>
#include <QStringList>

namespace provixm::reports {

// The template folder "Report" below the working directory at start, and the choice of the
// templates that fit the current test.
class TemplateFolder {
public:
    // The folder is fixed here: `workingDir` + "/Report/".
    explicit TemplateFolder(const QString& workingDir);

    const QString& ReportDir() const { return reportDir_; }
    QString path(const QString& fileName) const { return reportDir_ + fileName; }

    // The file names (without folder) of the templates in the folder that the test can use,
    // sorted by name.
    QStringList FillTemplateList(session::WorkingMode workingMode, MeasureKind kind) const;

    // Whether a template using these datasets is offered.
    static bool accepts(const QStringList& datasets, session::WorkingMode workingMode,
                        MeasureKind kind);

    // The entry to select for a remembered name: none for an empty name, the last entry equal
    // to it (case-sensitive), else the first entry; -1 for no selection.
    static int selectStored(const QStringList& list, const QString& name);

private:
    QString reportDir_;
};

} // namespace provixm::reports
