/*
 * Shows the archive of finished tests as three linked grids, and prints, exports, signs or deletes
 * what is chosen there. A search turns the filter boxes into a query, the current reader answers
 * it, and the choice then runs down from test to place to results. The reader is either the
 * stand's database or the laboratory archive, and the same page code serves both by asking the
 * reader what it supports. Rows are matched to records by index, so each grid and its list must be
 * refilled together.
 */
#include "archivepage.h"

#include "core/catalog/archivecsv.h"
#include "core/catalog/filearchivereader.h"
#include "core/labarchive/labarchivereader.h"
#include "core/reports/templatefolder.h"
#include "core/reports/testsignoff.h"
#include "core/results/verdict.h"
#include "core/session/operatorinterface.h"
#include "core/session/rgb.h"
#include "gui/binding/binding.h"
#include "reports_render/protocolrenderer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace provixm::base {

using gui::named;

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка");

// Makes an empty read-only grid where a click selects the whole row. It has no parent yet; the
// splitter it is later added to takes ownership.
QTableWidget* grid(const char* name, const QStringList& titles) {
    auto* g = named(new QTableWidget(0, int(titles.size())), name);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setAlternatingRowColors(true);
    return g;
}

// Replaces every cell of a row that must already exist, so callers set the row count first. The
// table owns the new items and deletes the ones they replace. A background set earlier is lost
// with the old item, which is why colouring follows this call.
void setRow(QTableWidget* g, int row, const QStringList& texts) {
    for (int c = 0; c < texts.size(); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setTextAlignment(Qt::AlignCenter);
        g->setItem(row, c, item);
    }
}

// No value gives an empty cell, not a zero. Without a decimal count the shortest form is used, so
// 1.0 shows as 1 and 0.5 as 0.5; with 3 decimals 0.5 shows as 0.500. The C locale keeps a decimal
// point whatever the system's settings.
QString number(std::optional<double> v, int decimals = -1) {
    if (!v)
        return {};
    return decimals < 0 ? QLocale::c().toString(*v, 'g', 10)
                        : QLocale::c().toString(*v, 'f', decimals);
}

// A deleted type's or program's name as the list shows it: with the mark, or the mark alone
// when the archive keeps no copy of it.
QString deletedMark(const QString& name, bool deleted, const QString& mark) {
    if (!deleted)
        return name;
    return name.isEmpty() ? mark : name + QLatin1Char(' ') + mark;
}

QColor colour(const session::Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// An unfit verdict in red, a conditional one in yellow.
void markTotal(QTableWidgetItem* item, results::TotalCode total) {
    // Other totals keep the grid's own background, so a freshly made item is expected here.
    if (total == results::TotalCode::Unfit)
        item->setBackground(colour(session::kLightRed));
    else if (total == results::TotalCode::Conditional)
        item->setBackground(colour(session::kLightYellow));
}

// Fills a filter box with "Все" and the reader's choices, keeping the chosen one when it is
// still there.
void fillChoices(QComboBox* box, const QVector<catalog::ArchiveChoice>& choices) {
    // The choice is read before clear() drops it. It is compared by key and not by text, so a
    // renamed entry stays chosen.
    const QVariant chosen = box->currentData();
    box->clear();
    box->addItem(QStringLiteral("Все"), QVariant());
    for (const catalog::ArchiveChoice& c : choices)
        box->addItem(c.text, c.key);
    // findData gives -1 for a key that is gone, and the clamp turns that into row 0, which is
    // "Все".
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
}

} // namespace

