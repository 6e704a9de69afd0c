/*
 * Checks that a PostgreSQL URL is either read into a ServerAddress or refused with a telling
 * message, and that an address written to the settings reads back the same. The URL checks run one
 * body over a table, so a new case is one more row. The settings check works in a temporary folder
 * and depends on its order: the empty store is examined before an address is written to it.
 */
#include "core/data/settingsaccessor.h"
#include "core/labarchive/labarchiveservice.h"
#include "core/labarchive/labarchivesettings.h"
#include "core/labarchive/serveraddress.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace provixm::labarchive::test {

// For a refused row only `refusal` is compared, so its address fields are left blank; for an
// accepted row `refusal` is ignored.
struct UrlCase {
    const char* url;
    bool accepted;
    const char* host;
    int port;
    const char* database;
    const char* user;
    const char* passFile;
    const char* refusal; // part of the message when refused
};

// Names the case in test listings.
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.url;
}

class LabServerUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(LabServerUrl, ReadsOrRefuses) {
    const UrlCase& c = GetParam();
    ServerAddress a;
    QString error;
    ASSERT_EQ(ServerAddress::fromUrl(QString::fromUtf8(c.url), &a, &error), c.accepted)
        << error.toStdString();
    if (!c.accepted) {
        EXPECT_TRUE(error.contains(QLatin1String(c.refusal))) << error.toStdString();
        // "hunter2" is the password in two of the refused rows. The message must name the problem
        // without repeating the password.
        EXPECT_FALSE(error.contains("hunter2")) << error.toStdString();
        return;
    }
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.database, c.database);
    EXPECT_EQ(a.user, c.user);
    EXPECT_EQ(a.passFile, c.passFile);
    // No row sets an SSL mode, so this is the value an address gets by default.
    EXPECT_EQ(a.sslMode, "prefer");
}

// The second row leaves the port out and expects 5432, and "%20" in passfile must come back as a
// space. A password is refused both before the "@" and as a parameter.
INSTANTIATE_TEST_SUITE_P(
    Urls, LabServerUrl,
    ::testing::Values(
        UrlCase{"postgresql://lab@archive.local:5433/quality", true, "archive.local", 5433,
                "quality", "lab", "", ""},
        UrlCase{"postgres://lab@10.0.0.5/quality", true, "10.0.0.5", 5432, "quality", "lab", "",
                ""},
        UrlCase{"postgresql://lab@h/q?passfile=/etc/lab%20pass", true, "h", 5432, "q", "lab",
                "/etc/lab pass", ""},
        UrlCase{"postgresql://lab:hunter2@h/q", false, "", 0, "", "", "", "password file"},
        UrlCase{"postgresql://lab@h/q?password=hunter2", false, "", 0, "", "", "", "password file"},
        UrlCase{"postgresql://lab@h/", false, "", 0, "", "", "", "no host or no database"},
        UrlCase{"mysql://lab@h/q", false, "", 0, "", "", "", "not a PostgreSQL"},
        UrlCase{"postgresql://lab@h/q?colour=red", false, "", 0, "", "", "", "unknown"},
        UrlCase{"postgresql://lab@h/q?connect_timeout=10", true, "h", 5432, "q", "lab", "", ""},
        UrlCase{"postgresql://lab@h/q?connect_timeout=abc", false, "", 0, "", "", "",
                "connect_timeout must be whole seconds from 1 to 3600, not \"abc\""},
        UrlCase{"postgresql://lab@h/q?connect_timeout=0", false, "", 0, "", "", "",
                "connect_timeout"},
        UrlCase{"postgresql://lab@h/q?connect_timeout=2.5", false, "", 0, "", "", "",
                "connect_timeout"},
        UrlCase{"postgresql://lab@h/q?connect_timeout=", false, "", 0, "", "", "",
                "connect_timeout"}));

TEST(LabArchiveSettingsStore, ServerComesFromSettingsAndNoneLeavesTheForwarderOff) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    data::SettingsAccessor settings(dir.filePath("settings.ini"));
    EXPECT_TRUE(LabArchiveSettings::Server(settings).isEmpty());
    // With no server stored there is nothing to forward to, so the service is not created and the
    // caller must accept a null pointer.
    EXPECT_EQ(
        LabArchiveService::StartFromSettings(settings, dir.filePath("ProvixMDB.sqlite"), nullptr),
        nullptr);

    ServerAddress a;
    a.host = "archive.local";
    a.port = 5433;
    a.database = "quality";
    a.user = "stand";
    LabArchiveSettings::Write(settings, a);
    const ServerAddress read = LabArchiveSettings::Server(settings);
    EXPECT_FALSE(read.isEmpty());
    EXPECT_EQ(read.display(), "postgresql://stand@archive.local:5433/quality");
    // Write was given only an address, so the interval still reads as the default.
    EXPECT_EQ(LabArchiveSettings::IntervalSec(settings), LabArchiveSettings::DefaultIntervalSec);
}

} // namespace provixm::labarchive::test
