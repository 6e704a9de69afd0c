// The stand's reference standards: recorded once per serial number, one of each kind in use at a
// time with the history kept, retired out of use; the texts that refuse or warn a start.
#include "datafixture.h"

#include "core/data/referencestandards.h"

#include <functional>

namespace provixm::data::test {
namespace {

// Builds a complete record that Add accepts, so a test can spoil one field at a time. The
// calibration date is one year before the end of validity: 01.01.2030 gives 01.01.2029. Name and
// certificate are derived from the serial, which is why messages about serial 7 read "Эталон 7 №
// 7".
ReferenceStandard Standard(const QString& serial, const QString& kind, const QDate& validUntil) {
    ReferenceStandard s;
    s.Name = QStringLiteral("Эталон ") + serial;
    s.Kind = kind;
    s.Type = QStringLiteral("ЦЭ7008");
    s.Serial = serial;
    s.AccuracyClass = 0.05;
    s.Certificate = QStringLiteral("С-") + serial;
    s.CalibratedOn = validUntil.addYears(-1);
    s.ValidUntil = validUntil;
    return s;
}

// Works on a new database file directly through ReferenceStandards, without opening the data
// module.
class ReferenceStandardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        // Init has to create the file before the side connection opens it; db is then that
        // connection's handle and is passed to the calls under test.
        ASSERT_TRUE(DbFile::Init(file, true, &error)) << error.toStdString();
        side = std::make_unique<SideConnection>(file);
        db = side->db();
    }
    // Keeps the order in which InUse returns the records, so comparisons with a list check the
    // order as well as the content.
    QStringList InUseSerials() {
        QStringList serials;
        for (const ReferenceStandard& s : ReferenceStandards::InUse(db))
            serials << s.Serial;
        return serials;
    }

    // Members are destroyed in reverse order: the db handle and the connection go before the
    // temporary directory that holds the file is removed.
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<SideConnection> side;
    QSqlDatabase db;
};

TEST_F(ReferenceStandardsTest, OneOfEachKindInUseAndRetiredOnesKept) {
    EXPECT_TRUE(ReferenceStandards::InUse(db).isEmpty());
    const QDate until(2030, 1, 1);
    QString error;
    for (const auto& [serial, kind] : {std::pair{"1", "meter"}, {"2", "meter"}, {"3", "source"}})
        ASSERT_TRUE(ReferenceStandards::Add(db, Standard(serial, kind, until), &error))
            << error.toStdString();
    // A serial is recorded once; the second Add fails and puts the reason in error, which is
    // matched by a fragment.
    EXPECT_FALSE(ReferenceStandards::Add(db, Standard("1", "meter", until), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("уже записан")));

    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    // Adding does not put a standard in use: after these two calls the list holds 1 and 3, while 2
    // is recorded but absent.
    ASSERT_TRUE(ReferenceStandards::Use(db, "1", t0, &error));
    ASSERT_TRUE(ReferenceStandards::Use(db, "3", t0, &error));
    EXPECT_EQ(InUseSerials(), (QStringList{"1", "3"}));
    // The second meter takes the first one's place; the source stays.
    ASSERT_TRUE(ReferenceStandards::Use(db, "2", t0.addSecs(60), &error));
    EXPECT_EQ(InUseSerials(), (QStringList{"2", "3"}));
    // Retiring the only source in use leaves that kind with none, and the meter is not affected.
    // The record itself stays, so List still returns three.
    ASSERT_TRUE(ReferenceStandards::Retire(db, "3", t0.addSecs(120), &error));
    EXPECT_EQ(InUseSerials(), QStringList{"2"});
    EXPECT_EQ(ReferenceStandards::List(db).size(), 3);
    EXPECT_FALSE(ReferenceStandards::Use(db, "9", t0, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("нет эталона № 9")));
}