// fileReader() reads connection_, so connection_ has to be initialised before reader_. The
// laboratory connection gets a name of its own derived from the file's: "main" would give
// "main-labarchive", and both can be open side by side.
ArchivePage::ArchivePage(const QString& connection, const QString& workingDir,
                         session::OperatorInterface& ui, QWidget* parent)
    : QWidget(parent), connection_(connection), templateDir_(workingDir), ui_(ui),
      serverConnection_(connection + QStringLiteral("-labarchive")), reader_(fileReader()) {
    setObjectName(QStringLiteral("ArchivePage"));

    sourceChoice_ = named(new QComboBox, "CBSource");
    // The item data carries the Source value, which both the activated handler and showSource()
    // use to go between row and source.
    sourceChoice_->addItem(QStringLiteral("База данных стенда"), int(Source::File));
    sourceChoice_->addItem(QStringLiteral("Архив лаборатории"), int(Source::LabArchive));
    stand_ = named(new QComboBox, "CBStand");
    stand_->setMinimumContentsLength(12);
    standLabel_ = new QLabel(QStringLiteral("Стенд"));

    // A date counts in the search only while its box is ticked; query() ignores the field
    // otherwise.
    fromOn_ = named(new QCheckBox(QStringLiteral("с")), "CBFrom");
    from_ = named(new QDateEdit(QDate::currentDate().addMonths(-1)), "DEFrom");
    toOn_ = named(new QCheckBox(QStringLiteral("по")), "CBTo");
    to_ = named(new QDateEdit(QDate::currentDate()), "DETo");
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    tip_ = named(new QComboBox, "CBTipFilter");
    test_ = named(new QComboBox, "CBTestFilter");
    number_ = named(new QLineEdit, "ENumber");
    number_->setPlaceholderText(QStringLiteral("часть номера"));
    number_->setClearButtonEnabled(true);
    total_ = named(new QComboBox, "CBTotal");
    // The empty value means no filter on the total. It differs from "Без итога" below, which
    // carries a code of its own and finds just the tests without a total.
    total_->addItem(QStringLiteral("Все"), QVariant());
    for (const results::TotalCode code :
         {results::TotalCode::Fit, results::TotalCode::Unfit, results::TotalCode::Conditional})
        total_->addItem(results::Verdict::codeText(code), int(code));
    total_->addItem(QStringLiteral("Без итога"), int(results::TotalCode::None));
    auto* findButton = named(new QPushButton(QStringLiteral("Найти")), "BFind");
    findButton->setDefault(true);
    found_ = named(new QLabel, "LFound");

    auto* filters = new QGroupBox(QStringLiteral("Поиск"));
    auto* fl = new QGridLayout(filters);
    fl->addWidget(new QLabel(QStringLiteral("Дата")), 0, 0);
    fl->addWidget(fromOn_, 0, 1);
    fl->addWidget(from_, 0, 2);
    fl->addWidget(toOn_, 0, 3);
    fl->addWidget(to_, 0, 4);
    fl->addWidget(new QLabel(QStringLiteral("Номер счетчика")), 0, 5);
    fl->addWidget(number_, 0, 6);
    fl->addWidget(new QLabel(QStringLiteral("Тип")), 1, 0);
    fl->addWidget(tip_, 1, 1, 1, 4);
    fl->addWidget(new QLabel(QStringLiteral("Программа")), 1, 5);
    fl->addWidget(test_, 1, 6);
    fl->addWidget(new QLabel(QStringLiteral("Итог")), 0, 7);
    fl->addWidget(total_, 0, 8);
    fl->addWidget(findButton, 1, 8);
    fl->addWidget(new QLabel(QStringLiteral("Источник")), 2, 0);
    fl->addWidget(sourceChoice_, 2, 1, 1, 4);
    fl->addWidget(standLabel_, 2, 5);
    fl->addWidget(stand_, 2, 6);
    fl->setColumnStretch(6, 1);

    // The column positions are used by number elsewhere: 3 stretches, 4 is coloured by the total
    // and 5 is hidden when the archive knows no stands. Moving a title means changing those places
    // and the row filling in find().
    tests_ = grid("GridMeasure", {QStringLiteral("Дата"), QStringLiteral("Тип"),
                                  QStringLiteral("Программа"), QStringLiteral("Номера счетчиков"),
                                  QStringLiteral("Итог"), QStringLiteral("Стенд")});
    // Several tests can be selected for deletion, while printing, signing and the lower grids
    // follow the single current row.
    tests_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    placesGrid_ =
        grid("GridPlaces", {QStringLiteral("Место"), QStringLiteral("Номер"),
                            QStringLiteral("Чувствительность"), QStringLiteral("Самоход"),
                            QStringLiteral("Счетное устройство"), QStringLiteral("Итог")});
    placesGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_ =
        grid("GridResults",
             {QStringLiteral("№"), QStringLiteral("%U"), QStringLiteral("%I"), QStringLiteral("KM"),
              QStringLiteral("Погрешность"), QStringLiteral("СКО"), QStringLiteral("% max"),
              QStringLiteral("% min"), QStringLiteral("Кол. Изм."), QStringLiteral("Т, с")});
    results_->setSelectionMode(QAbstractItemView::NoSelection);
    for (QTableWidget* g : {tests_, placesGrid_, results_})
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This must come after the loop, because setting a mode for the whole header would overwrite
    // the one for column 3. The meter numbers take the spare width, so the last column no longer
    // has to.
    tests_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    tests_->horizontalHeader()->setStretchLastSection(false);

    template_ = named(new QComboBox, "CBTemplate");
    template_->setMinimumContentsLength(20);
    auto* previewButton = named(new QPushButton(QStringLiteral("Просмотр")), "BPreview");
    auto* printButton = named(new QPushButton(QStringLiteral("Печать")), "BPrint");
    auto* pdfButton = named(new QPushButton(QStringLiteral("В PDF...")), "BPdf");
    auto* csvButton = named(new QPushButton(QStringLiteral("В CSV...")), "BCsv");
    signButton_ = named(new QPushButton(QStringLiteral("Подписать")), "BSignMeasure");
    deleteButton_ = named(new QPushButton(QStringLiteral("Удалить испытание")), "BDeleteMeasure");
    auto* actions = new QHBoxLayout;
    actions->addWidget(new QLabel(QStringLiteral("Шаблон протокола")));
    actions->addWidget(template_);
    actions->addWidget(previewButton);
    actions->addWidget(printButton);
    actions->addWidget(pdfButton);
    actions->addSpacing(24);
    actions->addWidget(csvButton);
    actions->addStretch();
    actions->addWidget(found_);
    actions->addSpacing(24);
    actions->addWidget(signButton_);
    actions->addWidget(deleteButton_);

    auto* lower = new QSplitter(Qt::Horizontal);
    lower->addWidget(placesGrid_);
    lower->addWidget(results_);
    lower->setStretchFactor(0, 1);
    lower->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(tests_);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(split, 1);
    layout->addLayout(actions);

    connect(findButton, &QPushButton::clicked, this, &ArchivePage::find);
    connect(signButton_, &QPushButton::clicked, this, &ArchivePage::signChosen);
    connect(number_, &QLineEdit::returnPressed, this, &ArchivePage::find);
    // The handler takes just the new row of the four values the signal carries. Moving sideways
    // within a row also fires it, so the same test may be loaded again.
    connect(tests_, &QTableWidget::currentCellChanged, this, [this](int row) { chooseTest(row); });
    connect(placesGrid_, &QTableWidget::currentCellChanged, this,
            [this](int row) { choosePlace(row); });
    connect(previewButton, &QPushButton::clicked, this, &ArchivePage::preview);
    connect(printButton, &QPushButton::clicked, this, &ArchivePage::print);
    connect(pdfButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Протокол в PDF"),
                                                          QString(), QStringLiteral("PDF (*.pdf)"));
        // An empty path means the dialog was cancelled.
        if (!path.isEmpty())
            exportPdf(path);
    });
    connect(csvButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Результаты в CSV"),
                                                          QString(), QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty())
            exportCsv(path);
    });
    connect(deleteButton_, &QPushButton::clicked, this, &ArchivePage::removeSelected);
    // activated comes only from the user's own choice, so setting the box from code does not
    // switch the source again.
    connect(sourceChoice_, &QComboBox::activated, this,
            [this](int index) { setSource(Source(sourceChoice_->itemData(index).toInt())); });

    QString error;
    // A failure is reported but does not stop the page from opening; the search below still runs.
    if (!catalog::ArchiveSearch(QSqlDatabase::database(connection_)).ensureIndexes(&error))
        ui_.showError(error, kErrorCaption);
    fillTemplates();
    showSource();
    refresh();
}

