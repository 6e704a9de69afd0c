/*
 * Fills a database with demo rows by inserts with bound values, inside one transaction. A
 * program's row goes in first, and the key SQLite gives it is stored in its points to tie them to
 * it. The steps are chained so that the first failure skips the rest. The tables must exist
 * beforehand, and nothing looks for rows already there, so a second fill adds a second set.
 */
#include "core/data/sampledata.h"

#include "core/data/dbconnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <initializer_list>

namespace provixm::data {

namespace {

// Columns and values are paired by position, so both lists need the same length and order. Table
// and column names go straight into the SQL text and must be constants; only the values are bound.
// `key`, when given, receives the new row's key and is left untouched on failure.
bool insert(QSqlDatabase& db, const QString& table, const QStringList& columns,
            std::initializer_list<QVariant> values, QString* error, qint64* key = nullptr) {
    QStringList marks;
    // One mark per column: three columns give VALUES (?,?,?).
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const auto& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (key)
        *key = q.lastInsertId().toLongLong();
    return true;
}

// One point of a program: all six phases on, 100 % voltage, 50 Hz.
struct Point {
    // Stored as PNumPoint1. The samples number in tens, while PNumPoint gets the plain count from
    // addProgram.
    int num;
    double perI;
    double km;
    int lc;
    int timeS;
    // The upper limit comes before the lower, so an initialiser reads 1, -1 and not -1, 1.
    double max, min;
    int count;
    int mode;
    // The defaults from here on fill what an initialiser leaves out: {10, 100, 1, 0, 5, 1, -1, 3,
    // 0} stops at the mode and so gets 100 % voltage, zero energy and an empty tariff.
    int perU = 100;
    double energy = 0;
    const char* tarif = "";
};

bool addProgram(QSqlDatabase& db, const QString& name, const QString& description,
                std::initializer_list<Point> points, QString* error) {
    qint64 key = 0;
    // The program goes in before its points because they need its key for PSecIndex.
    if (!insert(db, QStringLiteral("TTest"),
                {"PNameTable", "PDescription", "PSensitivityCB", "PSensitivityU", "PSensitivityI",
                 "PSensitivityT", "PSensitivityN", "PSamochodCB", "PSamochodU", "PSamochodI",
                 "PSamochodT", "PSamochodN"},
                {name, description, 0, 0, 0.0, 0, 0, 0, 0, 0.0, 0, 0}, error, &key))
        return false;
    int ordinal = 0;
    for (const Point& p : points) {
        // Counts from 1 in list order: the third point of a program with num 30 is stored with
        // PNumPoint 3 and PNumPoint1 30.
        ++ordinal;
        // Without current the three current phases are switched off while the voltage phases stay
        // on: point 90 below has 115 % voltage and zeros in PPhaseIA to PPhaseIC. An exact
        // comparison is enough, as the value is a literal and not a computed one.
        const bool noCurrent = p.perI == 0;
        if (!insert(db, QStringLiteral("TTestPoint"),
                    {"PSecIndex",   "PNumPoint",   "PNumPoint1",    "PPersentU",  "PPhaseUA",
                     "PPhaseUB",    "PPhaseUC",    "PPersentI",     "PPhaseIA",   "PPhaseIB",
                     "PPhaseIC",    "PKM",         "PLC",           "PFrequency", "PTimeS",
                     "PMeasureMax", "PMeasureMin", "PCountMeasure", "PMode",      "PEnergy",
                     "PTarif"},
                    {key,
                     ordinal,
                     p.num,
                     p.perU,
                     1,
                     1,
                     1,
                     p.perI,
                     noCurrent ? 0 : 1,
                     noCurrent ? 0 : 1,
                     noCurrent ? 0 : 1,
                     p.km,
                     p.lc,
                     50.0,
                     p.timeS,
                     p.max,
                     p.min,
                     p.count,
                     p.mode,
                     p.energy,
                     QString::fromUtf8(p.tarif)},
                    error))
            return false;
    }
    return true;
}

// The numbers follow the column order except that PCenaDel, between energy and imax, is no
// parameter and is written as 0. For the first sample type this gives class 1.0, 100 V, 5 A, rate
// 3200, unit 1, phase 1, energy 1, imax 60, instrument 1 and diapason 0.
bool addTip(QSqlDatabase& db, const char* tip, const char* ident, const char* maker, double cls,
            double unom, double inom, double rate, int rateUnit, int phase, int energy, double imax,
            int instrument, int diapason, QString* error) {
    return insert(db, QStringLiteral("TTip"),
                  {"PTip", "PIdentificator", "PMaker", "PClassT", "PUnom", "PInom", "PReductRate",
                   "PIdentReductRate", "PPhase", "PEnergy", "PCenaDel", "PImax", "PInstrument",
                   "PDiapason"},
                  {QString::fromUtf8(tip), QString::fromUtf8(ident), QString::fromUtf8(maker), cls,
                   unom, inom, rate, rateUnit, phase, energy, 0.0, imax, instrument, diapason},
                  error);
}

} // namespace

// The outcome of FillRows is the outcome of the transaction, so a failure half-way must come back
// as false and not just as a text in `error`.
bool SampleData::Fill(QSqlDatabase& db, QString* error) {
    return DbConnection::InTransaction(
        db, [&] { return FillRows(db, error); }, error);
}

bool SampleData::FillRows(QSqlDatabase& db, QString* error) {
    // Short enough for the protocols, which keep the first 20 characters of a maker.
    const char* maker = "Опытный завод";
    // && stops at the first insert that fails, so `error` keeps that failure's text and no later
    // step overwrites it.
    bool ok =
        addTip(db, "Альфа-1", "А1-100-5", maker, 1.0, 100.0, 5, 3200, 1, 1, 1, 60, 1, 0, error) &&
        addTip(db, "Бета-3", "Б3-57-5", maker, 0.5, 57.7, 5, 5000, 1, 3, 1, 10, 1, 0, error) &&
        addTip(db, "Гамма-3Р", "Г3Р-100-1", maker, 2.0, 100.0, 1, 10000, 1, 2, 2, 2, 1, 0, error) &&
        addTip(db, "Дельта-П", "ДП-57-5", maker, 0.5, 57.7, 5, 0, 0, 3, 1, 7.5, 2, 3, error);

    // The last point reads: number 30, 10 % current, cos 1, PLC 0, PTimeS 5, limits 1.5 and -1.5,
    // PCountMeasure 3, mode 0.
    ok = ok && addProgram(db, QStringLiteral("Короткая"), QStringLiteral("Три точки погрешности"),
                          {{10, 100, 1, 0, 5, 1, -1, 3, 0},
                           {20, 50, 1, 0, 5, 1, -1, 3, 0},
                           {30, 10, 1, 0, 5, 1.5, -1.5, 3, 0}},
                          error);
    // Points 10 to 70 use mode 0; the last three use modes 1, 2 and 3 with a count of 1. Point 100
    // spells out its 100 % voltage although that is the default, because a positional initialiser
    // cannot skip it to reach the energy 0.01 and the tariff.
    ok = ok && addProgram(db, QStringLiteral("Поверка"),
                          QStringLiteral("Полная поверка с дополнительными испытаниями"),
                          {{10, 5, 1, 0, 10, 1.5, -1.5, 3, 0},
                           {20, 10, 1, 0, 5, 1, -1, 3, 0},
                           {30, 100, 1, 0, 5, 1, -1, 3, 0},
                           {40, 120, 1, 0, 5, 1, -1, 3, 0},
                           {50, 10, 0.5, 1, 5, 1.5, -1.5, 3, 0},
                           {60, 100, 0.5, 1, 5, 1, -1, 3, 0},
                           {70, 100, 0.8, 2, 5, 1, -1, 3, 0},
                           {80, 0.4, 1, 0, 1, 0, 0, 1, 1},
                           {90, 0, 1, 0, 1, 0, 0, 1, 2, 115},
                           {100, 100, 1, 0, 1, 1, -1, 1, 3, 100, 0.01, "Т1"}},
                          error);
    // The second point's 0.5 and PLC 1 are the 0.5L of the description. Each point takes five
    // measurements, where the other programs take three or one.
    ok = ok && addProgram(db, QStringLiteral("Регулировка"),
                          QStringLiteral("Регулировка при cos 1 и 0.5L"),
                          {{10, 100, 1, 0, 5, 1, -1, 5, 0},
                           {20, 100, 0.5, 1, 5, 1, -1, 5, 0},
                           {30, 5, 1, 0, 10, 1.5, -1.5, 5, 0}},
                          error);

    // The manual parameters row with the test window's defaults; warm-up 100 %/100 %, 60 s, off.
    ok = ok && insert(db, QStringLiteral("THand"),
                      {"PVoltage",    "PTok",         "PPerU",        "PPhaseUA", "PPhaseUB",
                       "PPhaseUC",    "PPerI",        "PPhaseIA",     "PPhaseIB", "PPhaseIC",
                       "PKM",         "PLC",          "PAngle",       "PTimeS",   "PDop",
                       "PDopMin",     "PFreq",        "PFregIn",      "PFictive", "PPerUProgon",
                       "PPerIProgon", "PTimeMProgon", "PTimeSProgon", "PProgon",  "PkEnergy",
                       "PReductRate"},
                      {55.0, 1.0, 100.0, 1,    1, 1, 100.0, 1,     1, 1,  1.0, 0,   0,
                       5,    1.0, -1.0,  50.0, 0, 0, 100.0, 100.0, 0, 60, 0,   0.1, 0.0},
                      error);
    // PIndex is left out here, as in the other inserts, so that SQLite assigns it.
    ok = ok && insert(db, QStringLiteral("TProtocol"),
                      {"AutoInc", "NumProtocol", "PrPoveritel", "PovProizvel", "NumUstanovki",
                       "SvidOPoverke", "SvidFrom", "SvidTo"},
                      {1, 1, QStringLiteral("Лаборатория поверки"), QStringLiteral("Поверитель"),
                       QStringLiteral("1"), QStringLiteral("0001"), QStringLiteral("01.01.2025"),
                       QStringLiteral("01.01.2026")},
                      error);
    return ok;
}

} // namespace provixm::data
