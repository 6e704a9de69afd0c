/*
 * Checks the rules for a meter or converter type and how the store applies them. The plain tests
 * change a valid record and look at the text TipValidator::Check returns: empty means accepted,
 * otherwise it names the field by its quoted caption. The CatalogTest ones work on a database:
 * TipStore::save returns the key of the row, or 0 with the error filled in, and the other calls
 * take that key.
 */
#include "catalogfixture.h"
#include "core/catalog/tipstore.h"
#include "core/catalog/tipvalidator.h"

#include <functional>
#include <limits>

using namespace provixm;
using namespace provixm::catalog;
using provixm::catalog::test::CatalogTest;

namespace {

// A record that passes as it stands, so a test that changes one field knows what caused the
// refusal. PIndex is left alone, which makes save add a new row.
data::TipRecord Meter() {
    data::TipRecord t;
    t.PTip = QStringLiteral("Омега-1");
    t.PIdentificator = QStringLiteral("О1-100-5");
    t.PMaker = QStringLiteral("Завод");
    t.PClassT = 1;
    t.PUnom = 100;
    t.PInom = 5;
    t.PImax = 60;
    t.PReductRate = 3200;
    t.PIdentReductRate = 1;
    t.PPhase = 3;
    t.PEnergy = 1;
    t.PInstrument = 1;
    return t;
}

// Starts from the meter and changes what differs for instrument 2: the constant may be 0, but an
// output range is required.
data::TipRecord Converter() {
    data::TipRecord t = Meter();
    t.PInstrument = 2;
    t.PReductRate = 0;
    t.PDiapason = 3;
    return t;
}

struct BrokenCase {
    const char* what;
    std::function<void(data::TipRecord&)> change;
    const char* field; // the caption the message names
};

} // namespace

TEST(TipValidator, AMeterAndAConverterWithAllTheirFieldsPass) {
    EXPECT_EQ(TipValidator::Check(Meter()), QString());
    EXPECT_EQ(TipValidator::Check(Converter()), QString());
    // The edges of the accepted ranges pass.
    data::TipRecord edge = Meter();
    // 120 is the upper end for PUnom, since 120.1 is refused in the table below. PImax may lie far
    // above PInom; only the reverse order is refused.
    edge.PUnom = 120;
    edge.PInom = 0.0001;
    edge.PImax = 1500;
    EXPECT_EQ(TipValidator::Check(edge), QString());
}

TEST(TipValidator, EachBrokenFieldIsRefusedWithAMessageNamingIt) {
    // Every ordered comparison with NaN is false, so a check written as "below minimum or above
    // maximum" would let it through. This case guards against that.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Some rows break a relation between fields: PImax 4 is positive but below PInom 5. PInom
    // 1500.5 also exceeds PImax 60, and the message must still name Inom.
    const BrokenCase cases[] = {
        {"empty name", [](auto& t) { t.PTip = "  "; }, "Тип"},
        {"name too long", [](auto& t) { t.PTip = QString(21, 'x'); }, "Тип"},
        {"identifier too long", [](auto& t) { t.PIdentificator = QString(21, 'x'); },
         "Идентификатор"},
        {"maker too long", [](auto& t) { t.PMaker = QString(51, 'x'); }, "Изготовитель"},
        {"unknown instrument", [](auto& t) { t.PInstrument = 0; }, "Вид прибора"},
        {"no wiring", [](auto& t) { t.PPhase = 4; }, "Схема включения"},
        {"no energy", [](auto& t) { t.PEnergy = 0; }, "Энергия"},
        {"class zero", [](auto& t) { t.PClassT = 0; }, "Класс точности"},
        {"voltage above", [](auto& t) { t.PUnom = 120.1; }, "Unom, В"},
        {"voltage not a number", [nan](auto& t) { t.PUnom = nan; }, "Unom, В"},
        {"current zero", [](auto& t) { t.PInom = 0; }, "Inom, А"},
        {"current above", [](auto& t) { t.PInom = 1500.5; }, "Inom, А"},
        {"max current zero", [](auto& t) { t.PImax = 0; }, "Imax, А"},
        {"max below nominal", [](auto& t) { t.PImax = 4; }, "Imax, А"},
        {"meter without constant", [](auto& t) { t.PReductRate = 0; }, "Постоянная счетчика"},
        {"meter with unknown unit", [](auto& t) { t.PIdentReductRate = 8; }, "Единица постоянной"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        data::TipRecord t = Meter();
        c.change(t);
        const QString why = TipValidator::Check(t);
        // The caption is matched together with its quotes, so a short one such as "Тип" cannot be
        // found inside another word.
        EXPECT_TRUE(why.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.field))))
            << why.toStdString();
    }
}

