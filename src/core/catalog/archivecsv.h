#pragma once

#include "core/catalog/archivesearch.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace provixm::catalog {

// The archived tests the browser shows, as a CSV table for a spreadsheet: one line per error
// point of each meter (a meter without error points gives one line with the point columns
// empty). UTF-8 with a byte-order mark, ";" between fields, "." as the decimal point.
class ArchiveCsv {
public:
    // Where the meters and points of the listed tests are read from: the file or a server.
    struct Reader {
        std::function<std::optional<QVector<ArchivePlace>>(qint64, QString*)> Places;
        std::function<std::optional<QVector<ArchiveResult>>(qint64, QString*)> Results;
    };
    static Reader FromFile(const ArchiveSearch& archive);

    static QStringList Header();
    // Reads the meters and points of every test in `tests` from the archive.
    static bool Build(const ArchiveSearch& archive, const QVector<ArchiveEntry>& tests,
                      QByteArray& csv, QString* error);
    static bool Write(const ArchiveSearch& archive, const QVector<ArchiveEntry>& tests,
                      const QString& path, QString* error);
    static bool Build(const Reader& archive, const QVector<ArchiveEntry>& tests, QByteArray& csv,
                      QString* error);
    static bool Write(const Reader& archive, const QVector<ArchiveEntry>& tests,
                      const QString& path, QString* error);
    // A field quoted when it holds the separator, a quote or a line break.
    static QString Field(const QString& text);
    // Texts of the archived sub-test codes: 1 "Есть", 2 "Нет", else "Не проводился".
    static QString PulseCodeText(int code);
};

} // namespace provixm::catalog