ArchivePage::~ArchivePage() = default;

// Only stores the address. An archive already open stays as it is until setSource() is called
// again.
void ArchivePage::setLabArchive(const labarchive::ServerAddress& server) {
    server_ = server;
}

// Falls back to the stand's database when the laboratory archive cannot be opened, and returns
// true only if the requested source is the one now shown. With no server set, no connection is
// attempted, but the outcome is the same: a message, the file's archive and false.
bool ArchivePage::setSource(Source requested) {
    std::unique_ptr<catalog::ArchiveReader> lab;
    // The laboratory connection open now goes first: a new one takes its name.
    reader_ = fileReader();
    if (requested == Source::LabArchive) {
        QString error;
        if (server_.isEmpty()) {
            error = QStringLiteral("сервер не задан в настройках программы");
        } else {
            // The override cursor is a stack in Qt, so each set needs its restore; a return added
            // between the two would leave the wait cursor on.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Works on a copy so that the stored settings keep their own timeout. Values of 0,
            // below 0 or above 5 become 5 seconds, while 3 stays 3.
            labarchive::ServerAddress server = server_;
            // The window waits for the connection: a few seconds at most.
            if (server.connectTimeoutSec <= 0 || server.connectTimeoutSec > 5)
                server.connectTimeoutSec = 5;
            lab =
                labarchive::LabArchiveReader::open(server, serverConnection_, connection_, &error);
            QApplication::restoreOverrideCursor();
        }
        if (!lab)
            ui_.showError(QStringLiteral("Архив лаборатории недоступен: %1\n"
                                         "Показан архив базы данных стенда.")
                              .arg(error),
                          kErrorCaption);
    }
    // lab is examined here and below before the move empties it.
    source_ = lab ? Source::LabArchive : Source::File;
    if (lab)
        reader_ = std::move(lab);
    showSource();
    // The boxes must hold the new archive's keys before find() builds its query from them. A kept
    // key that the new archive lacks falls back to "Все".
    refreshChoices();
    find();
    return source_ == requested;
}

