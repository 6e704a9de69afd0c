/*
 * Ties one named database connection to the datasets that read and write its tables, and reports
 * engine failures through the message sink. DataModuleCreate opens the connection and the start-up
 * datasets; the archive datasets and the working copy of test points open later, on demand.
 * Refresh closes and reopens whatever was open and puts the current rows back by key. Datasets
 * depend on the connection and on their masters, so opening goes from connection to master to
 * detail.
 */
#include "core/data/tdm.h"

#include "core/data/dbconnection.h"
#include "core/data/phasemask.h"
#include "core/data/testpointloader.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace provixm::data {

namespace {
// The counter gives each TDM its own connection name, since Qt replaces an existing connection
// when a name is added again.
QString newConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("provixm-tdm-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

TDM::TDM(MessageSink& ui, QObject* parent)
    : QObject(parent), ui_(ui), connection_(newConnectionName()),
      tip_(QStringLiteral("TTip"), connection_), test_(QStringLiteral("TTest"), connection_),
      hand_(QStringLiteral("THand"), connection_),
      protocol_(QStringLiteral("TProtocol"), connection_), testBuf_(connection_, tip_),
      measure_(QStringLiteral("TMeasure"), connection_),
      positionCH_(QStringLiteral("TPositionCH"), connection_),
      result_(QStringLiteral("TResult"), connection_) {
    tip_.setSort(QStringLiteral("PTip"));
    // The masters form a chain: the current measure_ row selects the positionCH_ rows, and the
    // current one of those selects the result_ rows.
    positionCH_.setMaster(&measure_, QStringLiteral("PSecIndex"));
    result_.setMaster(&positionCH_, QStringLiteral("PSecIndex"));
    connect(&tip_, &Dataset::currentRowChanged, this, &TDM::tipRowChanged);
}

TDM::~TDM() {
    DataModuleDestroy();
}

// The false argument keeps Qt from opening the connection as a side effect, so callers can test
// isOpen() on the result.
QSqlDatabase TDM::database() const {
    return QSqlDatabase::database(connection_, false);
}

bool TDM::failStartup(const QString& message) {
    DataModuleDestroy();
    ui_.showError(LostDataText + message, ErrorCaption);
    return false;
}

bool TDM::DataModuleCreate(const QString& fileName) {
    fileName_ = fileName;
    QString error;
    if (!DbConnection::Open(fileName, connection_, &error))
        return failStartup(error);
    for (Dataset* d : {&tip_, &test_, &hand_, &protocol_})
        if (!d->open())
            return failStartup(d->lastError());
    return true;
}

// Runs after a failed start and again from the destructor, so closing what is already closed has
// to stay harmless. Details close before their masters, and the connection goes last because the
// datasets still use it.
void TDM::DataModuleDestroy() {
    for (Dataset* d : {&tip_, &test_, &result_, &positionCH_, &measure_, &hand_, &protocol_})
        d->close();
    testBuf_.close();
    DbConnection::Close(connection_);
}

// Datasets already open are skipped, so this can be called before each archive step. Masters come
// first in the list because the details are filtered by their current rows.
bool TDM::openArchive() {
    for (Dataset* d : {&measure_, &positionCH_, &result_})
        if (!d->isOpen() && !d->open())
            return false;
    return true;
}

TDM::RefreshResult TDM::Refresh(bool modeActive) {
    RefreshResult r;
    if (modeActive || !database().isOpen())
        return r;
    // The keys are taken before anything closes, because row numbers may point at other records
    // once the tables are read again.
    const std::optional<qint64> testKey = test_.key();
    const std::optional<qint64> tipKey = tip_.key();
    // Pending manual parameters are kept, not lost with the closed dataset.
    if (hand_.isEditing())
        hand_.post();
    // measure_ stands for all three archive datasets here, since openArchive opens it first.
    const bool archiveOpen = measure_.isOpen();
    const bool testBufOpen = testBuf_.isOpen();
    // This array and startup[] must keep the same order: the reopening loop pairs them by index.
    const bool startupOpen[] = {tip_.isOpen(), test_.isOpen(), hand_.isOpen(), protocol_.isOpen()};
    Dataset* startup[] = {&tip_, &test_, &hand_, &protocol_};
    for (Dataset* d : {&result_, &positionCH_, &measure_, &tip_, &test_, &hand_, &protocol_})
        d->close();
    testBuf_.close();

    QSqlDatabase db = database();
    db.close();
    if (!db.open()) {
        ui_.showError(DbConnection::EngineMessage(db.lastError()), ErrorCaption);
        return r;
    }
    QString error;
    // The loop ends at the first error, so later datasets stay closed and the message shown is
    // that of the one that failed.
    for (int i = 0; i < 4 && error.isEmpty(); ++i)
        if (startupOpen[i] && !startup[i]->open())
            error = startup[i]->lastError();
    if (error.isEmpty() && testBufOpen && !testBuf_.open())
        error = testBuf_.lastError();
    // openArchive does not say which of the three datasets failed, so their messages are joined.
    if (error.isEmpty() && archiveOpen && !openArchive())
        error = measure_.lastError() + positionCH_.lastError() + result_.lastError();
    if (!error.isEmpty()) {
        ui_.showError(error, ErrorCaption);
        return r;
    }

    // From here the refresh counts as done, even if a remembered record has since gone from its
    // table.
    r.done = true;
    r.testFound = testKey && test_.locate(QStringLiteral("PIndex"), *testKey);
    // With no row current, a different program cannot pass for the remembered one; the meter type
    // below is treated alike.
    if (!r.testFound)
        test_.setCurrentRow(-1);
    r.tipFound = tipKey && tip_.locate(QStringLiteral("PIndex"), *tipKey);
    if (!r.tipFound)
        tip_.setCurrentRow(-1);
    emit Refreshed(r.testFound, r.tipFound);
    return r;
}

bool TDM::LoadTestPoints(bool autoVerification, bool fourWire) {
    // The dataset is closed first because the rebuild rewrites the table under it.
    testBuf_.close();
    std::optional<TestPoint> warmUp;
    if (autoVerification) {
        // hand() posts a pending edit first, so a warm-up setting just typed is already taken into
        // account.
        const std::optional<HandRow> row = hand();
        if (row && row->PProgon)
            warmUp = TestPointLoader::WarmUpRow(*row, fourWire);
    }
    QSqlDatabase db = database();
    QString error;
    const bool rebuilt = TestPointLoader::Rebuild(db, currentTestKey(), warmUp, &error);
    if (!rebuilt)
        ui_.showError(QueryFailedText, QueryFailedCaption);
    // The copy is shown whatever the rebuild left in the table.
    if (!testBuf_.open()) {
        ui_.showError(LostDataText + testBuf_.lastError(), ErrorCaption);
        return false;
    }
    // The copy may be open and showing its previous rows while this is false; callers must go by
    // the result, not by whether the dataset is open.
    return rebuilt;
}

bool TDM::hasAdditionalTests() {
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(TestPointLoader::AdditionalTestsStatement)) {
        ui_.showError(DbConnection::EngineMessage(q.lastError()), ErrorCaption);
        return true;
    }
    // One row is enough for the answer, so the rest of the result is never fetched.
    return q.next();
}

std::optional<TipRecord> TDM::currentTip() const {
    if (tip_.currentRow() < 0)
        return std::nullopt;
    return TipRecord::FromDataset(tip_, tip_.currentRow());
}

std::optional<qint64> TDM::currentTestKey() const {
    return test_.key();
}

QString TDM::currentTestName() const {
    return test_.value(QStringLiteral("PNameTable")).toString();
}

std::optional<HandRow> TDM::hand() {
    postHand();
    if (hand_.currentRow() < 0)
        return std::nullopt;
    return HandRow::FromDataset(hand_, hand_.currentRow());
}

bool TDM::postHand() {
    if (!hand_.isEditing())
        return true;
    if (hand_.post())
        return true;
    ui_.showError(hand_.lastError(), ErrorCaption);
    return false;
}

bool TDM::ensureHandRow() {
    if (!hand_.isOpen())
        return false;
    // A single row still in the Insert state counts as an empty table: the append below is skipped
    // and that row receives the defaults. One posted row, or two rows of which one is being
    // inserted, returns here untouched.
    if (hand_.count() > 0 && !(hand_.count() == 1 && hand_.state() == Dataset::State::Insert))
        return true;
    if (hand_.state() != Dataset::State::Insert && !hand_.append())
        return false;
    if (!HandRow::Defaults().WriteTo(hand_, false))
        return false;
    return postHand();
}

std::optional<ProtocolRow> TDM::protocol() const {
    if (protocol_.currentRow() < 0)
        return std::nullopt;
    return ProtocolRow::FromDataset(protocol_, protocol_.currentRow());
}

// Not const, unlike PointPhaseMask, because hand() may post an edit before the phases are read.
std::uint8_t TDM::HandPhaseMask() {
    const std::optional<HandRow> h = hand();
    return h ? data::HandPhaseMask(*h) : PhaseMask(false, false, false, false, false, false);
}

std::uint8_t TDM::PointPhaseMask() const {
    const TestPoint* p = testBuf_.current();
    return p ? data::PointPhaseMask(*p) : PhaseMask(false, false, false, false, false, false);
}

void TDM::tipRowChanged(int row) {
    // Refresh sets row -1 when the meter type is gone; there is no instrument to read then, and
    // the page stays as it was.
    if (row < 0)
        return;
    const int instrument = tip_.value(row, QStringLiteral("PInstrument")).toInt();
    if (instrument == 1)
        emit TipPageChanged(0);
    else if (instrument == 2)
        emit TipPageChanged(1);
}

} // namespace provixm::data
