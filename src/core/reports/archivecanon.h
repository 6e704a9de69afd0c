#pragma once

#include "core/data/schema.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

namespace provixm::reports {

// One archived test as its seal covers it: the TMeasure row, its TPositionCH rows in key order
// and their TResult rows, place by place, each row's values in the columns of the table's
// definition. Keys and links are the stand's own (local) keys, so the laboratory archive, which
// gives the rows keys of its own, rebuilds the same text.
struct SealedContent {
    QVariantList measure;
    std::vector<QVariantList> places;
    std::vector<QVariantList> results;
    QString operatorName;
    QVariant protocol; // the protocol number known when the test was sealed, or null
};

// The canonical text of a sealed test and its SHA-256. One line per item, "\n" after each:
//   provixm-seal 1
//   operator|<text>        protocol|<number or ~>
//   TMeasure|<values>      TPositionCH|<values> ...   TResult|<values> ...
// Values in the table's column order, joined by "|", each by its column's type: null "~";
// integers, booleans (0/1) and the codes in decimal; floats as the shortest text that reads back
// as the same double, "." as the point; date-times "yyyy-MM-ddTHH:mm:ss.zzz"; texts "'" and the
// text with "\" "|" line feed and carriage return written "\\" "\p" "\n" "\r".
class ArchiveCanon {
public:
    static QByteArray Text(const SealedContent& content);
    // Lower-case hex SHA-256 of `bytes`.
    static QString Sha256(const QByteArray& bytes);
    // The chain link: SHA-256 of the previous link's hex, "\n" and the content hash's hex.
    static QString Link(const QString& previous, const QString& contentHash);
    // One value in canonical form; the laboratory archive's text values ("t", "f", timestamps)
    // give the same as the file's.
    static QByteArray Value(const QVariant& value, data::ColumnType type);
};

} // namespace provixm::reports
