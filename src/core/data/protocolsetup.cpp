/*
 * Edits one protocol row in a dataset that the caller owns and must keep alive. Reads go through
 * value(), which gives a null QVariant when there is no current row, so the getters fall back to
 * false, 0 or empty text. Writes go through set(), which first makes sure that a row exists, and
 * Post() hands the result to the dataset.
 */
#include "core/data/protocolsetup.h"

#include "core/data/dataset.h"

#include <QLocale>

namespace provixm::data {

namespace {

const QString kAutoInc = QStringLiteral("AutoInc");
const QString kNumProtocol = QStringLiteral("NumProtocol");

} // namespace

const QStringList& ProtocolSetup::textColumns() {
    static const QStringList columns = {
        QStringLiteral("PrPoveritel"),  QStringLiteral("PovProizvel"),
        QStringLiteral("NumUstanovki"), QStringLiteral("SvidOPoverke"),
        QStringLiteral("SvidFrom"),     QStringLiteral("SvidTo"),
    };
    return columns;
}

ProtocolSetup::ProtocolSetup(Dataset& protocol) : protocol_(protocol) {}

QVariant ProtocolSetup::value(const QString& column) const {
    return protocol_.currentRow() < 0 ? QVariant() : protocol_.value(column);
}

bool ProtocolSetup::AutoInc() const {
    return value(kAutoInc).toInt() != 0;
}

int ProtocolSetup::NumProtocol() const {
    return value(kNumProtocol).toInt();
}

QString ProtocolSetup::text(const QString& column) const {
    return value(column).toString();
}

QString ProtocolSetup::numProtocolText() const {
    const QVariant v = value(kNumProtocol);
    // A missing number shows as an empty editor, not as 0.
    return v.isNull() ? QString() : QLocale::c().toString(v.toInt());
}

bool ProtocolSetup::ensureRow() {
    // A current row is kept; otherwise the first existing row is used, and a new one is appended
    // only when that fails.
    if (protocol_.currentRow() >= 0 || (protocol_.count() > 0 && protocol_.first()))
        return true;
    if (!protocol_.append())
        return false;
    // A new row: no advance by itself, the first protocol number, empty texts.
    protocol_.setValue(kAutoInc, 0);
    protocol_.setValue(kNumProtocol, 1);
    for (const QString& column : textColumns())
        protocol_.setValue(column, QString());
    return true;
}

bool ProtocolSetup::set(const QString& column, const QVariant& value) {
    return ensureRow() && protocol_.setValue(column, value);
}

bool ProtocolSetup::setAutoInc(bool on) {
    return set(kAutoInc, on ? 1 : 0);
}

bool ProtocolSetup::setNumProtocol(const QString& text) {
    if (text.trimmed().isEmpty())
        return set(kNumProtocol, 0);
    bool ok = false;
    const int number = QLocale::c().toInt(text.trimmed(), &ok);
    // Text that does not fit an int also clears ok, and then no row is created or changed.
    return ok && set(kNumProtocol, number);
}

bool ProtocolSetup::setText(const QString& column, const QString& text) {
    // The column check keeps AutoInc and NumProtocol from being written as free text.
    if (!textColumns().contains(column) || text.size() > MaxTextLength)
        return false;
    return set(column, text);
}

bool ProtocolSetup::edited() const {
    return protocol_.isEditing();
}

bool ProtocolSetup::Post() {
    if (!ensureRow())
        return false;
    return protocol_.post();
}

} // namespace provixm::data
