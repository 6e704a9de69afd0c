/*
 * Checks how HeaderStore reads and writes the single rows of TProtocol and THand. Each test loads
 * the sample row, changes it, saves it through the store, and then reads it back or counts the
 * table, to show that a save neither adds a second row nor keeps a refused value.
 */
#include "catalogfixture.h"
#include "core/catalog/headerstore.h"

#include <functional>

using namespace provixm;
using namespace provixm::catalog;
using provixm::catalog::test::CatalogTest;

TEST_F(CatalogTest, TheProtocolRowIsWrittenBackOrAddedToAnEmptyTable) {
    HeaderStore store(db());
    QString error;
    std::optional<data::ProtocolRow> row = store.protocol(&error);
    ASSERT_TRUE(row);
    row->PrPoveritel = QStringLiteral("Лаборатория");
    row->NumProtocol = 42;
    ASSERT_TRUE(store.saveProtocol(*row, &error)) << error.toStdString();
    EXPECT_EQ(Count("TProtocol"), 1);
    EXPECT_EQ(store.protocol(&error)->NumProtocol, 42);

    Exec("delete from TProtocol");
    // An empty table is no failure: there is no row to return, and the error text stays empty.
    EXPECT_FALSE(store.protocol(&error));
    EXPECT_TRUE(error.isEmpty());
    // With nothing to update, the same call now has to insert the row.
    ASSERT_TRUE(store.saveProtocol(*row, &error));
    EXPECT_EQ(Count("TProtocol"), 1);
    EXPECT_EQ(store.protocol(&error)->PrPoveritel, QStringLiteral("Лаборатория"));

    row->SvidTo = QString(51, QLatin1Char('x'));
    EXPECT_FALSE(store.saveProtocol(*row, &error));
    // The message names the field by the label the operator sees, not by SvidTo.
    EXPECT_TRUE(error.contains(QStringLiteral("\"Действительно по\"")));
}

TEST_F(CatalogTest, ManualParametersAreCheckedAgainstTheirRangesBeforeTheyAreStored) {
    HeaderStore store(db());
    QString error;
    const data::HandRow stored = *store.hand(&error);
    const struct {
        const char* what;
        std::function<void(data::HandRow&)> change;
        const char* field; // empty: accepted
    } cases[] = {
        {"voltage above 240", [](auto& h) { h.PVoltage = 241; }, "Uном, В"},
        {"current above 10 A", [](auto& h) { h.PTok = 10.5; }, "Iном, А"},
        {"frequency below 46", [](auto& h) { h.PFreq = 45; }, "Частота, Гц"},
        {"power factor below -1", [](auto& h) { h.PKM = -1.2; }, "Коэффициент мощности"},
        {"warm-up on with no voltage",
         [](auto& h) {
             h.PProgon = true;
             h.PPerUProgon = 0;
         },
         "PPerUProgon"},
        {"warm-up off ignores its values",
         [](auto& h) {
             h.PProgon = false;
             h.PPerUProgon = 0;
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from values that are accepted, so the one change alone decides the
        // outcome.
        data::HandRow h = stored;
        h.PVoltage = 100;
        h.PTok = 5;
        h.PFreq = 50;
        h.PKM = 1;
        c.change(h);
        const bool ok = store.saveHand(h, &error);
        EXPECT_EQ(ok, *c.field == '\0') << error.toStdString();
        if (!ok) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.field))) << error.toStdString();
        }
    }
    // Only the last case was accepted, so the stored voltage is its 100 and not the refused 241.
    EXPECT_DOUBLE_EQ(store.hand(&error)->PVoltage, 100);
    EXPECT_EQ(Count("THand"), 1);
}
