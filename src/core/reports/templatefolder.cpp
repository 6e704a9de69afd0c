/*
 * Lists the report templates that fit the current test. Each HTML file in the folder is loaded,
 * its section names are taken as the datasets it uses, and accepts decides from them, the working
 * mode and the measurement kind.
 */
#include "core/reports/templatefolder.h"

#include "core/reports/protocoltemplate.h"

#include <QDir>

namespace provixm::reports {

namespace {

bool UsesAny(const QStringList& datasets, const QStringList& names) {
    for (const auto& n : names)
        if (datasets.contains(n))
            return true;
    return false;
}

} // namespace

// absolutePath resolves a relative directory now, so a later change of the current directory does
// not move the folder.
TemplateFolder::TemplateFolder(const QString& workingDir)
    : reportDir_(QDir(workingDir).absolutePath() + QStringLiteral("/Report/")) {}

bool TemplateFolder::accepts(const QStringList& datasets, session::WorkingMode workingMode,
                             MeasureKind kind) {
    // In manual mode the measurement kind plays no part; one of the manual datasets is enough.
    if (workingMode == session::WorkingMode::Manual)
        return UsesAny(datasets, {QStringLiteral("Тип(Ручной)"), QStringLiteral("Номер1"),
                                  QStringLiteral("Номер2"), QStringLiteral("Номер3"),
                                  QStringLiteral("Канал1"), QStringLiteral("Канал2"),
                                  QStringLiteral("Канал3")});
    const QStringList automatic = {QStringLiteral("Тип"), QStringLiteral("Параметры"),
                                   QStringLiteral("Результаты")};
    switch (kind) {
    case MeasureKind::MeterError:
        return UsesAny(datasets, automatic);
    case MeasureKind::ConverterError:
        // A template with "Тип" and "Групповой" is offered for meter errors but not here.
        return UsesAny(datasets, automatic) && !datasets.contains(QStringLiteral("Групповой"));
    case MeasureKind::None:
        break;
    }
    return false;
}

QStringList TemplateFolder::FillTemplateList(session::WorkingMode workingMode,
                                             MeasureKind kind) const {
    QStringList list;
    const QDir dir(reportDir_);
    const auto files = dir.entryList({QStringLiteral("*.html")},
                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const auto& name : files) {
        ProtocolTemplate t;
        // A template that does not load is left out of the list without a message.
        if (!t.load(dir.filePath(name)))
            continue;
        if (accepts(t.sectionNames(), workingMode, kind))
            list.append(name);
    }
    return list;
}

int TemplateFolder::selectStored(const QStringList& list, const QString& name) {
    if (name.isEmpty() || list.isEmpty())
        return -1;
    // With the list A, B a remembered C gives -1 here and so selects entry 0.
    const int last = int(list.lastIndexOf(name));
    return last >= 0 ? last : 0;
}

} // namespace provixm::reports