TEST(TipValidator, AConverterNeedsAnOutputRangeButNoConstant) {
    data::TipRecord t = Converter();
    t.PDiapason = 0;
    EXPECT_TRUE(TipValidator::Check(t).contains(QStringLiteral("\"Диапазон выходного сигнала\"")));
    // 8 is just past the last accepted range: 7 passes below, 0 was refused above.
    t.PDiapason = 8;
    EXPECT_FALSE(TipValidator::Check(t).isEmpty());
    t.PDiapason = 7;
    EXPECT_EQ(TipValidator::Check(t), QString());
}

TEST_F(CatalogTest, TypesAreStoredReadBackAndKeptUniqueByNameAndIdentifier) {
    TipStore store(db());
    QString error;
    const int key = store.save(Meter(), &error);
    ASSERT_GT(key, 0) << error.toStdString();
    const std::optional<data::TipRecord> back = store.find(key, &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PTip, Meter().PTip);
    EXPECT_EQ(back->PIdentificator, Meter().PIdentificator);
    EXPECT_DOUBLE_EQ(back->PImax, 60);
    EXPECT_EQ(back->PIdentReductRate, 1);

    // The same name and identifier again is refused and nothing is added.
    const int before = Count("TTip");
    EXPECT_EQ(store.save(Meter(), &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("уже есть"))) << error.toStdString();
    // Compared with the count taken before, so the test does not depend on how many types the
    // database already holds.
    EXPECT_EQ(Count("TTip"), before);

    // The row itself may be saved again; an invalid change is refused and leaves it as it was.
    data::TipRecord edited = *back;
    edited.PMaker = QStringLiteral("Другой завод");
    // The copy carries the key of its row, so save updates that row and returns the same key. The
    // check for duplicates must not count the row against itself.
    EXPECT_EQ(store.save(edited, &error), key) << error.toStdString();
    edited.PUnom = 0;
    EXPECT_EQ(store.save(edited, &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("Unom")));
    // Read again from the database: the maker of the accepted save is there, and PUnom is still
    // 100 and not the refused 0.
    EXPECT_EQ(store.find(key, &error)->PMaker, QStringLiteral("Другой завод"));
    EXPECT_DOUBLE_EQ(store.find(key, &error)->PUnom, 100);

    // The list is sorted by name.
    const auto list = store.list(&error);
    ASSERT_TRUE(list);
    // Neighbours are compared in pairs, and equal names are allowed to follow each other.
    for (int i = 1; i < list->size(); ++i)
        EXPECT_LE(QString::compare((*list)[i - 1].PTip, (*list)[i].PTip), 0);
}

TEST_F(CatalogTest, DeletingATypeTheArchiveNamesLeavesTheArchiveRows) {
    TipStore store(db());
    QString error;
    const int key = store.save(Meter(), &error);
    ASSERT_GT(key, 0);
    EXPECT_EQ(store.archiveReferences(key, &error), 0);
    // The archive row is inserted directly with the key of the type in PPointerTip, which raises
    // the reference count from 0 to 1.
    Exec("insert into TMeasure (PDate, PPointerTip, PPointerTest) values ('2026-01-02T10:00:00', "
         "?, 1)",
         {key});
    EXPECT_EQ(store.archiveReferences(key, &error), 1);
    // A reference from the archive does not block the removal. The type is gone afterwards while
    // the row in TMeasure remains.
    ASSERT_TRUE(store.remove(key, &error)) << error.toStdString();
    EXPECT_FALSE(store.find(key, &error));
    EXPECT_EQ(Count("TMeasure"), 1);
}

TEST_F(CatalogTest, SavingARowAnotherProgramDeletedFailsAndSaysWhy) {
    TipStore store(db());
    QString error;
    data::TipRecord t = Meter();
    // A key that is already set means an existing row. With no row 9999 in the table, save must
    // fail and not add the record as a new one.
    t.PIndex = 9999;
    EXPECT_EQ(store.save(t, &error), 0);
    EXPECT_FALSE(error.isEmpty());
}
