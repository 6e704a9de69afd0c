#pragma once

#include "core/reports/reportdata.h"
#include "core/reports/templatefolder.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;

namespace provixm::reports_render {
class ProtocolPreview;
}

namespace provixm::gui {

class FieldPalette;
class PreviewPages;
class PreviewWorker;

// The template designer: the template's source (HTML with Mustache sections) in a highlighted
// editor, the palette of datasets and fields, a live preview with the test's data that follows
// the typing, the line and message of a syntax error, and save, save as and new from sample
// into the template folder. A broken template only shows its error. The preview is made off the
// window's thread, so typing never waits for it.
class TemplateDesigner : public QDialog {
    Q_OBJECT
public:
    // The pause after a keystroke before the preview is made again: the keystrokes within it
    // share one preview, and each keystroke stops the preview being made for an older text.
    static constexpr int PreviewDelayMs = 15;

    TemplateDesigner(const reports::TemplateFolder& folder,
                     std::function<reports::ReportData()> data, QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    // Opens the template of that file name in the folder; an empty or missing name starts an
    // empty, unnamed template.
    void Open(const QString& fileName);
    // Starts an unnamed template from a shipped sample (a name from Samples()).
    bool NewFromSample(const QString& sample);
    static QStringList Samples();

    // Writes the template under its name; an unnamed one asks for a name first.
    bool Save();
    // Writes the template into the folder under `fileName` (".html" added when it has no
    // suffix) and keeps that name; false for a name with a folder part or a failed write.
    bool SaveAs(const QString& fileName);

    const QString& FileName() const { return fileName_; }
    bool Modified() const;
    QString Text() const;
    // The rendered preview as it stands (empty before the first render).
    QString PreviewHtml() const { return previewHtml_; }
    // The text on the preview's pages.
    QString PreviewText() const;
    // The error line's text; empty while the template parses.
    QString ErrorText() const;
    // Has the preview made now instead of after the pause; previewRendered follows.
    void RenderNow();

    void reject() override;

signals:
    // The preview of the text as it is now was shown (or its error), after a change or at once.
    void previewRendered();

private:
    void BuildActions();
    void ShowTitle();
    void MarkError(int line);
    bool AskSaveAs();
    bool AskName();
    // A template with a syntax error is saved only after the operator's yes.
    bool MaySaveAsItIs();
    void AskSample();
    void Insert(const QString& text);
    void ShowPreview(const reports_render::ProtocolPreview& preview);

    const reports::TemplateFolder& folder_;
    std::function<reports::ReportData()> data_;
    // The test's data, gathered on the window's thread at the first preview and shared with
    // the preview's thread from then on.
    std::shared_ptr<const reports::ReportData> cache_;
    QString fileName_;
    QString previewHtml_;
    QTimer delay_;

    FieldPalette* palette_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    PreviewPages* preview_ = nullptr;
    PreviewWorker* worker_ = nullptr;
    QLabel* error_ = nullptr;
};

} // namespace provixm::gui
