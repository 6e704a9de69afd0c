#pragma once

#include "core/reports/reportdata.h"

#include <QString>

namespace provixm::reports {

// What a protocol file says about itself (the PDF's Title, Author and Subject): "Протокол
// поверки № N" with the protocol's number, the operator ("Поверку произвел") and the meter type
// with the meters' numbers. It travels with the protocol's HTML as meta tags, so that every way
// a protocol reaches a file (the runner, the preview's export, the archive's reprint) carries it.
struct ProtocolMetadata {
    QString title;
    QString author;
    QString subject;

    static ProtocolMetadata FromData(const ReportData& data);
    // `html` with the meta tags after its <head> (or in front when it has none).
    static QString Embed(const QString& html, const ReportData& data);
    // The metadata embedded in `html`; empty fields when it carries none.
    static ProtocolMetadata Parse(const QString& html);
};

} // namespace provixm::reports
