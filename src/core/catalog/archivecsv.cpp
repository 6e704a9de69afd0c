/*
 * Turns a list of archived tests into semicolon-separated text and saves it. Build works in
 * memory, walking the tests, then the meters of each, then the error points of each meter, and
 * Write puts the finished bytes on disk. Both have a form that takes an ArchiveSearch; it wraps
 * the archive with FromFile and passes on to the form that reads through two callbacks, so the
 * table layout exists once. The first read that fails ends the walk.
 */
#include "core/catalog/archivecsv.h"

#include "core/results/verdict.h"

#include <QLocale>
#include <QSaveFile>

namespace provixm::catalog {

namespace {

// The C locale keeps "." as the decimal point whatever the system language is. A missing value
// becomes an empty field, so it can't be taken for a measured 0.
QString number(std::optional<double> v) {
    return v ? QLocale::c().toString(*v, 'g', 10) : QString();
}

QString line(const QStringList& fields) {
    QStringList quoted;
    for (const QString& f : fields)
        quoted << ArchiveCsv::Field(f);
    return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

} // namespace

QStringList ArchiveCsv::Header() {
    return {"Дата",
            "Тип",
            "Программа",
            "Место",
            "Номер",
            "Чувствительность",
            "Самоход",
            "Счетное устройство",
            "Итог",
            "Номер точки",
            "Напряжение, %",
            "Ток, %",
            "коэффициент мощности",
            "Погрешность",
            "СКО",
            "Max, %",
            "Min, %"};
}

// Quotes inside the text are doubled before the outer pair is added: A"1;2 becomes "A""1;2". Text
// without special characters is returned as it is.
QString ArchiveCsv::Field(const QString& text) {
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ArchiveCsv::PulseCodeText(int code) {
    return code == 1 || code == 2
               ? results::Verdict::pulseText(code == 1, results::VerdictRules::Individual)
               : results::Verdict::notPerformedText();
}

// Both callbacks hold a reference to the archive, so it must outlive the Reader made here.
ArchiveCsv::Reader ArchiveCsv::FromFile(const ArchiveSearch& archive) {
    return {[&archive](qint64 measure, QString* error) { return archive.places(measure, error); },
            [&archive](qint64 place, QString* error) { return archive.results(place, error); }};
}

bool ArchiveCsv::Build(const ArchiveSearch& archive, const QVector<ArchiveEntry>& tests,
                       QByteArray& csv, QString* error) {
    return Build(FromFile(archive), tests, csv, error);
}

bool ArchiveCsv::Build(const Reader& archive, const QVector<ArchiveEntry>& tests, QByteArray& csv,
                       QString* error) {
    QString text = QString(QChar(0xFEFF)) + line(Header());
    for (const ArchiveEntry& e : tests) {
        const auto places = archive.Places(e.PIndex, error);
        if (!places)
            return false;
        const QString date = e.PDate.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        for (const ArchivePlace& p : *places) {
            const QStringList meter{date,
                                    e.TipName,
                                    e.TestName,
                                    QString::number(p.PPositionCh),
                                    p.PNumber,
                                    PulseCodeText(p.PSensitivity),
                                    PulseCodeText(p.PSamochod),
                                    p.PSchDevS,
                                    ArchiveSearch::totalText(p.PTotal)};
            const auto results = archive.Results(p.PIndex, error);
            if (!results)
                return false;
            // Such a line ends after the nine meter fields; the eight point fields are appended
            // only in the loop below.
            if (results->isEmpty())
                text += line(meter);
            for (const ArchiveResult& r : *results)
                text += line(meter + QStringList{QString::number(r.PPointNumber),
                                                 QString::number(r.PPersentU), number(r.PPersentI),
                                                 r.PKM, number(r.PMeasure), number(r.PSKOMeasure),
                                                 number(r.PMeasureMax), number(r.PMeasureMin)});
        }
    }
    // The output is assigned only here, so a failed read leaves the caller's bytes as they were.
    csv = text.toUtf8();
    return true;
}

bool ArchiveCsv::Write(const ArchiveSearch& archive, const QVector<ArchiveEntry>& tests,
                       const QString& path, QString* error) {
    return Write(FromFile(archive), tests, path, error);
}

bool ArchiveCsv::Write(const Reader& archive, const QVector<ArchiveEntry>& tests,
                       const QString& path, QString* error) {
    QByteArray csv;
    if (!Build(archive, tests, csv, error))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open
    // or a short write skips the commit, and the file that was at the path before stays.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace provixm::catalog
