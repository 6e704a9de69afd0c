// The template designer on a template folder of its own with the demonstration data: inserting
// from the palette, the live preview following the typing, the syntax error line, saving, and
// broken templates that only show their error.
#include "core/reports/demoreportdata.h"
#include "core/reports/templatefolder.h"
#include "gui/designer/fieldpalette.h"
#include "gui/designer/previewpages.h"
#include "gui/designer/templatedesigner.h"
#include "screenshot.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace provixm;
using namespace provixm::gui;

namespace {

QString ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Key presses carrying the characters, Cyrillic ones too, as a keyboard types them.
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TemplateDesignerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typingFollowsInThePreview();
    void onlyTheNewestTextIsPreviewed();
    void paletteInsertsFieldsAndSections();
    void syntaxErrorShowsItsLine();
    void saveSaveAsAndNewFromSample();
    void brokenTemplatesOnlyShowTheirError();
    void aSectionLeftOpenIsShownWhereItOpensAndSavingAsksFirst();

private:
    TemplateDesigner& Make(const QString& file);
    QPlainTextEdit* Editor() { return designer_->findChild<QPlainTextEdit*>("Editor"); }
    // Types at the end of the text and waits for the preview that follows.
    void TypeAtEnd(const QString& text);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<reports::TemplateFolder> folder_;
    std::unique_ptr<TemplateDesigner> designer_;
    int dataBuilds_ = 0;
};

void TemplateDesignerTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QDir(dir_->path()).mkpath(QStringLiteral("Report"));
    QFile::copy(QStringLiteral(PROVIXM_REPORT_DIR "/protocol.html"),
                dir_->filePath(QStringLiteral("Report/protocol.html")));
    folder_ = std::make_unique<reports::TemplateFolder>(dir_->path());
    dataBuilds_ = 0;
}

void TemplateDesignerTest::cleanup() {
    designer_.reset();
    folder_.reset();
    dir_.reset();
}

TemplateDesigner& TemplateDesignerTest::Make(const QString& file) {
    designer_ = std::make_unique<TemplateDesigner>(*folder_, [this] {
        ++dataBuilds_;
        return reports::DemoReportData::All(4);
    });
    QSignalSpy rendered(designer_.get(), &TemplateDesigner::previewRendered);
    designer_->Open(file);
    designer_->show();
    if (!QTest::qWaitForWindowExposed(designer_.get()))
        qWarning("the designer was not shown");
    // The first preview is made off the window's thread; it follows the opening.
    if (rendered.isEmpty() && !rendered.wait(5000))
        qWarning("the designer showed no preview");
    return *designer_;
}

void TemplateDesignerTest::TypeAtEnd(const QString& text) {
    QSignalSpy rendered(designer_.get(), &TemplateDesigner::previewRendered);
    QPlainTextEdit* editor = Editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    TypeText(editor, text);
    QVERIFY(rendered.wait(5000));
}

void TemplateDesignerTest::typingFollowsInThePreview() {
    TemplateDesigner& d = Make(QStringLiteral("protocol.html"));
    QCOMPARE(d.FileName(), QStringLiteral("protocol.html"));
    QCOMPARE(d.Text(), ReadFile(folder_->path(QStringLiteral("protocol.html"))));
    QVERIFY(d.PreviewHtml().contains(QStringLiteral("ЭСТ-3М")));
    QVERIFY(!d.Modified());
    TypeAtEnd(QStringLiteral("<p>Поверитель: {{#Данные для протокола}}{{Поверку произвел}}"));
    // An open section is an error until it is closed; the preview then shows the new line.
    QVERIFY(!d.ErrorText().isEmpty());
    TypeAtEnd(QStringLiteral("{{/Данные для протокола}}</p>"));
    QCOMPARE(d.ErrorText(), QString());
    QVERIFY(d.PreviewHtml().contains(QStringLiteral("Поверитель: Иванов И. И.")));
    QVERIFY(d.PreviewText().contains(QStringLiteral("Поверитель: Иванов И. И.")));
    QVERIFY(d.Modified());
    QVERIFY(d.windowTitle().endsWith(QStringLiteral("protocol.html *")));
    // The test's data are gathered once, not at every keystroke.
    QCOMPARE(dataBuilds_, 1);
}

