#pragma once

#include "core/reports/protocolmetadata.h"

#include <QByteArray>
#include <QDateTime>

class QPdfWriter;

namespace provixm::reports_render {

// Protocol PDFs in the archival form PDF/A-1b (fonts embedded, an sRGB output intent, no
// transparency; QPdfWriter does those) with the protocol's metadata: Title, Author, Subject,
// Creator "ProvixM <version>" and the creation date, in the document information and in the XMP
// metadata, which PDF/A requires to agree.
class PdfArchival {
public:
    static void Prepare(QPdfWriter& writer, const reports::ProtocolMetadata& meta);
    // The XMP packet of a protocol created at `created`, producer `producer`.
    static QByteArray Xmp(const reports::ProtocolMetadata& meta, const QString& creator,
                          const QString& producer, const QDateTime& created);
    static QString Creator();
};

} // namespace provixm::reports_render
