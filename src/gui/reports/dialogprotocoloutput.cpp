/*
 * Sends a prepared protocol, given as HTML, to a printer, a preview window or a file. print() and
 * preview() lay the HTML out through ProtocolRenderer and paint it on an A4 QPrinter; both block
 * in a modal dialog and report the outcome on return. Exports start from actions that preview()
 * adds to the dialog's tool bar: exportTo() gets the target from askPath() and hands the HTML, not
 * the laid-out document, to the renderer.
 */
#include "gui/reports/dialogprotocoloutput.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>

namespace provixm::gui {

using reports::OutputResult;
using reports_render::ProtocolRenderer;

namespace {

// label, text and filter are decoded as UTF-8, but name and suffix are also read as Latin-1 and
// must stay ASCII.
struct ExportKind {
    DialogProtocolOutput::Format format;
    const char* name;
    const char* label; // short, for the preview's crowded tool bar
    const char* text;
    const char* filter;
    const char* suffix;
};

const ExportKind kExports[] = {
    {DialogProtocolOutput::Format::Pdf, "AExportPdf", "PDF", "Экспорт в PDF", "PDF (*.pdf)", "pdf"},
    {DialogProtocolOutput::Format::Html, "AExportHtml", "HTML", "Экспорт в HTML",
     "HTML (*.html *.htm)", "html"},
    {DialogProtocolOutput::Format::Odf, "AExportOdf", "ODF", "Экспорт в ODF", "ODF (*.odt)", "odt"},
};

// A format missing from the table gets the first row, PDF, so the reference is always valid.
const ExportKind& KindOf(DialogProtocolOutput::Format format) {
    for (const ExportKind& k : kExports)
        if (k.format == format)
            return k;
    return kExports[0];
}

void UseA4(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Протокол"));
}

} // namespace

DialogProtocolOutput::DialogProtocolOutput(QWidget* parent) : parent_(parent) {}

OutputResult DialogProtocolOutput::print(const QString& html) {
    QPrinter printer(QPrinter::HighResolution);
    UseA4(printer);
    QPrintDialog dialog(&printer, parent_);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // The protocol is printed whole: no page ranges or selection to choose.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return OutputResult::Cancelled;
    // Laid out only after acceptance: a cancelled dialog costs nothing, and printer already holds
    // the operator's choices.
    const auto doc = ProtocolRenderer::Layout(html);
    return ProtocolRenderer::Paint(*doc, printer) ? OutputResult::Done : OutputResult::Failed;
}

OutputResult DialogProtocolOutput::preview(const QString& html) {
    const auto doc = ProtocolRenderer::Layout(html);
    QPrinter printer(QPrinter::HighResolution);
    UseA4(printer);
    QPrintPreviewDialog dialog(&printer, parent_);
    dialog.setObjectName(QStringLiteral("PreviewDialog"));
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    bool painted = true;
    // The signal can come many times, for example after a page set-up change. Paint stands before
    // && so that it runs even after an earlier failure, and one failed pass keeps painted false to
    // the end.
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&doc, &painted](QPrinter* p) { painted = ProtocolRenderer::Paint(*doc, *p) && painted; });
    // Without a tool bar the preview still works, only without the export actions.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        for (const ExportKind& k : kExports) {
            QAction* a = bar->addAction(QString::fromUtf8(k.label));
            a->setToolTip(QString::fromUtf8(k.text));
            a->setObjectName(QLatin1String(k.name));
            const Format format = k.format;
            QObject::connect(a, &QAction::triggered, &dialog,
                             [this, &dialog, html, format] { exportTo(&dialog, html, format); });
        }
    }
    dialog.resize(900, 1000);
    if (shown_)
        shown_(dialog);
    dialog.exec();
    return painted ? OutputResult::Done : OutputResult::Failed;
}

QString DialogProtocolOutput::askPath(Format format) const {
    if (choose_)
        return choose_(format);
    const ExportKind& k = KindOf(format);
    QString path = QFileDialog::getSaveFileName(parent_, QString::fromUtf8(k.text),
                                                QStringLiteral("Протокол.%1").arg(k.suffix),
                                                QString::fromUtf8(k.filter));
    // For PDF a typed "act" becomes "act.pdf", while "act.v2" already has a suffix and stays. An
    // empty path must stay empty, because exportTo() reads it as no export.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + QLatin1String(k.suffix);
    return path;
}

void DialogProtocolOutput::exportTo(QWidget* owner, const QString& html, Format format) const {
    const QString path = askPath(format);
    if (path.isEmpty())
        return;
    // A failed export is only shown to the operator; the result of preview() does not depend on
    // it.
    if (!ProtocolRenderer::Export(html, path, format))
        QMessageBox::warning(owner, QStringLiteral("Экспорт"),
                             QStringLiteral("Не удалось записать файл %1").arg(path));
}

} // namespace provixm::gui