// Makes a fresh reader on each call, on the connection registered under connection_, which
// therefore has to exist by then.
std::unique_ptr<catalog::ArchiveReader> ArchivePage::fileReader() const {
    return std::make_unique<catalog::FileArchiveReader>(QSqlDatabase::database(connection_));
}

void ArchivePage::showSource() {
    {
        // Keeps the box in step with source_, also after a failed switch, when it still shows the
        // laboratory archive the user picked. The blocker silences the box's signals while it is
        // set from code.
        const QSignalBlocker block(sourceChoice_);
        sourceChoice_->setCurrentIndex(sourceChoice_->findData(int(source_)));
    }
    // The label, the filter and the column go together: without stands all three are hidden.
    const bool stands = reader_->hasStands();
    standLabel_->setVisible(stands);
    stand_->setVisible(stands);
    tests_->setColumnHidden(5, !stands);
    // A read-only archive is only read here.
    deleteButton_->setVisible(reader_->supportsChanges());
    signButton_->setVisible(reader_->supportsChanges());
}

void ArchivePage::fillTemplates() {
    const reports::TemplateFolder folder(templateDir_);
    // Joins the templates for meter errors with those for converter errors. A template listed
    // under both kinds appears once, and the sort is done after the join so the two groups mix.
    QStringList names = folder.FillTemplateList(session::WorkingMode::AutoVerification,
                                                reports::MeasureKind::MeterError);
    for (const QString& n : folder.FillTemplateList(session::WorkingMode::AutoVerification,
                                                    reports::MeasureKind::ConverterError))
        if (!names.contains(n))
            names << n;
    names.sort();
    template_->clear();
    template_->addItems(names);
}

void ArchivePage::refreshChoices() {
    QString error;
    const catalog::ArchiveChoices choices = reader_->choices(&error);
    fillChoices(stand_, choices.stands);
    fillChoices(tip_, choices.tips);
    fillChoices(test_, choices.tests);
    // The boxes are filled with whatever came back before the error is shown, so they never keep
    // the choices of the previous reader.
    if (!error.isEmpty())
        ui_.showError(error, kErrorCaption);
}

void ArchivePage::refresh() {
    refreshChoices();
    fillTemplates();
    find();
}