TEST_F(ReferenceStandardsTest, AnEditKeepsTheUseAndIsCheckedAsAnAdd) {
    const QDate until(2030, 1, 1);
    QString error;
    ASSERT_TRUE(ReferenceStandards::Add(db, Standard("1", "meter", until), &error));
    ASSERT_TRUE(ReferenceStandards::Add(db, Standard("2", "meter", until), &error));
    ASSERT_TRUE(ReferenceStandards::Use(db, "1", QDateTime::currentDateTimeUtc(), &error));
    // Validity moves to 01.01.2031 and, through the helper, calibration to 01.01.2030. The cases
    // below start from these dates.
    ReferenceStandard renewed = Standard("1", "meter", until.addYears(1));
    renewed.Serial = QStringLiteral("1А");
    // The record is found by its old serial, while the new one comes from the data passed in. It
    // must stay in use under the new serial.
    ASSERT_TRUE(ReferenceStandards::Update(db, "1", renewed, &error)) << error.toStdString();
    ASSERT_EQ(ReferenceStandards::InUse(db).size(), 1);
    EXPECT_EQ(ReferenceStandards::InUse(db)[0].Serial, QStringLiteral("1А"));
    EXPECT_EQ(ReferenceStandards::InUse(db)[0].ValidUntil, until.addYears(1));

    // A case names what it changes, applies that one change to a valid record and gives the full
    // text of the refusal.
    struct Case {
        const char* what;
        std::function<void(ReferenceStandard&)> change;
        QString refused;
    };
    // A type of one space counts as empty. One day before the calibration date 01.01.2030 is
    // 31.12.2029, hence the dates in the message. The last two cases both change the kind of a
    // standard in use: "source" is a known kind and is refused for being in use, while "clock"
    // gets the unknown-kind text, so that check comes first.
    const std::vector<Case> cases = {
        {"taken serial", [](ReferenceStandard& s) { s.Serial = "2"; },
         QStringLiteral("эталон № 2 уже записан")},
        {"empty type", [](ReferenceStandard& s) { s.Type = " "; },
         QStringLiteral("Не заполнено поле \"Тип\"")},
        {"until before calibrated",
         [](ReferenceStandard& s) { s.ValidUntil = s.CalibratedOn.addDays(-1); },
         QStringLiteral(
             "Срок действия свидетельства (31.12.2029) раньше даты поверки (01.01.2030)")},
        {"kind of the one in use", [](ReferenceStandard& s) { s.Kind = "source"; },
         QStringLiteral("эталон № 1А используется: его вид не меняется")},
        {"unknown kind", [](ReferenceStandard& s) { s.Kind = "clock"; },
         QStringLiteral("Вид эталона: эталонный счетчик, вычислитель погрешности или источник")},
    };
    // Each case edits a fresh copy, and error is cleared so that text left by the previous case
    // cannot pass for this one. A refused update leaves the stored record as it was, so serial 1А
    // can still be found next time.
    for (const Case& c : cases) {
        ReferenceStandard edited = renewed;
        c.change(edited);
        error.clear();
        EXPECT_FALSE(ReferenceStandards::Update(db, "1А", edited, &error)) << c.what;
        EXPECT_EQ(error.toStdString(), c.refused.toStdString()) << c.what;
    }
    EXPECT_FALSE(ReferenceStandards::Update(db, "9", renewed, &error));
    EXPECT_EQ(error, QStringLiteral("нет эталона № 9"));
}

// Needs no database: both texts are worked out from a list of standards and a given date.
TEST(ReferenceStandardTexts, ExpiredRefusesAndEndingWarns) {
    const QDate today(2026, 12, 18);
    struct Case {
        QDate validUntil;
        QString expired;
        QString ending;
    };
    // The cases sit on the edges of the rule. A standard is still valid on its last day, so
    // 17.12.2026 is expired and 18.12.2026 only warns. The 30-day limit is inclusive: 17.01.2027
    // warns, and one day later gives no text.
    const QList<Case> cases = {
        {today.addDays(-1), QStringLiteral("Срок поверки эталона Эталон 7 № 7 истек 17.12.2026"),
         QString()},
        {today, QString(), QStringLiteral("Срок поверки эталона Эталон 7 № 7 истекает 18.12.2026")},
        {today.addDays(30), QString(),
         QStringLiteral("Срок поверки эталона Эталон 7 № 7 истекает 17.01.2027")},
        {today.addDays(31), QString(), QString()},
    };
    // Both texts are checked in every case, which also shows that an expired standard is refused
    // without a warning on top.
    for (const Case& c : cases) {
        const QList<ReferenceStandard> in{Standard("7", "meter", c.validUntil)};
        EXPECT_EQ(ReferenceStandards::ExpiredText(in, today), c.expired)
            << c.validUntil.toString().toStdString();
        EXPECT_EQ(ReferenceStandards::EndingText(in, today, 30), c.ending)
            << c.validUntil.toString().toStdString();
    }
}

} // namespace
} // namespace provixm::data::test
