/*
 * Derives the palette from the dataset schemas instead of keeping a second list of fields, so a
 * visible column added to a listed schema appears here by itself. Datasets() walks the schemas,
 * drops what a template cannot name and attaches descriptions chosen by DatasetMeaning() and
 * FieldMeaning(). FieldTag() and SectionText() then wrap a chosen alias or dataset name in
 * template markup.
 */
#include "core/reports/reportpalette.h"

#include "core/reports/reportschema.h"
#include "core/reports/testsignoff.h"

#include <QHash>

namespace provixm::reports {

namespace {

QString DatasetMeaning(const QString& name) {
    // The keys must equal the names given in the schemas; a renamed dataset that no longer matches
    // is still listed, but can lose its description. The table is built once, on the first call.
    static const QHash<QString, QString> meanings{
        {QStringLiteral("Тип"), QStringLiteral("Тип счетчика и дата испытания; одна строка")},
        {QStringLiteral("Параметры"),
         QStringLiteral("Место на стенде: номер счетчика, чувствительность, самоход, итог")},
        {QStringLiteral("Результаты"), QStringLiteral("Точки испытания одного места")},
        {QStringLiteral("Номера"), QStringLiteral("Номера и итоги трех мест; одна строка")},
        {QStringLiteral("Групповой"),
         QStringLiteral("Точки испытания с погрешностями всех мест в одной строке")},
        {QStringLiteral("Тип(Ручной)"), QStringLiteral("Тип счетчика ручного испытания")},
        {QStringLiteral("Эталоны"),
         QStringLiteral("Эталоны установки, с которыми проведено испытание")},
        {QStringLiteral("Прерывания"),
         QStringLiteral("Когда тест был прерван и продолжен; нет строк, если не прерывался")},
        {QStringLiteral("Неопределенность"),
         QStringLiteral("Правило принятия решения и коэффициент охвата; одна строка")},
        {QStringLiteral("Кривая погрешности"),
         QStringLiteral("Кривая погрешности места: <img src=\"{{Рисунок}}\" width=\"660\" "
                        "height=\"310\">; нет строки без измеренных точек")},
        {QStringLiteral("Подпись"),
         QStringLiteral("Подпись поверителя и код проверки для QR-кода <img src=\"qr:…\">; "
                        "нет строк, если испытание не подписано")},
        {QStringLiteral("Данные для протокола"),
         QStringLiteral("Номер протокола, поверитель, установка; одна строка")},
    };
    // Exact names go first: "Номера" also begins with "Номер" and would otherwise be described as
    // a single place, with its last letter as the place number.
    if (const auto it = meanings.find(name); it != meanings.end())
        return *it;
    if (name.startsWith(QStringLiteral("Номер")))
        return QStringLiteral("Номер и итог места %1 ручного испытания").arg(name.right(1));
    // The place is the last character of the name, so "Канал2" gives 2; this works for one-digit
    // channels only.
    if (name.startsWith(QStringLiteral("Канал")))
        return QStringLiteral("Точки ручного испытания места %1").arg(name.right(1));
    return {};
}

// The first test that fits decides the kind. PEnergyS has no format and ends in a capital S, so it
// is described as text; PTip fits no test and gets its column name alone.
QString FieldMeaning(const ReportField& f) {
    QString kind;
    if (f.format == QLatin1String("0.###"))
        kind = QStringLiteral("число, до трех знаков после точки");
    else if (f.format == QLatin1String("0.000"))
        kind = QStringLiteral("число, три знака после точки");
    else if (!f.format.isEmpty())
        kind = QStringLiteral("дата %1").arg(f.format);
    else if (f.name.endsWith(QLatin1Char('S')) && f.name.size() > 2)
        kind = QStringLiteral("текст");
    return kind.isEmpty() ? QStringLiteral("Столбец %1").arg(f.name)
                          : QStringLiteral("Столбец %1, %2").arg(f.name, kind);
}

} // namespace

QList<ReportPalette::Dataset> ReportPalette::Datasets() {
    QList<ReportDataset> schema{ReportSchema::Tip(),     ReportSchema::Parameters(),
                                ReportSchema::Results(), ReportSchema::Numbers(),
                                ReportSchema::Group(),   ReportSchema::TipManual()};
    // Channels count from 1 because the number becomes part of the dataset name. The order is
    // place 1, its points, place 2, its points, and so on.
    for (int c = 1; c <= 3; ++c)
        schema << ReportSchema::Position(c) << ReportSchema::Channel(c);
    // The sign-off dataset is requested with empty arguments because only names, links and fields
    // are used below, never rows.
    schema << ReportSchema::References() << ReportSchema::Resumptions()
           << ReportSchema::Uncertainty() << ReportSchema::Curves() << TestSignOff::Dataset({}, {})
           << ReportSchema::ProtocolData();

    QList<Dataset> out;
    for (const ReportDataset& d : schema) {
        Dataset entry{d.name(), d.master(), DatasetMeaning(d.name()), {}};
        // The alias is trimmed because a schema may hold outer spaces, as "Количество измерений "
        // in "Результаты" does. A field whose alias is blank is left out even if it is not marked
        // hidden.
        for (const ReportField& f : d.fields())
            if (!f.hidden && !f.alias.trimmed().isEmpty())
                entry.fields.append({f.alias.trimmed(), f.name, FieldMeaning(f)});
        out.append(entry);
    }
    return out;
}

QString ReportPalette::FieldTag(const QString& alias) {
    // Trimmed here as well, so a raw schema alias and a palette alias give the same tag.
    return QStringLiteral("{{%1}}").arg(alias.trimmed());
}

QString ReportPalette::SectionText(const QString& dataset) {
    // One arg() call fills both places, so the opening and closing names cannot differ; the blank
    // line between them is where the section's content goes.
    return QStringLiteral("{{#%1}}\n\n{{/%1}}").arg(dataset);
}

} // namespace provixm::reports
