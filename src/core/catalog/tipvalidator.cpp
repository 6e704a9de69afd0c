/*
 * Checks a meter type in two steps: Check looks at the record alone, CheckUnique asks the database
 * whether another row has the same names. Both return the first problem as a message for the user,
 * so the order of the tests decides which one is shown. TipStore::save runs them in that order on
 * trimmed names and writes only when both texts are empty.
 */
#include "core/catalog/tipvalidator.h"

#include "core/data/dbconnection.h"
#include "core/data/fieldcatalog.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace provixm::catalog {

namespace {

// The caption is read as UTF-8, so the literals passed in must be stored that way.
QString tooLong(const char* caption, int length) {
    return QStringLiteral("Поле \"%1\" длиннее %2 символов")
        .arg(QString::fromUtf8(caption))
        .arg(length);
}

} // namespace

QString TipValidator::Check(const data::TipRecord& t) {
    if (t.PTip.trimmed().isEmpty())
        return QStringLiteral("Поле \"Тип\" не заполнено");
    if (t.PTip.size() > 20)
        return tooLong("Тип", 20);
    if (t.PIdentificator.size() > 20)
        return tooLong("Идентификатор", 20);
    if (t.PMaker.size() > 50)
        return tooLong("Изготовитель", 50);
    if (t.PInstrument != 1 && t.PInstrument != 2)
        return QStringLiteral("Поле \"Вид прибора\": выберите \"Счетчик\" или \"Преобразователь\"");
    if (t.PPhase < 1 || t.PPhase > 3)
        return QStringLiteral("Поле \"Схема включения\": выберите схему");
    if (t.PEnergy != 1 && t.PEnergy != 2)
        return QStringLiteral("Поле \"Энергия\": выберите вид энергии");
    using data::Field;
    // The limits come from the field catalogue, and the first value outside its rule ends the
    // check.
    for (const auto& [field, value] :
         {std::pair{Field::TipClass, t.PClassT}, std::pair{Field::TipUnom, t.PUnom},
          std::pair{Field::TipInom, t.PInom}, std::pair{Field::TipImax, t.PImax}})
        if (const QString why = data::FieldCatalog::Rule(field).Check(value); !why.isEmpty())
            return why;
    // Equal currents pass: Inom 5 with Imax 5 is accepted, Imax 4 is not.
    if (t.PImax < t.PInom)
        return QStringLiteral("Поле \"Imax, А\": максимальный ток меньше номинального");
    // Only the fields of the chosen device are checked: a meter (1) needs a constant and its unit,
    // where 0 is a valid code, and its PDiapason is ignored. A converter needs an output range
    // from 1 to 7, and its constant is ignored.
    if (t.PInstrument == 1) {
        if (const QString why =
                data::FieldCatalog::Rule(data::Field::TipReductRate).Check(t.PReductRate);
            !why.isEmpty())
            return why;
        if (t.PIdentReductRate < 0 || t.PIdentReductRate > 7)
            return QStringLiteral("Поле \"Единица постоянной\": выберите единицу");
    } else if (t.PDiapason < 1 || t.PDiapason > 7) {
        return QStringLiteral("Поле \"Диапазон выходного сигнала\": выберите диапазон");
    }
    return QString();
}

QString TipValidator::CheckUnique(QSqlDatabase db, const data::TipRecord& t) {
    QSqlQuery q(db);
    // The type's own row is left out, so saving row 7 under its old names does not clash with
    // itself. coalesce lets a stored NULL identifier compare as an empty text, where NULL itself
    // would equal nothing.
    q.prepare(QStringLiteral("select count(*) from TTip where PTip = ? and "
                             "coalesce(PIdentificator, '') = ? and PIndex <> ?"));
    q.addBindValue(t.PTip.trimmed());
    q.addBindValue(t.PIdentificator.trimmed());
    q.addBindValue(t.PIndex);
    if (!q.exec() || !q.next())
        return data::DbConnection::EngineMessage(q.lastError());
    if (q.value(0).toInt() > 0)
        return QStringLiteral("Поле \"Тип\": тип \"%1\" с идентификатором \"%2\" уже есть")
            .arg(t.PTip.trimmed(), t.PIdentificator.trimmed());
    return QString();
}

} // namespace provixm::catalog
