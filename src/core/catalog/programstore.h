#pragma once

#include "core/catalog/testprogram.h"
#include "core/data/audittrail.h"

#include <QJsonObject>
#include <QLatin1String>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVector>
#include <optional>

namespace provixm::catalog {

// The test programs of TTest and TTestPoint as the database editor keeps them. A program and its
// points are written together in one transaction, the points numbered 1..n in their order.
class ProgramStore {
public:
    explicit ProgramStore(QSqlDatabase db) : db_(std::move(db)) {}
    // The account each change is recorded under in the audit trail ("—" without accounts).
    void setActor(const QString& actor) { actor_ = actor; }

    // Every program (without points) sorted by name; none with the engine's message.
    std::optional<QVector<TestProgram>> list(QString* error) const;
    // The program with its points in PNumPoint1 order; none when it is missing or on failure.
    std::optional<TestProgram> load(int key, QString* error) const;

    // Checks the program (ProgramValidator, `instrument` as there; its name used by no other
    // program, as ProgramName compares names) and stores it with its points renumbered: a new
    // TTest row when PIndex is 0. The key, or 0 with the reasons in `error`.
    int save(const TestProgram& program, QString* error, std::optional<int> instrument = {});
    // `wanted`, or the first free name after it ("Поверка (2)") when another program has it.
    QString freeName(const QString& wanted, QString* error) const;
    // Stores a copy named `name`; its key, or 0.
    int copy(int key, const QString& name, QString* error);
    int archiveReferences(int key, QString* error) const;
    // Deletes the program and its points in one transaction that first keeps a copy of them for
    // the archived tests naming the program (ArchiveCopies); when the copy fails nothing goes.
    bool remove(int key, QString* error);

    // The point columns after PIndex and PSecIndex, in the order PointFromRow reads them.
    static QLatin1String pointColumns();
    static data::TestPoint pointFromRow(const QSqlQuery& q);

private:
    // Records the change of program `key` from `before` (Snapshot read before the write).
    bool record(data::AuditAction what, int key, const QString& name, QJsonObject before,
                QString* error) const;
    // The TTest row with its points under "TTestPoint", for the audit trail.
    QJsonObject snapshot(int key) const;

    QSqlDatabase db_;
    QString actor_ = QStringLiteral("—");
};

} // namespace provixm::catalog
