#pragma once

#include "catalog/archivesearch.h"

#include <QVector>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::base {

// The archive browser: archived tests newest first under a filter (dates, type, program, meter
// number, verdict); the chosen test's meters and each meter's error points; reprint of its
// protocol from a template (preview, print, PDF), CSV export of the tests shown, and delete.
class ArchivePage : public QWidget {
    Q_OBJECT
public:
    // At most this many tests are listed; a narrower filter finds older ones.
    static constexpr int ListLimit = 1000;

    ArchivePage(const QString& connection, const QString& workingDir,
                session::OperatorInterface& ui, QWidget* parent = nullptr);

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
    bool exportCsv(const QString& path);
    void preview();
    void print();
    // Deletes the selected tests after the operator's confirmation.
    bool removeSelected();

private:
    catalog::ArchiveFilter filter() const;
    qint64 chosenTest() const;
    void fillTemplates();

    QString connection_;
    QString templateDir_;
    session::OperatorInterface& ui_;
    QVector<catalog::ArchiveEntry> entries_;
    QVector<catalog::ArchivePlace> places_;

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
};

} // namespace provixm::base
