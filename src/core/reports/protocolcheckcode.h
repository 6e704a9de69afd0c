#pragma once

#include <QString>
#include <optional>

namespace provixm::reports {

// The check code a signed protocol carries as a QR code: the stand's identity, the test's key in
// that stand's archive and the test's link hash, "ProvixM|<stand>|<key>|<hash>" (a "|" in the
// stand's name written "\p", a "\" written "\\"), so that a paper protocol can be checked
// against the archive it came from.
struct ProtocolCheckCode {
    QString stand;
    qint64 measure = 0;
    QString hash;

    QString text() const;
    // None when `text` is not such a code.
    static std::optional<ProtocolCheckCode> parse(const QString& text);
};

} // namespace provixm::reports
