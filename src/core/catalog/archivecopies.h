#pragma once

#include "core/catalog/testprogram.h"
#include "core/data/tiprecord.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace provixm::catalog {

// Copies of the meter types and test programs that archived tests name, taken when such a row is
// deleted so that the archive still shows and reprints them. They live in tables of their own,
// TArchiveTip, TArchiveTest and TArchiveTestPoint, with every column of TTip, TTest and
// TTestPoint and the deleted rows' PIndex as key; the system's own tables stay as they are.
class ArchiveCopies {
public:
    explicit ArchiveCopies(QSqlDatabase db) : db_(std::move(db)) {}

    // Creates the copy tables when missing.
    bool ensure(QString* error);
    // Whether the file holds the table `name`.
    bool holds(const QString& name) const;

    // Copies the TTip row (the TTest row with its TTestPoint rows) when archived tests name it;
    // a copy already kept stays as it is. Meant for the deleting transaction.
    bool keepTip(int key, QString* error);
    bool keepProgram(int key, QString* error);

    // The type (the program with its points) as TTip (TTest) holds it, else its kept copy; none
    // when neither has it, and none with the engine's message in `error` on failure.
    std::optional<data::TipRecord> tip(int key, QString* error) const;
    std::optional<TestProgram> program(int key, QString* error) const;

    // The kept types and programs no longer in TTip and TTest, sorted by name.
    std::optional<QVector<data::TipRecord>> deletedTips(QString* error) const;
    std::optional<QVector<TestProgram>> deletedPrograms(QString* error) const;

private:
    std::optional<TestProgram> loadProgram(const QString& table, const QString& points, int key,
                                           QString* error) const;

    QSqlDatabase db_;
};

} // namespace provixm::catalog
