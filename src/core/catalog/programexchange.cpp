/*
 * Converts a test program to JSON and back, and moves that text to and from files. Export writes
 * what ToJson builds; Import limits the file's size and hands its bytes to FromJson. FromJson
 * checks the outer object, then the types and whole numbers of each point before filling it, and
 * finally numbers the points and puts the whole program to ProgramValidator. An earlier failure
 * stops at once with one message, while the validator's problems are reported together.
 */
#include "core/catalog/programexchange.h"

#include "core/catalog/programvalidator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <cmath>
#include <limits>

namespace provixm::catalog {

namespace {

// Written by ToJson and demanded by FromJson: a changed value would make files exported before it
// unreadable.
const QString kFormat = QStringLiteral("provixm-program");

QString modeName(data::PointKind kind) {
    switch (kind) {
    case data::PointKind::Error:
        return QStringLiteral("error");
    case data::PointKind::Sensitivity:
        return QStringLiteral("sensitivity");
    case data::PointKind::Creep:
        return QStringLiteral("creep");
    case data::PointKind::CountingDevice:
        return QStringLiteral("counter");
    default:
        return QString::number(ToNumber(kind));
    }
}

// Searches by the names modeName gives, so writing and reading cannot drift apart. A new kind
// needs a case there and an entry in this list, otherwise a file that uses it is refused.
std::optional<data::PointKind> modeFromName(const QString& name) {
    for (data::PointKind k : {data::PointKind::Error, data::PointKind::Sensitivity,
                              data::PointKind::Creep, data::PointKind::CountingDevice})
        if (modeName(k) == name)
            return k;
    return std::nullopt;
}

QJsonArray phases(bool a, bool b, bool c) {
    return QJsonArray{a, b, c};
}

// Reads the three phase flags; false when the value is not three booleans.
bool readPhases(const QJsonValue& v, bool& a, bool& b, bool& c) {
    // All three items are checked before the first flag is set, so on false the caller's flags
    // keep their values.
    const QJsonArray arr = v.toArray();
    if (!v.isArray() || arr.size() != 3)
        return false;
    for (const QJsonValue& x : arr)
        if (!x.isBool())
            return false;
    a = arr[0].toBool();
    b = arr[1].toBool();
    c = arr[2].toBool();
    return true;
}

// A value an integer column can hold exactly.
bool isWhole(double v) {
    // 230.0 passes, 230.5 has a fraction and 3000000000 lies beyond int. The range test matters
    // because converting a double outside the range of int is undefined in C++, and FromJson does
    // convert after this check.
    return std::isfinite(v) && v == std::trunc(v) && v >= std::numeric_limits<int>::min() &&
           v <= std::numeric_limits<int>::max();
}

// Up to 15 significant digits without trailing zeros, so a message shows 230.5 as it would be
// typed.
QString number(double v) {
    return QLocale::c().toString(v, 'g', 15);
}

} // namespace

QByteArray ProgramExchange::ToJson(const TestProgram& program) {
    QJsonArray points;
    for (const data::TestPoint& p : program.Points) {
        // These keys are the file format and must match those FromJson looks up. The load is
        // written as a letter, "L" for 1 and "C" for 2; any other number becomes "*" and is read
        // back as 0.
        QJsonObject o{{"mode", modeName(p.PMode)},
                      {"voltagePercent", p.PPersentU},
                      {"voltagePhases", phases(p.PPhaseUA, p.PPhaseUB, p.PPhaseUC)},
                      {"currentPercent", p.PPersentI},
                      {"currentPhases", phases(p.PPhaseIA, p.PPhaseIB, p.PPhaseIC)},
                      {"powerFactor", p.PKM},
                      {"load", p.PLC == 1   ? "L"
                               : p.PLC == 2 ? "C"
                                            : "*"},
                      {"frequency", p.PFrequency},
                      {"time", p.PTimeS},
                      {"errorMax", p.PMeasureMax},
                      {"errorMin", p.PMeasureMin},
                      {"measurements", p.PCountMeasure}};
        // Only counting-device points carry these two keys. FromJson treats both as optional and
        // takes 0 and an empty text when they are missing.
        if (p.PMode == data::PointKind::CountingDevice) {
            o.insert("energy", p.PEnergy);
            o.insert("tariff", p.PTarif);
        }
        points.append(o);
    }
    const QJsonObject root{{"format", kFormat},
                           {"version", FormatVersion},
                           {"name", program.PNameTable},
                           {"description", program.PDescription},
                           {"points", points}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<TestProgram> ProgramExchange::FromJson(const QByteArray& json, QString* error) {
    // Sets the message when the caller wants one and returns the empty result, so each check below
    // can refuse in a single return.
    auto refuse = [error](const QString& why) -> std::optional<TestProgram> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("Файл не является файлом JSON: %1").arg(parse.errorString()));
    // A document whose top level is an array gives an empty object here, so it is refused by the
    // format check that follows.
    const QJsonObject root = doc.object();
    // The format is checked before the version, so unrelated JSON is reported as not being a
    // program and not as an unsupported version.
    if (root.value("format").toString() != kFormat)
        return refuse(QStringLiteral("Файл не является файлом программы испытаний"));
    // Only the exact version is accepted, neither older nor newer. A missing or non-numeric
    // version counts as 0, in the comparison and in the message.
    if (root.value("version").toInt() != FormatVersion)
        return refuse(QStringLiteral("Версия файла программы %1 не поддерживается")
                          .arg(root.value("version").toInt()));
    if (!root.value("name").isString() || !root.value("points").isArray())
        return refuse(QStringLiteral("В файле нет названия программы или списка точек"));
    // The description may be missing and is then empty, but a null is refused: it is neither
    // undefined nor a string.
    if (!root.value("description").isUndefined() && !root.value("description").isString())
        return refuse(QStringLiteral("Описание программы должно быть текстом"));
    TestProgram t;
    t.PNameTable = root.value("name").toString();
    t.PDescription = root.value("description").toString();
    const QJsonArray points = root.value("points").toArray();
    for (int i = 0; i < points.size(); ++i) {
        const QJsonObject o = points[i].toObject();
        // Messages count points from 1, so the first item of the array is point 1.
        const QString where = QStringLiteral("Точка %1: ").arg(i + 1);
        if (!points[i].isObject())
            return refuse(where + QStringLiteral("точка должна быть объектом JSON"));
        data::TestPoint p;
        const std::optional<data::PointKind> mode = modeFromName(o.value("mode").toString());
        if (!mode)
            return refuse(
                where + QStringLiteral("неизвестный режим \"%1\"").arg(o.value("mode").toString()));
        p.PMode = *mode;
        // A missing key is not a number either, so all eight fields are required. A number in
        // quotes, such as "230", is refused and not converted.
        for (const char* key : {"voltagePercent", "currentPercent", "powerFactor", "frequency",
                                "time", "errorMax", "errorMin", "measurements"})
            if (!o.value(QLatin1String(key)).isDouble())
                return refuse(
                    where +
                    QStringLiteral("поле \"%1\" должно быть числом").arg(QLatin1String(key)));
        // Whole-number columns take no fraction, and nothing beyond what the column holds.
        for (const char* key : {"voltagePercent", "time", "measurements"})
            if (!isWhole(o.value(QLatin1String(key)).toDouble()))
                return refuse(
                    where +
                    QStringLiteral("поле \"%1\" должно быть целым числом, а не %2")
                        .arg(QLatin1String(key), number(o.value(QLatin1String(key)).toDouble())));
        // Both keys may be absent, but one that is present must be text; without this check a
        // number here would silently turn into the default.
        for (const char* key : {"load", "tariff"})
            if (!o.value(QLatin1String(key)).isUndefined() &&
                !o.value(QLatin1String(key)).isString())
                return refuse(
                    where +
                    QStringLiteral("поле \"%1\" должно быть текстом").arg(QLatin1String(key)));
        if (!o.value("energy").isUndefined() && !o.value("energy").isDouble())
            return refuse(where + QStringLiteral("поле \"energy\" должно быть числом"));
        if (!readPhases(o.value("voltagePhases"), p.PPhaseUA, p.PPhaseUB, p.PPhaseUC) ||
            !readPhases(o.value("currentPhases"), p.PPhaseIA, p.PPhaseIB, p.PPhaseIC))
            return refuse(where + QStringLiteral("фазы задаются тремя значениями true/false"));
        // A missing load means "*". The comparison is case-sensitive, so "l" is refused.
        const QString load = o.value("load").toString(QStringLiteral("*"));
        if (load != "*" && load != "L" && load != "C")
            return refuse(where +
                          QStringLiteral("характер нагрузки \"%1\" не *, L или C").arg(load));
        // The reverse of the letters in ToJson: "L" gives 1, "C" gives 2 and "*" gives 0.
        p.PLC = load == "L" ? 1 : load == "C" ? 2 : 0;
        // The three casts to int in this block lose nothing, because isWhole has already passed
        // exactly these fields.
        p.PPersentU = int(o.value("voltagePercent").toDouble());
        p.PPersentI = o.value("currentPercent").toDouble();
        p.PKM = o.value("powerFactor").toDouble();
        p.PFrequency = o.value("frequency").toDouble();
        p.PTimeS = int(o.value("time").toDouble());
        p.PMeasureMax = o.value("errorMax").toDouble();
        p.PMeasureMin = o.value("errorMin").toDouble();
        p.PCountMeasure = int(o.value("measurements").toDouble());
        p.PEnergy = o.value("energy").toDouble();
        p.PTarif = o.value("tariff").toString();
        t.Points.append(p);
    }
    // The file holds no point numbers, so they are set here, before the validator sees the
    // program.
    t.Renumber();
    // A file is taken whole or not at all: the editor's own rules decide, ranges included.
    if (const QStringList problems = ProgramValidator::Check(t); !problems.isEmpty())
        return refuse(QStringLiteral("Программа из файла не принята:\n") +
                      problems.join(QLatin1Char('\n')));
    return t;
}

// The new text replaces a file at `path` only in commit(), so a failed export leaves an earlier
// file as it was.
bool ProgramExchange::Export(const TestProgram& program, const QString& path, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(ToJson(program)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

std::optional<TestProgram> ProgramExchange::Import(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    // A program file is small; anything far larger is not one.
    if (f.size() > 16 * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("Файл слишком велик для программы испытаний");
        return std::nullopt;
    }
    // The size is tested before anything is read into memory; a file of exactly 16777216 bytes
    // still passes. Messages about the content come from FromJson, those about opening the file
    // from QFile.
    return FromJson(f.readAll(), error);
}

} // namespace provixm::catalog