// The preview is made off the window's thread: a preview asked for and then overtaken by typing
// never shows, and the keystrokes typed together share one preview of the text they end with.
void TemplateDesignerTest::onlyTheNewestTextIsPreviewed() {
    TemplateDesigner& d = Make(QStringLiteral("protocol.html"));
    QSignalSpy rendered(&d, &TemplateDesigner::previewRendered);
    d.RenderNow();
    Editor()->setFocus();
    Editor()->moveCursor(QTextCursor::End);
    TypeText(Editor(), QStringLiteral("<p>Первая</p>"));
    TypeText(Editor(), QStringLiteral("<p>Вторая</p>"));
    QVERIFY(rendered.wait(5000));
    // Nothing older follows later.
    QTest::qWait(300);
    QCOMPARE(rendered.count(), 1);
    QVERIFY(d.PreviewHtml().endsWith(QStringLiteral("<p>Первая</p><p>Вторая</p>")));
    QVERIFY(d.PreviewText().endsWith(QStringLiteral("Первая\nВторая")));
    if (gui::test::Screenshot::wanted()) {
        // The foot of the first page and the top of the next, for the eye.
        auto* pages = d.findChild<PreviewPages*>(QStringLiteral("Preview"));
        pages->verticalScrollBar()->setValue(900);
        gui::test::Screenshot::save(d, QStringLiteral("designer-pages"));
        pages->verticalScrollBar()->setValue(0);
    }

    // A section left open: the error follows the typing, and the last good pages stay.
    rendered.clear();
    TypeText(Editor(), QStringLiteral("{{#Тип}}"));
    QVERIFY(rendered.wait(5000));
    QCOMPARE(rendered.count(), 1);
    QVERIFY(d.ErrorText().contains(QStringLiteral("«Тип» не закрыт")));
    QVERIFY(d.PreviewText().endsWith(QStringLiteral("Первая\nВторая")));
    QVERIFY(d.findChild<PreviewPages*>(QStringLiteral("Preview"))->PageCount() >= 1);
}

void TemplateDesignerTest::paletteInsertsFieldsAndSections() {
    TemplateDesigner& d = Make(QString());
    QCOMPARE(d.FileName(), QString());
    auto* palette = d.findChild<FieldPalette*>("Palette");
    QVERIFY(palette);
    QTreeWidgetItem* section = palette->Find(QStringLiteral("Параметры"));
    QVERIFY(section);
    QVERIFY(section->toolTip(0).contains(QStringLiteral("«Тип»")));
    palette->setCurrentItem(section);
    d.findChild<QAction*>("AInsert")->trigger();
    QCOMPARE(d.Text(), QStringLiteral("{{#Параметры}}\n\n{{/Параметры}}"));
    // The cursor waits inside the section: the field goes there.
    QTreeWidgetItem* field = palette->Find(QStringLiteral("Параметры"), QStringLiteral("Номер"));
    QVERIFY(field);
    QVERIFY(field->text(1).contains(QStringLiteral("PNumber")));
    palette->setCurrentItem(field);
    QSignalSpy rendered(&d, &TemplateDesigner::previewRendered);
    emit palette->itemDoubleClicked(field, 0);
    QCOMPARE(d.Text(), QStringLiteral("{{#Параметры}}\n{{Номер}}\n{{/Параметры}}"));
    QVERIFY(rendered.wait(5000));
    QCOMPARE(d.PreviewText().simplified(), QStringLiteral("011214731 011224762 011234793"));
    QVERIFY(!palette->Find(QStringLiteral("Параметры"), QStringLiteral("PIndex")));
}

void TemplateDesignerTest::syntaxErrorShowsItsLine() {
    TemplateDesigner& d = Make(QString());
    TypeAtEnd(QStringLiteral("<h1>Протокол</h1>"));
    QSignalSpy rendered(&d, &TemplateDesigner::previewRendered);
    Editor()->insertPlainText(
        QStringLiteral("\n<table>\n  {{#Результаты}}<tr><td>{{Погрешность}}</td></tr>\n</table>"));
    QVERIFY(rendered.wait(5000));
    QCOMPARE(d.ErrorText(), QStringLiteral("Строка 3, позиция 3: раздел «Результаты» не закрыт"));
    const auto marks = Editor()->extraSelections();
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks[0].cursor.blockNumber(), 2);
    // The last good preview stays while the template is broken.
    QVERIFY(d.PreviewHtml().contains(QStringLiteral("Протокол")));
    QVERIFY(!d.PreviewHtml().contains(QStringLiteral("<table")));

    // The operator closes the section at the end of the row's line.
    Editor()->moveCursor(QTextCursor::End);
    Editor()->moveCursor(QTextCursor::Up);
    Editor()->moveCursor(QTextCursor::EndOfLine);
    rendered.clear();
    TypeText(Editor(), QStringLiteral("{{/Результаты}}"));
    QVERIFY(rendered.wait(5000));
    QCOMPARE(d.ErrorText(), QString());
    QVERIFY(Editor()->extraSelections().isEmpty());
    QVERIFY(d.PreviewHtml().contains(QStringLiteral("<table")));
    QVERIFY(d.PreviewHtml().contains(QStringLiteral("1.235")));
}

