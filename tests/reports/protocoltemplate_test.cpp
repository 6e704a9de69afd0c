/*
 * Runs section templates through ProtocolTemplate and compares the rendered text or the refusal
 * with what is expected. Render passes a text through setText and render, while ThreeLevels
 * supplies a type, its channels and their results, linked by index fields, so one expected string
 * can cover parsing, row filtering and number formatting together. A text that is refused has to
 * show it in isValid, in errorText and in an empty result from render. The tests share no state;
 * each builds its own template and data.
 */
#include "core/reports/protocoltemplate.h"
#include "core/reports/reportschema.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace provixm::reports;

namespace {

// A failed render becomes the text "<failed>", so it shows up as an ordinary string mismatch
// instead of an access to an empty optional.
QString Render(const QString& text, const ReportData& data) {
    ProtocolTemplate t;
    t.setText(text);
    return t.render(data).value_or(QStringLiteral("<failed>"));
}

// "Тип" with one row, "Параметры" for channels 1 and 3, "Результаты" with two points of
// channel 1 and one of channel 3.
ReportData ThreeLevels() {
    // The links run from PSecIndex of a detail row to PIndex of its master: both channel rows
    // point at type row 1, and a result row with PSecIndex 3 belongs to the channel row whose
    // PIndex is 3.
    ReportData data;
    ReportDataset tip = ReportSchema::Tip();
    tip.setValue(tip.appendRow(), "PIndex", 1);
    tip.setValue(0, "PTip", "T1");
    data.add(tip);
    ReportDataset params = ReportSchema::Parameters();
    for (const int c : {1, 3}) {
        const int r = params.appendRow();
        params.setValue(r, "PIndex", c);
        params.setValue(r, "PSecIndex", 1);
        params.setValue(r, "PNumber", QStringLiteral("N%1").arg(c));
    }
    data.add(params);
    ReportDataset results = ReportSchema::Results();
    const struct {
        int channel, point;
        double error;
    } rows[] = {{1, 1, 0.1234}, {1, 2, -0.5}, {3, 1, 2.0}};
    for (const auto& x : rows) {
        const int r = results.appendRow();
        results.setValue(r, "PSecIndex", x.channel);
        results.setValue(r, "PPointNumber", x.point);
        results.setValue(r, "PMeasure", x.error);
        results.setValue(r, "PCountMeasure", 5);
    }
    data.add(results);
    return data;
}

} // namespace

TEST(ProtocolTemplate, SectionNamesAreTheDatasetsUsed) {
    // Names come back once each, in order of first appearance, with surrounding blanks removed.
    // Inverted sections count, plain value tags do not. After the delimiters change to <% %>, the
    // later {{#Тип}} is ordinary text, so only "Номер1" is found.
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"no tags", {}},
        {"{{Тип}} {{{Тип}}} {{&Номер}}", {}},
        {"{{#Тип}}{{#Параметры}}{{/Параметры}}{{/Тип}}", {"Тип", "Параметры"}},
        {"{{^Групповой}}x{{/Групповой}}{{# Тип(Ручной) }}{{/Тип(Ручной)}}",
         {"Групповой", "Тип(Ручной)"}},
        {"{{#Канал1}}{{/Канал1}}{{#Канал1}}{{/Канал1}}", {"Канал1"}},
        {"{{! {{#Тип}} is only a comment }}", {}},
        {"{{=<% %>=}}<%#Номер1%><%/Номер1%>{{#Тип}}", {"Номер1"}},
        {"{{#Данные для протокола}}{{/Данные для протокола}}", {"Данные для протокола"}},
    };
    for (const auto& c : cases) {
        ProtocolTemplate t;
        t.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(t.sectionNames(), c.names) << c.text;
    }
}

TEST(ProtocolTemplate, EveryValueIsEscapedAlsoInTripleBraces) {
    ReportData data;
    ReportDataset d(QStringLiteral("Номера"));
    // Templates address a field by its second argument, the readable alias, while setValue uses
    // the first, the field name.
    d.addField("PNum1", "Номер счетчика 1");
    d.setValue(d.appendRow(), "PNum1", QStringLiteral("<b>\"A&B\"</b>'"));
    data.add(d);
    const QString escaped = "&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;&#39;";
    EXPECT_EQ(Render("{{#Номера}}{{Номер счетчика 1}}|{{{Номер счетчика 1}}}|{{&Номер счетчика 1}}"
                     "{{/Номера}}",
                     data),
              escaped + "|" + escaped + "|" + escaped);
}

TEST(ProtocolTemplate, BrokenTemplateFailsToRender) {
    // Each text breaks in its own way: a section left open, a close without an open, a close with
    // another name, a tag without its end, and an open section under changed delimiters.
    for (const char* text : {"{{#Тип}} never closed", "{{/Тип}}", "{{#Тип}}{{/Параметры}}", "{{Тип",
                             "{{=<% %>=}} <%#Тип%>"}) {
        ProtocolTemplate t;
        t.setText(QString::fromUtf8(text));
        EXPECT_FALSE(t.isValid()) << text;
        EXPECT_FALSE(t.errorText().isEmpty()) << text;
        EXPECT_FALSE(t.render(ThreeLevels()).has_value()) << text;
    }
}

