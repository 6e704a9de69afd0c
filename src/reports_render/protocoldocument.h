#pragma once

#include <QTextDocument>

namespace provixm::reports_render {

// A protocol's text document: an image whose source is "qr:<text>" is the QR code of the text,
// drawn here, so that a template prints a signed protocol's check code as
// <img src="qr:{{PCheckCode}}" width="96" height="96">.
class ProtocolDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

} // namespace provixm::reports_render
