/*
 * Records what a link and its message rules report, so that tests can compare whole sequences
 * instead of single calls. The constructor opens the port and connects the signals before a test
 * body runs, so the first command is already logged.
 */
#include "linkfixture.h"

using provixm::execution::MessageRules;
using provixm::link::StandLink;

LinkFixture::LinkFixture() {
    // Real time is a hundredth of nominal: a 5000 ms pause is logged as "wait:5000" but lasts
    // about 50 ms.
    session.Time.factor = 0.01;
    port.SetComNo("/dev/pts/test");
    port.Open();
    QObject::connect(&link, &StandLink::commandTransmitted,
                     [this](const QByteArray& e, const QByteArray&) {
                         events << "tx:" + QString::fromLatin1(e);
                     });
    QObject::connect(&link, &StandLink::waitStarted,
                     [this](int ms) { events << "wait:" + QString::number(ms); });
    QObject::connect(&link, &StandLink::messageReceived, [this](int type, const QByteArray&) {
        events << "rx:" + QString::number(type);
    });
    QObject::connect(&rules, &MessageRules::resultReceived,
                     [this](const QByteArray& p) { results << p; });
    QObject::connect(&link, &StandLink::standErrorReceived,
                     [this](const QByteArray& p) { errors << p; });
    QObject::connect(&rules, &MessageRules::goEnableRequested, [this] { ++goEnables; });
    QObject::connect(&rules, &MessageRules::navigationUpdateRequested, [this] { ++navigations; });
    QObject::connect(&rules, &MessageRules::countdownRequested, [this](int s) { countdowns << s; });
}

bool LinkFixture::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

void LinkFixture::awaitKey(const QByteArray& key) {
    link.Enqueue({"mode", key});
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(waitFor([this] { return link.isBusy(); }));
}
