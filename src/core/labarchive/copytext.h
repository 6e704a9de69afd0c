#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace provixm::labarchive {

// Rows in the text format of PostgreSQL's COPY: columns split by tabs, rows ended by a newline,
// NULL as \N, and backslash, tab, newline and carriage return in a text escaped.
class CopyText {
public:
    void addNull() {
        sep();
        rows_.append("\\N", 2);
    }
    void addInt(qint64 v);
    void addDouble(double v);
    void addBool(bool v) {
        sep();
        rows_.append(v ? 't' : 'f');
    }
    void addText(const QString& v);
    // A file value under the server column's type: booleans from 0/1, numbers as numbers, the
    // rest as its text.
    void addValue(const QVariant& v, bool boolean);
    void endRow() {
        rows_.append('\n');
        first_ = true;
    }

    const QByteArray& rows() const { return rows_; }
    qsizetype size() const { return rows_.size(); }
    void clear() {
        rows_.clear();
        first_ = true;
    }

private:
    void sep() {
        if (!first_)
            rows_.append('\t');
        first_ = false;
    }

    QByteArray rows_;
    bool first_ = true;
};

} // namespace provixm::labarchive
