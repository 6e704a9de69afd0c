#pragma once

#include "core/data/currentuser.h"
#include "core/data/dataset.h"
#include "core/data/handrow.h"
#include "core/data/messagesink.h"
#include "core/data/protocolrow.h"
#include "core/data/testbuf.h"
#include "core/data/tiprecord.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <optional>

namespace provixm::data {

// The data module: the one connection to the database file and every dataset over its tables.
// It opens the file and reads and writes rows; it never creates or alters a table.
class TDM : public QObject {
    Q_OBJECT
public:
    static inline const QString FileName = QStringLiteral("ProvixMDB.sqlite");
    static inline const QString LostDataText = QStringLiteral("You have lost data due to ");
    static inline const QString QueryFailedText =
        QStringLiteral("Ошибка запроса к базе данных !!!");
    static inline const QString QueryFailedCaption = QStringLiteral("Ошибка");
    // Caption of the boxes that show an engine error of the data module.
    static inline const QString ErrorCaption = QStringLiteral("Error");

    explicit TDM(MessageSink& ui, QObject* parent = nullptr);
    ~TDM() override;

    // Opens the file and the start-up datasets in order: TTip (sorted by PTip), TTest, THand,
    // TProtocol. On any failure shows "You have lost data due to " with the engine's message
    // and returns false; the program then ends with a non-zero status.
    bool DataModuleCreate(const QString& fileName = FileName);
    void DataModuleDestroy();
    // The file the data module was opened on.
    const QString& fileName() const { return fileName_; }

    QSqlDatabase database() const;

    Dataset& ADOTipStend1() { return tip_; }
    Dataset& ADOTest1() { return test_; }
    Dataset& ADOHand() { return hand_; }
    Dataset& ADOProtocolSetup() { return protocol_; }
    TestBuf& ADOTestBuf() { return testBuf_; }
    Dataset& ADOMeasure() { return measure_; }
    Dataset& ADOPositionCH() { return positionCH_; }
    Dataset& ADOResult() { return result_; }

    // The archive datasets, opened at the first archive step and kept open: TPositionCH rows of
    // the current TMeasure row, TResult rows of the current TPositionCH row.
    bool openArchive();

    // "Обновить данные": only with no working mode (`modeActive` false). Reopens the connection
    // and exactly the datasets that were open, then finds the remembered program and type.
    struct RefreshResult {
        bool done = false;      // false: a working mode is active, or the file failed
        bool testFound = false; // the remembered program is current again
        bool tipFound = false;  // the remembered meter type is current again
    };
    RefreshResult Refresh(bool modeActive);

    // Rebuilds the working copy from the current program and opens ADOTestBuf on its first row.
    // For automatic verification (working mode 2) with warm-up on, the warm-up row comes first. A failed rebuild shows
    // "Ошибка запроса к базе данных !!!" and leaves the previous copy. False on any failure.
    bool LoadTestPoints(bool autoVerification, bool fourWire);
    // Whether the working copy holds sensitivity, creep or counting-device points. A failed
    // query shows the engine's message and answers true, so that nothing runs on it.
    bool hasAdditionalTests();

    std::optional<TipRecord> currentTip() const;
    std::optional<qint64> currentTestKey() const;
    QString currentTestName() const;

    // The THand row, posted first when it is being edited; none when THand is empty.
    std::optional<HandRow> hand();
    bool postHand();
    // Appends the default THand row when the table is empty, and posts it.
    bool ensureHandRow();
    std::optional<ProtocolRow> protocol() const;

    // Who works with the program: set at start by the login, asked before a guarded change.
    CurrentUser& user() { return user_; }
    const CurrentUser& user() const { return user_; }

    std::uint8_t HandPhaseMask();
    // From the current TTestBuf row; all phases off (191) when there is none.
    std::uint8_t PointPhaseMask() const;

signals:
    // The current meter type changed: page 0 for a meter, 1 for a converter. Other instrument
    // kinds leave the page alone and send nothing.
    void TipPageChanged(int page);
    void Refreshed(bool testFound, bool tipFound);

private:
    void tipRowChanged(int row);
    bool failStartup(const QString& message);

    MessageSink& ui_;
    QString connection_;
    QString fileName_;
    Dataset tip_;
    Dataset test_;
    Dataset hand_;
    Dataset protocol_;
    TestBuf testBuf_;
    Dataset measure_;
    Dataset positionCH_;
    Dataset result_;
    CurrentUser user_;
};

} // namespace provixm::data