// Turns the filter boxes into a query. A filter that is off leaves its field at the default or
// passes an empty value, so a new filter should keep an "off" state that adds nothing.
catalog::ArchiveQuery ArchivePage::query() const {
    catalog::ArchiveQuery q;
    if (fromOn_->isChecked())
        q.filter.From = from_->date();
    if (toOn_->isChecked())
        q.filter.To = to_->date();
    q.filter.Number = number_->text().trimmed();
    // isNull tells "Все" from a real code, whatever number the code has.
    if (const QVariant total = total_->currentData(); !total.isNull())
        q.filter.Total = results::TotalCode(total.toInt());
    q.filter.Limit = ListLimit;
    q.tip = tip_->currentData();
    q.test = test_->currentData();
    q.stand = stand_->currentData();
    return q;
}

// Runs the query and refills the list. If the reader fails, it returns before anything is
// replaced, so the earlier list stays on screen together with its entries_.
bool ArchivePage::find() {
    QString error;
    const auto found = reader_->find(query(), &error);
    if (!found) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    // Runs parallel to entries_, one stand per test. It stays empty for an archive without stands,
    // where value(r) gives an empty text instead of reading past the end.
    QVector<QString> stands;
    if (reader_->hasStands())
        for (const catalog::ArchiveEntry& e : *found)
            stands << e.stand;
    // Must be read before entries_ is replaced, because chosenTest() looks the current row up in
    // that list.
    const qint64 chosen = chosenTest();
    entries_ = *found;
    stands_ = stands;
    {
        // Changing the row count can move the current cell, and the handler would then load places
        // for a half-filled list.
        const QSignalBlocker block(tests_);
        tests_->clearContents();
        tests_->setRowCount(int(entries_.size()));
        for (int r = 0; r < entries_.size(); ++r) {
            const catalog::ArchiveEntry& e = entries_[r];
            // An empty name or a kept copy both mean the type or program has been deleted. A kept
            // name "A" shows as "A (удален)", an empty name as the mark alone.
            setRow(tests_, r,
                   {e.PDate.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                    deletedMark(e.TipName, e.TipName.isEmpty() || e.TipKept,
                                QStringLiteral("(удален)")),
                    deletedMark(e.TestName, e.TestName.isEmpty() || e.TestKept,
                                QStringLiteral("(удалена)")),
                    e.Numbers, catalog::ArchiveSearch::totalText(e.Total), stands_.value(r)});
            markTotal(tests_->item(r, 4), e.Total);
        }
    }
    // Exactly ListLimit entries also count as cut off, since the query asked for no more and
    // others may exist.
    found_->setText(entries_.size() >= ListLimit
                        ? QStringLiteral("Показаны первые %1 испытаний").arg(ListLimit)
                        : QStringLiteral("Найдено испытаний: %1").arg(entries_.size()));
    // Looks for the test chosen before the search so that it stays chosen when found again.
    // Otherwise, or with nothing chosen before, the first row is taken.
    int row = 0;
    for (int r = 0; r < entries_.size(); ++r)
        if (entries_[r].PIndex == chosen)
            row = r;
    if (entries_.isEmpty()) {
        chooseTest(-1);
    } else {
        {
            // The cell is set silently and chooseTest() called by hand. The signal would not come
            // if the same row stayed current, and the places would then not be reloaded.
            const QSignalBlocker block(tests_);
            tests_->setCurrentCell(row, 0);
        }
        chooseTest(row);
    }
    return true;
}

// Gives the key of the current row, or 0 for none, which the callers treat as nothing chosen. The
// range check covers a row that entries_ does not have.
qint64 ArchivePage::chosenTest() const {
    const int row = tests_->currentRow();
    return row >= 0 && row < entries_.size() ? entries_[row].PIndex : 0;
}

