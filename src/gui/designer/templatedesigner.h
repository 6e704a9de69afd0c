#pragma once

#include "reports/reportdata.h"
#include "reports/templatefolder.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QTextBrowser;

namespace provixm::gui {

class FieldPalette;

// The template designer: the template's source (HTML with Mustache sections) in a highlighted
// editor, the palette of datasets and fields, a live preview with the test's data that follows
// the typing, the line and message of a syntax error, and save, save as and new from sample
// into the template folder. A broken template only shows its error.
class TemplateDesigner : public QDialog {
    Q_OBJECT
public:
    // Longest wait from a keystroke to the preview's new render; the keystrokes within it
    // share that render, so fast typing does not queue one render per key.
    static constexpr int PreviewDelayMs = 30;

    TemplateDesigner(const reports::TemplateFolder& folder,
                     std::function<reports::ReportData()> data, QWidget* parent = nullptr);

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
    // The error line's text; empty while the template parses.
    QString ErrorText() const;
    // Renders the preview now instead of after the pause.
    void RenderNow();

    void reject() override;

signals:
    // The preview was rendered again (after a change, or at once).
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

    const reports::TemplateFolder& folder_;
    std::function<reports::ReportData()> data_;
    reports::ReportData cache_;
    bool cached_ = false;
    QString fileName_;
    QString previewHtml_;
    QTimer delay_;

    FieldPalette* palette_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QTextBrowser* preview_ = nullptr;
    QLabel* error_ = nullptr;
};

} // namespace provixm::gui
