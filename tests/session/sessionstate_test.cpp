/*
 * Checks what a session tells its observers when its state changes, and when it lets a test be
 * archived. A table pairs each setter with the field it must announce, and separate tests follow
 * the result store's own signal, the lookup of controls and texts by name, and the archiving
 * permission. The sessions are built directly on a scripted operator, without the results fixture.
 * Each signal spy is attached after the session is built, so only the changes made by the test are
 * counted.
 */
#include "resultstest.h"

#include "core/session/session.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace provixm::session {
namespace {

using RecordingOperator = testsupport::ScriptedOperator;

// Each field a window shows: a setter that changes it, announced once under its own name; the
// same value again is no change.
struct FieldCase {
    // Also becomes the last part of the test name, so it has to be unique in the table and use
    // only letters, digits and underscores.
    const char* name;
    SessionField field;
    // Must set something other than a new session's value, or there is no change to announce. It
    // runs twice on the same session.
    std::function<void(Session&)> set;
};

// Names the case in test listings.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionFields : public ::testing::TestWithParam<FieldCase> {
protected:
    // Has to stay above the session: members are built in the order of declaration, and the
    // session is built from this one.
    RecordingOperator ui;
    Session session{ui};
};

TEST_P(SessionFields, ARealChangeIsAnnouncedOnce) {
    QSignalSpy spy(&session, &Session::fieldChanged);
    GetParam().set(session);
    // The repeat sets the value already held, so the count below stays at 1.
    GetParam().set(session);
    // An assertion that stops the test, because the next line reads the first recorded signal and
    // there must be one.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<SessionField>(), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Setters, SessionFields,
    ::testing::Values(FieldCase{"WorkingMode", SessionField::WorkingMode,
                                [](Session& s) { s.setWorkingMode(WorkingMode::Manual); }},
                      FieldCase{"ResultKind", SessionField::ResultKind,
                                [](Session& s) { s.setResultKind(ResultKind::Counter); }},
                      FieldCase{"CurrentPointMode", SessionField::CurrentPointMode,
                                [](Session& s) { s.setCurrentPointMode(data::PointKind::WarmUp); }},
                      FieldCase{"CurrentRowMode", SessionField::CurrentRowMode,
                                [](Session& s) { s.setCurrentRowMode(data::PointKind::Creep); }},
                      FieldCase{"TestRunning", SessionField::TestRunning,
                                [](Session& s) { s.setTestRunning(true); }},
                      FieldCase{"ExtraTestFinished", SessionField::ExtraTestFinished,
                                [](Session& s) { s.setExtraTestFinished(true); }},
                      FieldCase{"ResultsShown", SessionField::ResultsShown,
                                [](Session& s) { s.setResultsShown(true); }},
                      FieldCase{"StandModeByte", SessionField::StandMode,
                                [](Session& s) { s.ShowStandMode(char(0x07)); }},
                      FieldCase{"MeterReadings", SessionField::MeterReadings,
                                [](Session& s) {
                                    // Three readings go in with one call and count as one change.
                                    s.setMeterReadings({1, 2, 3});
                                }},
                      FieldCase{"ArchiveSaved", SessionField::ArchiveSaved,
                                [](Session& s) { s.setArchiveSaved(true); }},
                      FieldCase{"RemainingSeconds", SessionField::RemainingSeconds,
                                [](Session& s) { s.setRemainingSeconds(60); }},
                      FieldCase{"SceiActive", SessionField::SceiActive,
                                [](Session& s) { s.setSceiActive(true); }},
                      FieldCase{"SpsMode", SessionField::SpsMode,
                                [](Session& s) { s.setSpsMode(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionObservers, PointResultsAnnounceTheChangedRecord) {
    RecordingOperator ui;
    Session session{ui};
    QSignalSpy spy(&session, &Session::pointResultChanged);
    // A new size concerns the whole store and is announced with -1; a single record is announced
    // with its own number, here 2.
    session.resizeResults(3);
    session.PointResults.RecordChanged(2);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), -1);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 2);
    // A copy for the report datasets carries the records, not the listener.
    PointResultStore copy = session.PointResults;
    copy.RecordChanged(1);
    // Still the two earlier signals: changing the copy must not reach this session's observers,
    // though the copy has all 3 records.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(copy.Size(), 3);
}

TEST(SessionObservers, ControlsAndTextsByObjectName) {
    RecordingOperator ui;
    Session session{ui};
    EXPECT_EQ(session.findControl("AGo"), &session.AGo);
    EXPECT_EQ(session.findControl("RBMeasureCH"), &session.RBMeasureCH);
    EXPECT_EQ(session.findControl("ADateInBase"), &session.ADateInBase);
    // Controls and texts are looked up separately. A name of the other sort gives a null pointer,
    // so a caller has to test the result.
    EXPECT_EQ(session.findControl("Lmode"), nullptr);
    EXPECT_EQ(session.findText("Lmode"), &session.Lmode);
    EXPECT_EQ(session.findText("AGo"), nullptr);
}

TEST(SessionObservers, ATestIsArchivedOnceAndAManualOneNever) {
    RecordingOperator ui;
    Session session{ui};
    // The mode is chosen before the first question, because manual mode forbids archiving whatever
    // the saved flag says.
    session.setWorkingMode(WorkingMode::AutoVerification);
    ASSERT_TRUE(session.mayArchive());
    // Sets the saved flag, and that flag is what blocks a second archiving of the same test.
    session.markArchived();
    EXPECT_TRUE(session.ArchiveSaved());
    EXPECT_FALSE(session.mayArchive());
    // A new test arms the action again; in manual mode it stays unarmed.
    session.ResetAllResults();
    EXPECT_TRUE(session.mayArchive());
    session.setWorkingMode(WorkingMode::Manual);
    EXPECT_FALSE(session.mayArchive());
}

} // namespace
} // namespace provixm::session
