// The core pieces of the template designer: the syntax check with its line, the field palette
// from the report schema, the demonstration data and the kind of test the regime stands for.
#include "core/reports/demoreportdata.h"
#include "core/reports/designerdata.h"
#include "core/reports/protocoltemplate.h"
#include "core/reports/regimemeasurekind.h"
#include "core/reports/reportpalette.h"
#include "core/reports/reportschema.h"
#include "core/reports/templatefolder.h"
#include "core/reports/templatesyntax.h"
#include "core/reports/testsignoff.h"
#include "core/session/session.h"
#include "scriptedoperator.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace provixm;
using namespace provixm::reports;

namespace {

// The folder comes from a macro that is joined to the "/" literal at compile time. A file that
// can't be opened gives an empty string, so callers have to notice that themselves.
QString Shipped(const char* name) {
    QFile f(QStringLiteral(PROVIXM_REPORT_DIR "/") + QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Lines and columns count from 1, and columns count characters, not UTF-8 bytes. In the second
// case two spaces, "<b>", "Ёж" and "</b>" take 11 characters, so the stray end tag is at column
// 12.
TEST(TemplateSyntax, FaultsAreReportedAtTheirLineAndColumn) {
    // The fourth case changes the delimiters midway: the change tag fills columns 3 to 13 and a
    // space follows, so the section opens at 15. In the last case the comment ends at its first
    // "}}", so the end tag inside it is not counted. The two tags of the second line then take 16
    // characters, and the surplus one starts at 17.
    const struct {
        const char* text;
        int line;
        int column;
        const char* message;
    } cases[] = {
        {"<p>{{#Тип}}\n{{Тип}}\n</p>", 1, 4, "раздел «Тип» не закрыт"},
        {"<p>\n  <b>Ёж</b>{{/Параметры}}", 2, 12, "конец раздела «Параметры» без его начала"},
        {"<table>\n<tr>\n<td>{{Номер точки</td>", 3, 5, "тег не закрыт"},
        {"a\n\nб {{=<% %>=}} <%#Тип%>", 3, 15, "раздел «Тип» не закрыт"},
        // A section left open inside another is named where it opens, not the outer one.
        {"{{#Тип}}\n{{#Параметры}}\n{{/Тип}}\n", 2, 1, "раздел «Параметры» не закрыт"},
        {"{{#Тип}}\n<p>\n  {{#bad}}\n</p>\n{{/Тип}}\n{{/bad}}", 3, 3, "раздел «bad» не закрыт"},
        {"{{#Тип}}\n{{#Параметры}}\n{{/Параметры}}", 1, 1, "раздел «Тип» не закрыт"},
        {"{{! {{/x}} }}\n{{#Тип}}{{/Тип}}{{/Тип}}", 2, 17, "конец раздела «Тип» без его начала"},
    };
    for (const auto& c : cases) {
        const auto e = TemplateSyntax::Check(QString::fromUtf8(c.text));
        // An ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(e.has_value()) << c.text;
        EXPECT_EQ(e->line, c.line) << c.text;
        EXPECT_EQ(e->column, c.column) << c.text;
        EXPECT_EQ(e->message, QString::fromUtf8(c.message)) << c.text;
    }
}

TEST(TemplateSyntax, ShippedTemplatesParseAndBoundsHaveNoLine) {
    for (const char* name : {"protocol.html", "group_protocol.html", "manual_protocol.html"}) {
        const QString text = Shipped(name);
        // Without this a template that could not be read would pass as an empty text with no
        // fault.
        ASSERT_FALSE(text.isEmpty()) << name;
        EXPECT_FALSE(TemplateSyntax::Check(text).has_value()) << name;
    }
    QString deep;
    // The "<=" opens MaxDepth + 1 sections, one more than allowed. None of them is closed either,
    // so the message check below shows that the depth is reported and not the open section.
    for (int i = 0; i <= ProtocolTemplate::MaxDepth; ++i)
        deep += QStringLiteral("{{#Тип}}");
    const auto e = TemplateSyntax::Check(deep);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->line, 0);
    EXPECT_TRUE(e->message.contains(QStringLiteral("вложенность"))) << e->message.toStdString();
}

TEST(ReportPalette, OffersEveryVisibleFieldOfEveryDatasetUnderItsAlias) {
    const QList<ReportPalette::Dataset> palette = ReportPalette::Datasets();
    // The expected list is put together by hand from the schema: 12 datasets here, and a position
    // and a channel for each of the numbers 1 to 3 below, 18 in all. A dataset added to the
    // palette has to be added here as well.
    QList<ReportDataset> schema{
        ReportSchema::Tip(),          ReportSchema::Parameters(),  ReportSchema::Results(),
        ReportSchema::Numbers(),      ReportSchema::Group(),       ReportSchema::TipManual(),
        ReportSchema::References(),   ReportSchema::Resumptions(), ReportSchema::Uncertainty(),
        ReportSchema::Curves(),       ReportSchema::ProtocolData(), TestSignOff::Dataset({}, {})};
    for (int c = 1; c <= 3; ++c)
        schema << ReportSchema::Position(c) << ReportSchema::Channel(c);
    // Together with the lookup by name below, the equal size rules out a palette entry that the
    // schema does not have.
    ASSERT_EQ(palette.size(), schema.size());
    for (const ReportDataset& d : schema) {
        const auto it = std::find_if(palette.begin(), palette.end(),
                                     [&d](const auto& p) { return p.name == d.name(); });
        ASSERT_NE(it, palette.end()) << d.name().toStdString();
        EXPECT_EQ(it->master, d.master());
        EXPECT_FALSE(it->meaning.isEmpty()) << d.name().toStdString();
        QStringList expected;
        // Hidden fields are left out and aliases trimmed, as the palette is expected to do. The
        // lists are compared as a whole, so the order of the fields counts too.
        for (const ReportField& f : d.fields())
            if (!f.hidden)
                expected << f.alias.trimmed();
        QStringList offered;
        for (const ReportPalette::Field& f : it->fields) {
            offered << f.alias;
            // The explanation shown for a field has to mention its column.
            EXPECT_TRUE(f.meaning.contains(f.column)) << f.meaning.toStdString();
        }
        EXPECT_EQ(offered, expected) << d.name().toStdString();
    }
}

TEST(ReportPalette, InsertedTextsRenderWithTheDemonstrationData) {
    // A section and a field as the palette inserts them render the dataset's value.
    const QString text =
        ReportPalette::SectionText(QStringLiteral("Параметры"))
            .replace(QStringLiteral("\n\n"), QStringLiteral("\n") +
                                                 ReportPalette::FieldTag(QStringLiteral("Номер ")) +
                                                 QStringLiteral(";\n"));
    // Spaces around an alias are dropped in the tag. That is why the alias with a trailing space
    // used above still finds its field.
    EXPECT_EQ(ReportPalette::FieldTag(QStringLiteral(" Количество измерений ")),
              QStringLiteral("{{Количество измерений}}"));
    ProtocolTemplate t;
    t.setText(text);
    // Places 1 and 3 are in use and place 2 is not, so the section is rendered twice, once for
    // each place.
    const auto html = t.render(DemoReportData::Automatic(2, {true, false, true}));
    ASSERT_TRUE(html.has_value());
    // simplified() folds the line breaks of the section into single spaces, which leaves the two
    // numbers on one line.
    EXPECT_EQ(html->simplified(), QStringLiteral("011214731; 011234793;"));
}

TEST(DemoReportData, EveryShippedTemplateRendersFromTheDemonstration) {
    // One set of data has to serve all three templates, so it holds the automatic, the group and
    // the manual datasets side by side.
    const ReportData all = DemoReportData::All(DesignerData::DemoPoints);
    for (const char* name :
         {"Тип", "Результаты", "Групповой", "Тип(Ручной)", "Канал3", "Данные для протокола"})
        ASSERT_NE(all.find(QString::fromUtf8(name)), nullptr) << name;
    // Three places with a row for each demonstration point.
    EXPECT_EQ(all.find(QStringLiteral("Результаты"))->rowCount(), 3 * DesignerData::DemoPoints);
    // The expected text is a value from the data, not from the template, so finding it shows that
    // a field was filled in.
    const struct {
        const char* file;
        const char* expected;
    } cases[] = {{"protocol.html", "ЭСТ-3М"},
                 {"group_protocol.html", "011224762"},
                 {"manual_protocol.html", "ЭСТ-1Ф"}};
    for (const auto& c : cases) {
        ProtocolTemplate t;
        t.setText(Shipped(c.file));
        const auto html = t.render(all);
        ASSERT_TRUE(html.has_value()) << c.file;
        EXPECT_TRUE(html->contains(QString::fromUtf8(c.expected))) << c.file;
    }
}

TEST(DesignerData, DemonstrationUntilAPointIsMeasured) {
    testsupport::ScriptedOperator ui;
    session::Session session(ui);
    EXPECT_FALSE(DesignerData::HasTest(session));
    // Making room for results is not a measurement yet; only PointDone on one of them counts, as
    // the next step shows.
    session.PointResults.Resize(3);
    EXPECT_FALSE(DesignerData::HasTest(session));
    session.PointResults[2].PointDone = true;
    EXPECT_TRUE(DesignerData::HasTest(session));
}

TEST(MeasureKindOf, FollowsTheRegimeButtons) {
    testsupport::ScriptedOperator ui;
    session::Session session(ui);
    const struct {
        // Points into the session above, so the inner loop can find the button of the case by
        // comparing addresses.
        session::ControlState* button;
        MeasureKind kind;
    } cases[] = {{&session.RBMeasureCH, MeasureKind::MeterError},
                 {&session.RBMeasureP, MeasureKind::ConverterError},
                 {&session.RBPower, MeasureKind::None},
                 {&session.RBKalib, MeasureKind::None},
                 {&session.RBEnergy, MeasureKind::None}};
    for (const auto& c : cases) {
        // Sets all five buttons for each case, so the one checked by the previous case is cleared
        // again.
        for (auto* b : {&session.RBPower, &session.RBMeasureCH, &session.RBMeasureP,
                        &session.RBKalib, &session.RBEnergy})
            b->SetChecked(b == c.button);
        EXPECT_EQ(MeasureKindOf(session), c.kind) << c.button->objectName().toStdString();
    }
    // The group protocol is not offered for a converter test, whatever else it names.
    for (auto* b : {&session.RBMeasureCH, &session.RBMeasureP})
        b->SetChecked(b == &session.RBMeasureP);
    // The names stand for the datasets a template uses. Тип alone says nothing against a converter
    // test, so it is Групповой that has to rule the template out.
    EXPECT_FALSE(TemplateFolder::accepts({QStringLiteral("Тип"), QStringLiteral("Групповой")},
                                         session::WorkingMode::AutoVerification,
                                         MeasureKindOf(session)));
}