void TemplateDesignerTest::saveSaveAsAndNewFromSample() {
    TemplateDesigner& d = Make(QStringLiteral("protocol.html"));
    TypeAtEnd(QStringLiteral("<p>Лаборатория</p>"));
    QVERIFY(d.Save());
    QVERIFY(!d.Modified());
    QVERIFY(ReadFile(folder_->path(QStringLiteral("protocol.html")))
                .endsWith(QStringLiteral("<p>Лаборатория</p>")));

    QCOMPARE(TemplateDesigner::Samples(), QStringList({QStringLiteral("group_protocol.html"),
                                                       QStringLiteral("manual_protocol.html"),
                                                       QStringLiteral("protocol.html")}));
    QSignalSpy sampleShown(&d, &TemplateDesigner::previewRendered);
    QVERIFY(d.NewFromSample(QStringLiteral("manual_protocol.html")));
    QVERIFY(sampleShown.wait(5000));
    QCOMPARE(d.FileName(), QString());
    QVERIFY(d.Modified());
    QCOMPARE(d.Text(), ReadFile(QStringLiteral(PROVIXM_REPORT_DIR "/manual_protocol.html")));
    QVERIFY(d.PreviewHtml().contains(QStringLiteral("ЭСТ-1Ф")));
    QVERIFY(!d.NewFromSample(QStringLiteral("absent.html")));

    // Names with a folder part stay out of the template folder.
    for (const QString& bad : {QStringLiteral("../x.html"), QStringLiteral("sub/x.html"),
                               QStringLiteral("a\\b.html"), QString()})
        QVERIFY2(!d.SaveAs(bad), qPrintable(bad));
    QVERIFY(d.SaveAs(QStringLiteral("ручной")));
    QCOMPARE(d.FileName(), QStringLiteral("ручной.html"));
    QCOMPARE(ReadFile(folder_->path(QStringLiteral("ручной.html"))), d.Text());
    QCOMPARE(folder_->FillTemplateList(session::WorkingMode::Manual, reports::MeasureKind::None),
             QStringList({QStringLiteral("ручной.html")}));
}

void TemplateDesignerTest::brokenTemplatesOnlyShowTheirError() {
    const struct {
        const char* file;
        QByteArray text;
        const char* error;
    } cases[] = {
        {"deep.html", QByteArray("{{#Тип}}").repeated(40), "Ошибка шаблона: вложенность"},
        {"tag.html", "<p>\n{{Тип", "Строка 2, позиция 1: тег не закрыт"},
        {"delims.html", "{{=<% =}}", "Строка 1, позиция 1: неверная смена разделителей"},
        {"binary.html", QByteArray("\xff\xfe\x00{{#\x01", 7), ""},
    };
    for (const auto& c : cases) {
        QFile f(folder_->path(QLatin1String(c.file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        TemplateDesigner& d = Make(QLatin1String(c.file));
        QVERIFY2(!d.ErrorText().isEmpty(), c.file);
        QVERIFY2(d.ErrorText().startsWith(QString::fromUtf8(c.error)), qPrintable(d.ErrorText()));
        QVERIFY(d.isVisible());
    }
}

void TemplateDesignerTest::aSectionLeftOpenIsShownWhereItOpensAndSavingAsksFirst() {
    TemplateDesigner& d = Make(QStringLiteral("protocol.html"));
    const QString saved = ReadFile(folder_->path(QStringLiteral("protocol.html")));
    // Ten lines into the meter type's section the operator opens a section and leaves it open.
    QSignalSpy rendered(&d, &TemplateDesigner::previewRendered);
    QPlainTextEdit* editor = Editor();
    editor->setFocus();
    QTextCursor at(editor->document()->findBlockByNumber(33));
    at.movePosition(QTextCursor::StartOfBlock);
    editor->setTextCursor(at);
    TypeText(editor, QStringLiteral("{{#bad}}"));
    QVERIFY(rendered.wait(5000));
    QCOMPARE(d.ErrorText(), QStringLiteral("Строка 34, позиция 1: раздел «bad» не закрыт"));
    QCOMPARE(editor->extraSelections().value(0).cursor.blockNumber(), 33);

    // Ctrl+S asks first; "Не сохранять" leaves the file as it was.
    QStringList asked;
    const auto answer = [&asked](const QString& button) {
        QTimer::singleShot(0, [&asked, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked << box->text();
            if (asked.size() == 1) {
                gui::test::Screenshot::save(*box, QStringLiteral("designer-broken-question"));
                gui::test::Screenshot::save(*box->parentWidget(),
                                            QStringLiteral("designer-broken"));
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
        });
    };
    answer(QStringLiteral("Не сохранять"));
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(QStringLiteral("Строка 34, позиция 1: раздел «bad» не закрыт")),
             qPrintable(asked[0]));
    QVERIFY(d.Modified());
    QCOMPARE(ReadFile(folder_->path(QStringLiteral("protocol.html"))), saved);

    // Saved when the operator insists; a sound template is saved without a question.
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    editor->setFocus();
    answer(QStringLiteral("Сохранить"));
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(asked.size(), 2);
    QVERIFY(!d.Modified());
    QVERIFY(ReadFile(folder_->path(QStringLiteral("protocol.html"))).contains("{{#bad}}"));
    editor->undo();
    QVERIFY(!d.Text().contains(QStringLiteral("{{#bad}}")));
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(ReadFile(folder_->path(QStringLiteral("protocol.html"))), saved);
}

QTEST_MAIN(TemplateDesignerTest)
#include "templatedesigner_test.moc"
