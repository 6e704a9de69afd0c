/*
 * Joins a palette, a text editor and a page preview for editing report templates. A change of the
 * text supersedes the running preview and restarts a timer; when it runs out, RenderNow passes the
 * text and the cached data to the worker, whose signals fill the preview and the error line.
 * Opening a file or a sample renders without that wait. Saving checks the syntax, settles the name
 * and ends in SaveAs, which writes the file. An empty fileName_ means the text has no file yet,
 * and the document's modified flag drives the title's star and the question on closing.
 */
#include "gui/designer/templatedesigner.h"

#include "core/reports/protocoltemplate.h"
#include "core/reports/templatesyntax.h"
#include "gui/designer/fieldpalette.h"
#include "gui/designer/previewpages.h"
#include "gui/designer/previewworker.h"
#include "gui/designer/templatehighlighter.h"
#include "reports_render/protocolpreview.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

// The shipped samples live in a static library: their resource is registered by hand, once.
static void initSampleResources() {
    // The macro declares a function of the global namespace, so it has to be used outside
    // provixm::gui.
    Q_INIT_RESOURCE(samples);
}

namespace provixm::gui {

namespace {

const QString kTitle = QStringLiteral("Дизайнер отчетов");
const QString kSamples = QStringLiteral(":/samples/");

} // namespace

TemplateDesigner::TemplateDesigner(const reports::TemplateFolder& folder,
                                   std::function<reports::ReportData()> data, QWidget* parent)
    : QDialog(parent), folder_(folder), data_(std::move(data)) {
    setObjectName(QStringLiteral("FDesigner"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(1200, 800);

    palette_ = new FieldPalette(this);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("Editor"));
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Four spaces wide, measured in the editor's font, so the font has to be set first.
    editor_->setTabStopDistance(4 * editor_->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    new TemplateHighlighter(editor_->document());
    // The pages as they print: lines break as on the A4 page body, not at the pane's edge.
    preview_ = new PreviewPages(this);
    preview_->setObjectName(QStringLiteral("Preview"));
    worker_ = new PreviewWorker(this);
    // The request number is ignored in these three slots: the worker has already dropped results
    // of superseded requests before it emits.
    connect(worker_, &PreviewWorker::rendered, this,
            [this](int, const reports_render::ProtocolPreview& preview) { ShowPreview(preview); });
    connect(worker_, &PreviewWorker::pageCount, preview_,
            [this](int, int pages) { preview_->SetPageCount(pages); });
    connect(worker_, &PreviewWorker::pagePainted, preview_,
            [this](int, int index, const QImage& page) { preview_->SetPage(index, page); });
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("LError"));
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->setStyleSheet(QStringLiteral("color: #b00000; padding: 2px 4px;"));

    auto* split = new QSplitter(this);
    split->addWidget(palette_);
    split->addWidget(editor_);
    split->addWidget(preview_);
    split->setSizes({300, 480, 420});

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("DesignerBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(error_);

    // Returns the action so that the caller can add to it, as the shortcut for saving does.
    const auto add = [this, bar](const char* name, const QString& text, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("ASave", QStringLiteral("Сохранить"), [this] { Save(); })->setShortcut(QKeySequence::Save);
    add("ASaveAs", QStringLiteral("Сохранить как…"), [this] { AskSaveAs(); });
    add("ANewFromSample", QStringLiteral("Новый из образца…"), [this] { AskSample(); });
    bar->addSeparator();
    add("AInsert", QStringLiteral("Вставить из палитры"),
        [this] { Insert(palette_->InsertText()); });

    connect(palette_, &FieldPalette::insertRequested, this, &TemplateDesigner::Insert);
    delay_.setSingleShot(true);
    delay_.setInterval(PreviewDelayMs);
    connect(&delay_, &QTimer::timeout, this, &TemplateDesigner::RenderNow);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // Superseded at once, not when the timer fires, so an outdated preview neither appears nor
        // uses the processor during the pause. Each start() begins the delay again, so a burst of
        // typing gives one render.
        worker_->Supersede();
        delay_.start();
    });
    // This signal comes only when the flag flips. Code that changes fileName_ calls ShowTitle
    // itself, since the flag may stay as it was.
    connect(editor_->document(), &QTextDocument::modificationChanged, this,
            &TemplateDesigner::ShowTitle);
}

TemplateDesigner::~TemplateDesigner() = default;

QStringList TemplateDesigner::Samples() {
    // The static's initializer registers the resource on the first call only. Listing or opening
    // samples depends on it, so Samples() has to run before any sample file is opened.
    static const bool registered = (initSampleResources(), true);
    Q_UNUSED(registered);
    return QDir(kSamples).entryList(QDir::Files, QDir::Name);
}

void TemplateDesigner::Open(const QString& fileName) {
    reports::ProtocolTemplate t;
    const bool found = !fileName.isEmpty() && t.load(folder_.path(fileName));
    // When no file is named or it does not load, the name stays empty: the title then shows a new
    // template and Save asks for a name.
    fileName_ = found ? fileName : QString();
    editor_->setPlainText(t.text());
    editor_->document()->setModified(false);
    ShowTitle();
    // setPlainText has started the delay through textChanged; RenderNow stops it, so opening
    // renders once.
    RenderNow();
}

bool TemplateDesigner::NewFromSample(const QString& sample) {
    // Takes only names the resource lists, and registers the resource before the file is opened
    // below.
    if (!Samples().contains(sample))
        return false;
    QFile file(kSamples + sample);
    if (sample.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    fileName_.clear();
    editor_->setPlainText(QString::fromUtf8(file.readAll()));
    // Not yet in the folder: it has to be saved under a name of its own.
    editor_->document()->setModified(true);
    ShowTitle();
    RenderNow();
    return true;
}

bool TemplateDesigner::Modified() const {
    return editor_->document()->isModified();
}

QString TemplateDesigner::Text() const {
    return editor_->toPlainText();
}

QString TemplateDesigner::PreviewText() const {
    return preview_->PlainText();
}

QString TemplateDesigner::ErrorText() const {
    return error_->text();
}

// False when the operator backs out or nothing was written; reject() then keeps the dialog open.
bool TemplateDesigner::Save() {
    if (!MaySaveAsItIs())
        return false;
    if (fileName_.isEmpty())
        return AskName();
    return SaveAs(fileName_);
}

bool TemplateDesigner::MaySaveAsItIs() {
    const auto fault = reports::TemplateSyntax::Check(Text());
    if (!fault)
        return true;
    // A broken template gives no protocol at all: saved only when the operator insists.
    QMessageBox box(QMessageBox::Warning, kTitle,
                    QStringLiteral("В шаблоне ошибка, протокол по нему не сформируется:\n%1\n\n"
                                   "Сохранить шаблон с ошибкой?")
                        .arg(reports::TemplateSyntax::Describe(*fault)),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("BrokenTemplateQuestion"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Сохранить"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Не сохранять"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Neither checks the syntax nor asks before replacing a file: the callers do that first. The name
// has to be a plain file name, so that the file lands directly in the report folder. " a " becomes
// "a.html", while "a.txt" and "v1.2" already have a suffix and stay.
bool TemplateDesigner::SaveAs(const QString& fileName) {
    QString name = fileName.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return false;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".html");
    QDir().mkpath(folder_.ReportDir());
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the former template whole.
    QSaveFile file(folder_.path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(Text().toUtf8()) < 0 || !file.commit()) {
        QMessageBox::warning(this, kTitle,
                             QStringLiteral("Не удалось записать файл %1").arg(folder_.path(name)));
        return false;
    }
    // Changed only after the commit: a failed save keeps the old name and the modified mark.
    fileName_ = name;
    editor_->document()->setModified(false);
    ShowTitle();
    return true;
}

bool TemplateDesigner::AskSaveAs() {
    // A refusal at the syntax question ends it here, before any name is asked for.
    return MaySaveAsItIs() && AskName();
}

bool TemplateDesigner::AskName() {
    bool ok = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("Сохранить как"),
        QStringLiteral("Имя файла шаблона в папке %1:")
            .arg(QDir::toNativeSeparators(folder_.ReportDir())),
        QLineEdit::Normal, fileName_.isEmpty() ? QStringLiteral("protocol_new.html") : fileName_,
        &ok);
    if (!ok || name.trimmed().isEmpty())
        return false;
    // Trimmed and completed just as SaveAs does it, so that the question below is about the file
    // that will be written: "report" is looked up as "report.html".
    QString target = name.trimmed();
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".html");
    // Writing over the file being edited needs no question; replacing another one does.
    if (target != fileName_ && QFileInfo::exists(folder_.path(target)) &&
        QMessageBox::question(this, kTitle,
                              QStringLiteral("Файл %1 уже есть. Заменить его?").arg(target)) !=
            QMessageBox::Yes)
        return false;
    if (SaveAs(target))
        return true;
    QMessageBox::warning(this, kTitle, QStringLiteral("Недопустимое имя файла: %1").arg(name));
    return false;
}

void TemplateDesigner::AskSample() {
    bool ok = false;
    const QString sample =
        QInputDialog::getItem(this, QStringLiteral("Новый из образца"), QStringLiteral("Образец:"),
                              Samples(), 0, false, &ok);
    if (ok)
        NewFromSample(sample);
}

void TemplateDesigner::Insert(const QString& text) {
    // The toolbar passes an empty text when the palette has no current row.
    if (text.isEmpty())
        return;
    QTextCursor cursor = editor_->textCursor();
    // Replaces a selection if there is one, and leaves the cursor behind the inserted text.
    cursor.insertText(text);
    // A section is inserted with an empty line inside it, where the cursor is put.
    const qsizetype inner = text.indexOf(QStringLiteral("\n\n"));
    // For "ab\n\ncd" the size is 6 and inner is 2, so the cursor goes 3 back from the end and
    // stands between the two line breaks.
    if (inner >= 0)
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor,
                            int(text.size() - inner - 1));
    editor_->setTextCursor(cursor);
    editor_->setFocus();
}

void TemplateDesigner::RenderNow() {
    // A direct call makes a pending delayed render needless.
    delay_.stop();
    try {
        // The data are gathered once and then reused for every preview of this dialog. They are
        // shared and const, so a worker thread can read them while the window goes on. Without a
        // data function an empty ReportData is used.
        if (!cache_)
            cache_ = std::make_shared<const reports::ReportData>(data_ ? data_()
                                                                       : reports::ReportData());
    } catch (const std::exception&) {
        // Without the test's data there is no protocol; gathering them is tried again later.
        worker_->Supersede();
        error_->setText(QStringLiteral("Протокол по этому шаблону не формируется"));
        emit previewRendered();
        return;
    }
    // The worker makes the pages the operator is looking at first.
    const auto [first, last] = preview_->PagesInView();
    worker_->Request(Text(), cache_, first, last);
}

// Takes one of three results: a fault with a line to mark, a failure without a place, or new
// pages. After the first two, the last good pages and previewHtml_ stay. previewRendered is
// emitted in each case, so a listener also learns of failures.
void TemplateDesigner::ShowPreview(const reports_render::ProtocolPreview& preview) {
    if (preview.fault) {
        error_->setText(reports::TemplateSyntax::Describe(*preview.fault));
        MarkError(preview.fault->line);
        emit previewRendered();
        return;
    }
    MarkError(0);
    if (preview.failed) {
        error_->setText(QStringLiteral("Протокол по этому шаблону не формируется"));
    } else {
        error_->clear();
        previewHtml_ = preview.html;
        // The preview keeps its place while the operator types.
        preview_->SetPages(preview.first, preview.pages, preview.text);
    }
    emit previewRendered();
}

void TemplateDesigner::MarkError(int line) {
    QList<QTextEdit::ExtraSelection> marks;
    if (line > 0) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(QColor(0xff, 0xd0, 0xd0));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.cursor = QTextCursor(editor_->document()->findBlockByNumber(line - 1));
        marks.append(mark);
    }
    // Replaces the earlier marks, so an empty list clears them. Extra selections are not part of
    // the document and leave its modified flag and undo history alone.
    editor_->setExtraSelections(marks);
}

void TemplateDesigner::ShowTitle() {
    const QString name = fileName_.isEmpty() ? QStringLiteral("новый шаблон") : fileName_;
    setWindowTitle(QStringLiteral("%1 — %2%3")
                       .arg(kTitle, name, Modified() ? QStringLiteral(" *") : QString()));
}

// Escape and the window's close button both end here. Cancel, or Yes followed by a save that did
// not happen, keeps the dialog open; No closes it and drops the changes.
void TemplateDesigner::reject() {
    if (Modified()) {
        const auto answer = QMessageBox::question(
            this, kTitle, QStringLiteral("Сохранить изменения шаблона?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !Save()))
            return;
    }
    QDialog::reject();
}

} // namespace provixm::gui