// Loads the places of one test and goes on to the first place's results. Both lower grids are
// emptied first, so a row of -1 or a failed read leaves them blank instead of showing another
// test's data.
void ArchivePage::chooseTest(int row) {
    places_.clear();
    // Holds to the end of the method, so setting the current cell below does not fire the handler
    // and choosePlace() runs once, by the direct call.
    const QSignalBlocker block(placesGrid_);
    placesGrid_->setRowCount(0);
    results_->setRowCount(0);
    if (row < 0 || row >= entries_.size())
        return;
    QString error;
    const auto places = reader_->places(entries_[row].PIndex, &error);
    // An empty optional is a failed read; a test with no places comes back as an empty list and
    // shows no error.
    if (!places) {
        ui_.showError(error, kErrorCaption);
        return;
    }
    // Kept as a member because choosePlace() finds the place's key by the grid row.
    places_ = *places;
    placesGrid_->setRowCount(int(places_.size()));
    for (int r = 0; r < places_.size(); ++r) {
        const catalog::ArchivePlace& p = places_[r];
        setRow(placesGrid_, r,
               {QString::number(p.PPositionCh), p.PNumber,
                catalog::ArchiveCsv::PulseCodeText(p.PSensitivity),
                catalog::ArchiveCsv::PulseCodeText(p.PSamochod), p.PSchDevS,
                catalog::ArchiveSearch::totalText(p.PTotal)});
        markTotal(placesGrid_->item(r, 5), p.PTotal);
    }
    if (!places_.isEmpty()) {
        placesGrid_->setCurrentCell(0, 0);
        choosePlace(0);
    }
}

// Empties the results before the checks, so an invalid row or a failed read shows none. The place
// is addressed by its archive key, not by its position on the stand.
void ArchivePage::choosePlace(int row) {
    results_->setRowCount(0);
    if (row < 0 || row >= places_.size())
        return;
    QString error;
    const auto list = reader_->results(places_[row].PIndex, &error);
    if (!list) {
        ui_.showError(error, kErrorCaption);
        return;
    }
    results_->setRowCount(int(list->size()));
    for (int r = 0; r < list->size(); ++r) {
        const catalog::ArchiveResult& e = (*list)[r];
        // The measured error and its deviation show three decimals, 0.5 as 0.500, while the limits
        // are written as short as they go, 1 as 1.
        setRow(results_, r,
               {QString::number(e.PPointNumber), QString::number(e.PPersentU), number(e.PPersentI),
                e.PKM, number(e.PMeasure, 3), number(e.PSKOMeasure, 3), number(e.PMeasureMax),
                number(e.PMeasureMin), QString::number(e.PCountMeasure), e.PTimeS});
        // The first test guards the dereference: a point without a measured error has an empty
        // cell and is not marked.
        if (e.PMeasure &&
            !results::Verdict::withinLimits(*e.PMeasure, e.PMeasureMin, e.PMeasureMax))
            results_->item(r, 4)->setBackground(colour(session::kLightRed));
    }
}

// Fills the chosen template with the chosen test. Every failure is shown here, so callers just
// stop on an empty result and add no message of their own.
std::optional<QString> ArchivePage::protocolHtml() {
    const qint64 test = chosenTest();
    if (test == 0) {
        ui_.showError(QStringLiteral("Выберите испытание в списке"), kErrorCaption);
        return std::nullopt;
    }
    if (template_->currentText().isEmpty()) {
        ui_.showError(QStringLiteral("Нет шаблона протокола в папке ") +
                          reports::TemplateFolder(templateDir_).ReportDir(),
                      kErrorCaption);
        return std::nullopt;
    }
    QString error;
    // The text comes from the current reader, so a laboratory test is printed from the
    // laboratory's data, though the template is always taken from the local folder.
    const std::optional<QString> html = reader_->protocolHtml(
        test, reports::TemplateFolder(templateDir_).path(template_->currentText()), &error);
    if (!html)
        ui_.showError(error, kErrorCaption);
    return html;
}

bool ArchivePage::exportPdf(const QString& path) {
    const std::optional<QString> html = protocolHtml();
    if (!html)
        return false;
    if (!reports_render::ProtocolRenderer::Export(*html, path,
                                                  reports_render::ProtocolRenderer::Format::Pdf)) {
        ui_.showError(QStringLiteral("Файл %1 не записан").arg(path), kErrorCaption);
        return false;
    }
    // Recorded only after the file is written. If the record fails, the result is false although
    // the file exists.
    return recordReprint(path);
}

bool ArchivePage::recordReprint(const QString& output) {
    QString error;
    // The stand's own database is handed over whichever archive is shown. The test is looked up
    // again, so the current row must not change between making the protocol and this call.
    if (reader_->recordReprint(QSqlDatabase::database(connection_), chosenTest(), output, &error))
        return true;
    ui_.showError(QStringLiteral("Повторная печать не записана в журнал изменений: ") + error,
                  kErrorCaption);
    return false;
}