TEST(ProtocolTemplate, NestedSectionsFollowTheMasterDetailLinks) {
    // Inside a channel row the results section runs over that channel's rows alone, so N1 lists
    // points 1 and 2 and N3 lists its single point.
    const QString text = "{{#Тип}}{{Тип}}:{{#Параметры}}[{{Номер}}{{#Результаты}} "
                         "{{Номер точки}}={{Погрешность}}{{/Результаты}}]{{/Параметры}}{{/Тип}}";
    // Errors always with three decimals.
    EXPECT_EQ(Render(text, ThreeLevels()), "T1:[N1 1=0.123 2=-0.500][N3 1=2.000]");
}

TEST(ProtocolTemplate, DetailOutsideItsMasterListsAllRows) {
    // With no channel row around it nothing filters the section: points 1 and 2 of channel 1 and
    // point 1 of channel 3 give "1;2;1;".
    EXPECT_EQ(Render("{{#Результаты}}{{Номер точки}};{{/Результаты}}", ThreeLevels()), "1;2;1;");
}

TEST(ProtocolTemplate, MasterRowWithoutDetailsShowsNone) {
    ReportData data = ThreeLevels();
    ReportDataset* results = data.find("Результаты");
    // The fields have to survive clear, because the appended row is filled by field name. The
    // dataset is not empty afterwards, so the "-" for N3 shows that the inverted section is judged
    // on the linked rows, not on the whole dataset.
    results->clear();
    const int r = results->appendRow();
    results->setValue(r, "PSecIndex", 1);
    results->setValue(r, "PPointNumber", 7);
    EXPECT_EQ(Render("{{#Параметры}}{{Номер}}:{{#Результаты}}{{Номер точки}}{{/Результаты}}"
                     "{{^Результаты}}-{{/Результаты}};{{/Параметры}}",
                     data),
              "N1:7;N3:-;");
}

TEST(ProtocolTemplate, HiddenFieldsAreNotOfferedAndAliasesAreTrimmed) {
    // PSecIndex is hidden; "Количество измерений " carries a trailing blank in its alias.
    EXPECT_EQ(Render("{{#Результаты}}<{{PSecIndex}}{{PMeasure}}>{{Количество измерений}}"
                     "{{/Результаты}}",
                     ThreeLevels()),
              "<>5<>5<>5");
}

TEST(ProtocolTemplate, LoadReportsAMissingFile) {
    ProtocolTemplate t;
    // Set beforehand so that the empty text below proves a failed load drops the previous
    // template.
    t.setText("old");
    EXPECT_FALSE(t.load("/nonexistent/Report/none.html"));
    EXPECT_TRUE(t.text().isEmpty());
}

namespace {

// Puts all opening tags before the closing ones, so depth equals the number of pairs; the
// delimiters are parameters so the same nest can follow a delimiter change.
QString Nested(int depth, const QString& open = QStringLiteral("{{"),
               const QString& close = QStringLiteral("}}")) {
    QString text;
    for (int i = 0; i < depth; ++i)
        text += open + QStringLiteral("#Тип") + close;
    for (int i = 0; i < depth; ++i)
        text += open + QStringLiteral("/Тип") + close;
    return text;
}

} // namespace

TEST(ProtocolTemplate, NestingIsBoundedWithAClearMessage) {
    const int max = ProtocolTemplate::MaxDepth;
    // The limit itself is accepted and one level more is refused, also under other delimiters. The
    // repeated case has more sections than the limit but never goes deeper than one, so depth must
    // fall again at a closing tag.
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {Nested(max), true},
        {Nested(max + 1), false},
        {Nested(100000), false},
        {QStringLiteral("{{=<% %>=}}") + Nested(max + 1, "<%", "%>"), false},
        // Sections one after another are not nested.
        {QString(Nested(1)).repeated(max * 4), true},
    };
    for (const auto& c : cases) {
        ProtocolTemplate t;
        t.setText(c.text);
        EXPECT_EQ(t.isValid(), c.valid) << c.text.left(40).toStdString();
        if (c.valid)
            continue;
        // Asking for this word makes sure the refusal is about depth and not about some other
        // syntax error.
        EXPECT_TRUE(t.errorText().contains(QStringLiteral("вложенность")))
            << t.errorText().toStdString();
        EXPECT_FALSE(t.render(ThreeLevels()).has_value());
    }
}

TEST(ProtocolTemplate, FileAboveTheSizeBoundIsNotRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.html"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Growing the file by resize gives it a length one byte over the bound without writing that
    // much content.
    ASSERT_TRUE(f.resize(ProtocolTemplate::MaxBytes + 1));
    f.close();
    ProtocolTemplate t;
    // Unlike for a missing file, load answers true here; the refusal shows only in isValid and
    // errorText, so a caller has to check validity as well.
    EXPECT_TRUE(t.load(path));
    EXPECT_TRUE(t.text().isEmpty());
    EXPECT_FALSE(t.isValid());
    EXPECT_TRUE(t.errorText().contains(QStringLiteral("больше"))) << t.errorText().toStdString();
    EXPECT_FALSE(t.render(ThreeLevels()).has_value());
    // A text of the bound's size given directly is refused the same way.
    t.setText(QString(ProtocolTemplate::MaxBytes + 1, QLatin1Char(' ')));
    EXPECT_FALSE(t.isValid());
}
