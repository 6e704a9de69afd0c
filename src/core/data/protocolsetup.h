#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace provixm::data {

class Dataset;

// The protocol data dialog's row of TProtocol: read for the editors, changed as the operator
// types and posted on OK. A table without a row gets one, so that a fresh file works.
class ProtocolSetup {
public:
    // The text columns' length in the table; longer text is not taken.
    static constexpr int MaxTextLength = 50;
    // The free-text columns, in the dialog's order.
    static const QStringList& textColumns();

    explicit ProtocolSetup(Dataset& protocol);

    bool AutoInc() const;
    int NumProtocol() const;
    // A text column of the current row; empty when the table has no row.
    QString text(const QString& column) const;
    // The protocol number as the editor shows it.
    QString numProtocolText() const;

    // Each change puts the row into editing, appending it first when the table has none.
    bool setAutoInc(bool on);
    // An empty editor stands for 0; text that is not a whole number is refused.
    bool setNumProtocol(const QString& text);
    // Text over MaxTextLength characters is refused.
    bool setText(const QString& column, const QString& text);

    bool edited() const;
    // OK: posts the row when it was changed; an empty table gets its row even unchanged. True
    // when nothing failed.
    bool Post();

private:
    bool ensureRow();
    bool set(const QString& column, const QVariant& value);
    QVariant value(const QString& column) const;

    Dataset& protocol_;
};

} // namespace provixm::data
