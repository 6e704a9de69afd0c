/*
 * Walks a test program once and gathers the messages of the failed rules instead of stopping at
 * the first. Texts of the program itself come first, then the points in turn, then the one rule
 * that needs the whole walk: whether a point other than an error point was met. Source values are
 * left to SourceLimits, and the program is not changed.
 */
#include "core/catalog/programvalidator.h"

#include "core/execution/sourcelimits.h"

namespace provixm::catalog {

using data::PointKind;

QStringList ProgramValidator::Check(const TestProgram& program, std::optional<int> instrument) {
    QStringList problems;
    if (program.PNameTable.trimmed().isEmpty())
        problems << QStringLiteral("Не задано название программы");
    else if (program.PNameTable.trimmed().size() > 20)
        problems << QStringLiteral("Название программы длиннее 20 символов");
    if (program.PDescription.size() > 50)
        problems << QStringLiteral("Описание программы длиннее 50 символов");
    if (program.Points.isEmpty())
        problems << QStringLiteral("В программе нет точек");
    bool additional = false;
    for (const data::TestPoint& p : program.Points) {
        const QString point = QStringLiteral("Точка %1: ").arg(p.PNumPoint1);
        switch (p.PMode) {
        case PointKind::Error:
        case PointKind::Sensitivity:
        case PointKind::Creep:
        case PointKind::CountingDevice:
            break;
        default:
            problems << point + QStringLiteral("неизвестный режим %1").arg(ToNumber(p.PMode));
            // A point of unknown kind gets just this message: the rules below are skipped, and it
            // does not count as an additional test.
            continue;
        }
        if (p.PMode != PointKind::Error)
            additional = true;
        if (const QString why = execution::SourceLimits::CheckPoint(p); !why.isEmpty())
            problems << why;
        if (!p.PPhaseUA && !p.PPhaseUB && !p.PPhaseUC)
            problems << point + QStringLiteral("не включена ни одна фаза напряжения");
        if (p.PMode == PointKind::Error) {
            if (p.PCountMeasure < 1)
                problems << point + QStringLiteral("количество измерений должно быть не меньше 1");
            if (p.PMeasureMin > p.PMeasureMax)
                problems << point + QStringLiteral("нижний предел погрешности больше верхнего");
            // At 0 % current an error point may have all its current phases off; above 0 it needs
            // at least one.
            if (p.PPersentI > 0 && !p.PPhaseIA && !p.PPhaseIB && !p.PPhaseIC)
                problems << point + QStringLiteral("не включена ни одна фаза тока");
        }
        if (p.PMode == PointKind::CountingDevice && p.PTarif.size() > 50)
            problems << point + QStringLiteral("тариф длиннее 50 символов");
    }
    // An empty `instrument` never equals 2, so the rule is skipped when the device is not known.
    if (additional && instrument == 2)
        problems << QStringLiteral("В режиме измерения погрешности преобразователя не должно быть "
                                   "дополнительных тестов!");
    return problems;
}

} // namespace provixm::catalog