void ArchivePage::preview() {
    const std::optional<QString> html = protocolHtml();
    if (!html)
        return;
    // Laid out once, then painted each time the dialog asks. The handler holds doc by reference,
    // which works because exec() does not return until the dialog closes.
    const auto doc = reports_render::ProtocolRenderer::Layout(*html);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Просмотр протокола"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&doc](QPrinter* p) { reports_render::ProtocolRenderer::Paint(*doc, *p); });
    dialog.exec();
}

void ArchivePage::print() {
    const std::optional<QString> html = protocolHtml();
    if (!html)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto doc = reports_render::ProtocolRenderer::Layout(*html);
    // A failed print returns here, so the journal gets only output that was painted.
    if (!reports_render::ProtocolRenderer::Paint(*doc, printer)) {
        ui_.showError(QStringLiteral("Протокол не напечатан"), kErrorCaption);
        return;
    }
    // The output file's name stands in when there is no printer name.
    recordReprint(printer.printerName().isEmpty() ? printer.outputFileName()
                                                  : printer.printerName());
}

// Writes every test of the list as last found, not just the selected rows. The places and results
// are fetched through the two callbacks while writing, from the reader that supplied the list.
bool ArchivePage::exportCsv(const QString& path) {
    QString error;
    const catalog::ArchiveCsv::Reader reader{
        [this](qint64 measure, QString* e) { return reader_->places(measure, e); },
        [this](qint64 place, QString* e) { return reader_->results(place, e); }};
    if (!catalog::ArchiveCsv::Write(reader, entries_, path, &error)) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    return true;
}

// Signs the current test alone, even if several rows are selected. It returns false without a
// message when the archive takes no changes or no test is chosen.
bool ArchivePage::signChosen() {
    const qint64 key = chosenTest();
    if (!reader_->supportsChanges() || key == 0)
        return false;
    QString error;
    const std::optional<reports::SignOff> s = reader_->sign(key, &error);
    if (!s) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    ui_.showMessage(
        QStringLiteral("Испытание %1 подписано.\n%2").arg(key).arg(reports::TestSignOff::Line(*s)));
    return true;
}

// Deletes the selected tests after the permission, a confirmation and a written reason, in that
// order. Nothing is touched until all of them have passed, and stopping at any step returns false.
bool ArchivePage::removeSelected() {
    if (user_ && !user_->permit(data::Action::DeleteArchivedTest, ui_))
        return false;
    if (!reader_->supportsChanges())
        return false;
    QVector<qint64> keys;
    // The grid row serves as the index into entries_, which holds only while the grid keeps the
    // order find() filled it in; sorting the grid by itself would delete other tests than those
    // shown.
    for (const QModelIndex& i : tests_->selectionModel()->selectedRows())
        keys << entries_[i.row()].PIndex;
    // With no row selected the current one is used.
    if (keys.isEmpty() && chosenTest() != 0)
        keys << chosenTest();
    if (keys.isEmpty())
        return false;
    if (!ui_.askYesNo(QStringLiteral("Удалить из архива испытаний: %1 со всеми результатами?\n"
                                     "Удаленные данные восстановить нельзя.")
                          .arg(keys.size()),
                      QStringLiteral("Подтверждение"), session::MessageIcon::Warning))
        return false;
    // The archive's chain records why a test left it.
    const std::optional<QString> why =
        ui_.askText(QStringLiteral("Причина удаления:"), QStringLiteral("Удаление из архива"));
    // A cancelled dialog and a reason of spaces only are treated alike.
    if (!why || why->trimmed().isEmpty()) {
        ui_.showMessage(QStringLiteral("Без причины удаления ничего не удалено."));
        return false;
    }
    QString error;
    if (!reader_->remove(keys, *why, &error)) {
        ui_.showError(QStringLiteral("Ничего не удалено: ") + error, kErrorCaption);
        return false;
    }
    // Reloads the list; if the current test was among those removed, its key is not found and the
    // first row becomes current.
    find();
    return true;
}

} // namespace provixm::base
