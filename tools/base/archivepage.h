#pragma once

#include "core/catalog/archivereader.h"
#include "core/data/currentuser.h"
#include "core/labarchive/serveraddress.h"

#include <QVector>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::base {

// The archive browser: archived tests newest first under a filter (dates, type, program, meter
// number, verdict); the chosen test's meters and each meter's error points; reprint of its
// protocol from a template (preview, print, PDF), CSV export of the tests shown, and delete.
// The source is the database file or, read-only, the laboratory archive of every stand, with a
// stand column and filter; nothing is deleted there. The page shows what the source's
// ArchiveReader returns.
class ArchivePage : public QWidget {
    Q_OBJECT
public:
    enum class Source { File = 0, LabArchive = 1 };

    // At most this many tests are listed; a narrower filter finds older ones.
    static constexpr int ListLimit = 1000;

    ArchivePage(const QString& connection, const QString& workingDir,
                session::OperatorInterface& ui, QWidget* parent = nullptr);
    // The user whose rights guard the page's changes; none: everything allowed.
    void setUser(const data::CurrentUser* user) { user_ = user; }
    ~ArchivePage() override;

    // The laboratory archive's server as the program's settings name it.
    void setLabArchive(const labarchive::ServerAddress& server);
    // Switches the browser to `source` and searches there; a server that cannot be reached is
    // reported and the file stays shown (false).
    bool setSource(Source source);
    Source source() const { return source_; }
    // The stand of each listed test; empty for the file.
    const QVector<QString>& stands() const { return stands_; }

    // Re-reads the filter choices and runs the search again.
    void refresh();
    void refreshChoices();
    bool find();
    const QVector<catalog::ArchiveEntry>& entries() const { return entries_; }
    // Chooses the listed test at `row` and shows its meters.
    void chooseTest(int row);
    void choosePlace(int row);

    // The chosen test's protocol from the chosen template, as HTML; none after a message.
    std::optional<QString> protocolHtml();
    bool exportPdf(const QString& path);
    // The chosen test's protocol printed again to `output` goes to the audit trail; false after
    // a message when it could not be written.
    bool recordReprint(const QString& output);
    bool exportCsv(const QString& path);
    void preview();
    void print();
    // Deletes the selected tests after the operator's confirmation and reason.
    bool removeSelected();
    // Signs the chosen test as the person at work.
    bool signChosen();

private:
    catalog::ArchiveQuery query() const;
    std::unique_ptr<catalog::ArchiveReader> fileReader() const;
    void showSource();
    qint64 chosenTest() const;
    void fillTemplates();

    QString connection_;
    QString templateDir_;
    session::OperatorInterface& ui_;
    const data::CurrentUser* user_ = nullptr;
    QVector<catalog::ArchiveEntry> entries_;
    QVector<catalog::ArchivePlace> places_;
    QVector<QString> stands_;
    Source source_ = Source::File;
    labarchive::ServerAddress server_;
    QString serverConnection_;
    std::unique_ptr<catalog::ArchiveReader> reader_;

    QCheckBox* fromOn_ = nullptr;
    QDateEdit* from_ = nullptr;
    QCheckBox* toOn_ = nullptr;
    QDateEdit* to_ = nullptr;
    QComboBox* tip_ = nullptr;
    QComboBox* test_ = nullptr;
    QLineEdit* number_ = nullptr;
    QComboBox* total_ = nullptr;
    QLabel* found_ = nullptr;
    QTableWidget* tests_ = nullptr;
    QTableWidget* placesGrid_ = nullptr;
    QTableWidget* results_ = nullptr;
    QComboBox* template_ = nullptr;
    QComboBox* sourceChoice_ = nullptr;
    QComboBox* stand_ = nullptr;
    QLabel* standLabel_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* signButton_ = nullptr;
};

} // namespace provixm::base
