// The check before an automatic verification starts, on a sample database file and settings:
// an expired reference standard refuses, one ending within the warning days is named once a day
// and lets the start go on, the warning days come from the laboratory's settings.
#include "samplefilestest.h"

#include "core/data/referencestandards.h"
#include "core/execution/referencecheck.h"

namespace provixm::execution::testing {
namespace {

class ReferenceCheckTest : public SampleFilesTest {
protected:
    void UseMeterValidUntil(const QDate& validUntil) {
        data::ReferenceStandard s;
        s.Name = QStringLiteral("Счетчик образцовый");
        s.Kind = QStringLiteral("meter");
        s.Type = QStringLiteral("ЦЭ7008");
        s.Serial = QStringLiteral("0451");
        s.AccuracyClass = 0.05;
        s.Certificate = QStringLiteral("С-17");
        s.CalibratedOn = validUntil.addYears(-1);
        s.ValidUntil = validUntil;
        QString error;
        QSqlDatabase db = c->Data().database();
        ASSERT_TRUE(data::ReferenceStandards::Add(db, s, &error)) << error.toStdString();
        ASSERT_TRUE(
            data::ReferenceStandards::Use(db, s.Serial, QDateTime::currentDateTimeUtc(), &error))
            << error.toStdString();
    }
};

TEST_F(ReferenceCheckTest, EndingCertificateWarnsOnceADayExpiredOneRefuses) {
    MakeController();
    ASSERT_TRUE(c->OpenDatabase(Db()));
    const QDate today(2026, 12, 18);
    execution::ReferenceCheck check(c->Data(), *settings, c->Session());
    // Nothing recorded: nothing to check.
    EXPECT_TRUE(check.mayStart(today));
    UseMeterValidUntil(today.addDays(10));

    EXPECT_TRUE(check.mayStart(today));
    EXPECT_TRUE(check.mayStart(today));
    const QString ending =
        QStringLiteral("Срок поверки эталона Счетчик образцовый № 0451 истекает 28.12.2026");
    EXPECT_EQ(op.messages, QStringList{ending});
    EXPECT_TRUE(check.mayStart(today.addDays(1)));
    EXPECT_EQ(op.messages, (QStringList{ending, ending}));

    // Fewer warning days set by the laboratory: ten days ahead is not yet warned of.
    settings->WriteInteger(QStringLiteral("laboratory"), QStringLiteral("ReferenceWarningDays"), 5);
    EXPECT_TRUE(check.mayStart(today.addDays(2)));
    EXPECT_EQ(op.messages.size(), 2);

    EXPECT_FALSE(check.mayStart(today.addDays(11)));
    EXPECT_EQ(op.messages.last(),
              QStringLiteral("Срок поверки эталона Счетчик образцовый № 0451 истек 28.12.2026"));
}

// With the laboratory's leave the expired standard is a question: "no" refuses the start, "yes"
// lets it go on and the session keeps who decided and when, for the test's archived copy.
TEST_F(ReferenceCheckTest, ExpiredStandardAsksWhereTheLaboratoryAllows) {
    MakeController();
    ASSERT_TRUE(c->OpenDatabase(Db()));
    const QDate today(2026, 12, 18);
    UseMeterValidUntil(today.addDays(-2));
    settings->WriteBool(QStringLiteral("laboratory"), QStringLiteral("ReferenceExpiredAsk"), true);
    execution::ReferenceCheck check(c->Data(), *settings, c->Session());
    const QString question = QStringLiteral("Срок поверки эталона Счетчик образцовый № 0451 истек "
                                            "16.12.2026. Продолжить поверку с этим эталоном?");
    op.yes = false;
    EXPECT_FALSE(check.mayStart(today));
    EXPECT_EQ(op.questions, QStringList{question});
    EXPECT_TRUE(op.messages.isEmpty());
    EXPECT_TRUE(c->Session().ExpiredReferencesAccepted.isEmpty());

    op.yes = true;
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    EXPECT_TRUE(check.mayStart(today));
    ASSERT_EQ(c->Session().ExpiredReferencesAccepted.size(), 1);
    const data::ReferenceStandard& accepted = c->Session().ExpiredReferencesAccepted[0];
    EXPECT_EQ(accepted.Serial, QStringLiteral("0451"));
    EXPECT_EQ(accepted.ExpiredAcceptedBy, execution::ReferenceCheck::accountName());
    EXPECT_FALSE(accepted.ExpiredAcceptedBy.isEmpty());
    EXPECT_GE(accepted.ExpiredAcceptedAt, before);
    EXPECT_LE(accepted.ExpiredAcceptedAt, QDateTime::currentDateTimeUtc());

    // Set back: refused as before, nothing asked, the last decision gone with it.
    settings->WriteBool(QStringLiteral("laboratory"), QStringLiteral("ReferenceExpiredAsk"), false);
    EXPECT_FALSE(check.mayStart(today));
    EXPECT_EQ(op.questions.size(), 2);
    EXPECT_EQ(op.messages.last(),
              QStringLiteral("Срок поверки эталона Счетчик образцовый № 0451 истек 16.12.2026"));
    EXPECT_TRUE(c->Session().ExpiredReferencesAccepted.isEmpty());
}

} // namespace
} // namespace provixm::execution::testing
