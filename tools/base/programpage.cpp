/*
 * Edits test programs: the stored ones are listed on the left, the chosen one is shown on the
 * right. listRowChanged loads a program by key into the table model and the two line edits, and
 * formProgram joins them again for checking, saving and export. The model holds the current key
 * and the modified flag; listRow_ is the list row last loaded, or -1. Picking another row, New,
 * Copy and Import ask mayLeave before they replace edited data. Save and Copy put the new key into
 * the model and then call refresh, which rebuilds the list and opens that program.
 */
#include "programpage.h"

#include "core/catalog/programexchange.h"
#include "core/catalog/programstore.h"
#include "core/catalog/programtable.h"
#include "core/catalog/programvalidator.h"
#include "core/catalog/tipstore.h"
#include "core/session/operatorinterface.h"
#include "gui/binding/binding.h"
#include "pointdelegate.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QVBoxLayout>

namespace provixm::base {

using catalog::PointColumn;
using gui::named;

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка");
const QString kQuestionCaption = QStringLiteral("Подтверждение");

QPushButton* button(const char* name, const char* text, QLayout* into) {
    auto* b = named(new QPushButton(QString::fromUtf8(text)), name);
    into->addWidget(b);
    return b;
}

} // namespace

ProgramPage::ProgramPage(const QString& connection, session::OperatorInterface& ui, QWidget* parent)
    : QWidget(parent), connection_(connection), ui_(ui) {
    setObjectName(QStringLiteral("ProgramPage"));
    table_ = new catalog::ProgramTable(this);

    list_ = named(new QListWidget, "LBTest");
    auto* listButtons = new QGridLayout;
    auto* listButtonsBox = new QWidget;
    listButtonsBox->setLayout(listButtons);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Программы испытаний")));
    left->addWidget(list_);
    QPushButton* bNew = named(new QPushButton(QStringLiteral("Новая")), "BNewTest");
    QPushButton* bCopy = named(new QPushButton(QStringLiteral("Копировать")), "BCopyTest");
    QPushButton* bRemove = named(new QPushButton(QStringLiteral("Удалить")), "BDeleteTest");
    QPushButton* bExport = named(new QPushButton(QStringLiteral("Экспорт...")), "BExport");
    QPushButton* bImport = named(new QPushButton(QStringLiteral("Импорт...")), "BImport");
    listButtons->addWidget(bNew, 0, 0);
    listButtons->addWidget(bCopy, 0, 1);
    listButtons->addWidget(bRemove, 0, 2);
    listButtons->addWidget(bExport, 1, 0);
    listButtons->addWidget(bImport, 1, 1);
    left->addWidget(listButtonsBox);

    name_ = named(new QLineEdit, "EPNameTable");
    name_->setMaxLength(20);
    description_ = named(new QLineEdit, "EPDescription");
    description_->setMaxLength(50);
    tip_ = named(new QComboBox, "CBTip");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), name_);
    form->addRow(QStringLiteral("Описание"), description_);
    form->addRow(QStringLiteral("Тип для расчета U, I"), tip_);

    grid_ = named(new QTableView, "GridPoints");
    grid_->setModel(table_);
    // The view does not take ownership of its delegate, so the grid is passed as its parent.
    grid_->setItemDelegate(new PointDelegate(grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);

    auto* pointButtons = new QHBoxLayout;
    QPushButton* bAdd = button("BAddPoint", "Добавить", pointButtons);
    QPushButton* bInsert = button("BInsertPoint", "Вставить", pointButtons);
    QPushButton* bDelete = button("BDeletePoint", "Удалить точку", pointButtons);
    QPushButton* bUp = button("BUp", "Вверх", pointButtons);
    QPushButton* bDown = button("BDown", "Вниз", pointButtons);
    pointButtons->addStretch();
    state_ = named(new QLabel, "LState");
    pointButtons->addWidget(state_);
    QPushButton* bCheck = button("BCheck", "Проверить", pointButtons);
    QPushButton* bSave = button("BSaveTest", "Сохранить", pointButtons);

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(grid_, 1);
    right->addLayout(pointButtons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 4);

    connect(list_, &QListWidget::currentRowChanged, this, &ProgramPage::listRowChanged);
    connect(tip_, &QComboBox::currentIndexChanged, this, &ProgramPage::typeChosen);
    connect(table_, &catalog::ProgramTable::modifiedChanged, this, &ProgramPage::modifiedChanged);
    // textEdited fires for the operator's typing but not for setText, so loading a program into
    // the form does not mark it modified.
    connect(name_, &QLineEdit::textEdited, this, [this] { table_->setModified(true); });
    connect(description_, &QLineEdit::textEdited, this, [this] { table_->setModified(true); });
    connect(bNew, &QPushButton::clicked, this, &ProgramPage::newProgram);
    connect(bCopy, &QPushButton::clicked, this, &ProgramPage::copyProgram);
    connect(bRemove, &QPushButton::clicked, this, &ProgramPage::removeProgram);
    connect(bExport, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Экспорт программы"), name_->text() + QStringLiteral(".json"),
            QStringLiteral("Программа испытаний (*.json)"));
        if (!path.isEmpty())
            exportProgram(path);
    });
    connect(bImport, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("Импорт программы"), QString(),
                                         QStringLiteral("Программа испытаний (*.json)"));
        if (!path.isEmpty())
            importProgram(path);
    });
    connect(bAdd, &QPushButton::clicked, this, [this] { selectRow(table_->addPoint()); });
    // With nothing selected selectedRow gives -1, which is raised to 0, the top row.
    connect(bInsert, &QPushButton::clicked, this,
            [this] { selectRow(table_->insertPoint(std::max(selectedRow(), 0))); });
    connect(bDelete, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        // The selection stays on the same row number or moves to the new last row: of 5 rows,
        // deleting row 4 selects row 3. Deleting the only row gives -1, which selectRow ignores.
        if (table_->removePoint(row))
            selectRow(std::min(row, table_->rowCount() - 1));
    });
    connect(bUp, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        if (table_->movePoint(row, -1))
            selectRow(row - 1);
    });
    connect(bDown, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        if (table_->movePoint(row, +1))
            selectRow(row + 1);
    });
    connect(bCheck, &QPushButton::clicked, this, &ProgramPage::check);
    connect(bSave, &QPushButton::clicked, this, &ProgramPage::save);

    // Both calls need the connections above: refresh opens the first program through the list's
    // row signal. The types come first so that the table has its meter type before a program is
    // loaded.
    refreshTypes();
    refresh();
}

// Keeps the operator's choice by key, since its position may change when types come and go. On a
// failed read the box and tips_ stay as they were.
void ProgramPage::refreshTypes() {
    QString error;
    const auto list = catalog::TipStore(QSqlDatabase::database(connection_)).list(&error);
    if (!list) {
        ui_.showError(error, kErrorCaption);
        return;
    }
    const QVariant chosen = tip_->currentData();
    tips_ = *list;
    // Without the block, clearing and filling the box would run typeChosen for states in between;
    // it is called once at the end instead.
    const QSignalBlocker block(tip_);
    tip_->clear();
    tip_->addItem(QStringLiteral("(не выбран)"), 0);
    for (const data::TipRecord& t : tips_)
        tip_->addItem(QStringLiteral("%1  %2").arg(t.PTip, t.PIdentificator), t.PIndex);
    // The first type is taken for the calculated columns until the operator chooses another.
    const int index = chosen.isValid() ? tip_->findData(chosen) : (tips_.isEmpty() ? 0 : 1);
    // On the first fill the box had no data, so index 1, the first type, is taken if there is one.
    // Later, a chosen key that is gone gives -1 from findData, which is raised to 0, the "not
    // chosen" entry.
    tip_->setCurrentIndex(std::max(0, index));
    typeChosen();
}

void ProgramPage::typeChosen() {
    const int key = tip_->currentData().toInt();
    std::optional<data::TipRecord> tip;
    for (const data::TipRecord& t : tips_)
        if (t.PIndex == key)
            tip = t;
    table_->setTip(tip);
}

std::optional<int> ProgramPage::chosenInstrument() const {
    if (const auto& tip = table_->tip())
        return tip->PInstrument;
    return std::nullopt;
}

// Opens the program with the current key again, or else the first in the list. Loading passes
// through mayLeave, so callers that have just stored their data clear the modified flag first.
// With an empty list the form keeps its content.
void ProgramPage::refresh() {
    QString error;
    const auto list = catalog::ProgramStore(QSqlDatabase::database(connection_)).list(&error);
    if (!list) {
        ui_.showError(error, kErrorCaption);
        return;
    }
    const int key = currentKey();
    programs_ = *list;
    {
        const QSignalBlocker block(list_);
        list_->clear();
        for (const catalog::TestProgram& t : programs_) {
            auto* item = new QListWidgetItem(t.PNameTable);
            item->setToolTip(t.PDescription);
            item->setData(Qt::UserRole, t.PIndex);
            list_->addItem(item);
        }
        listRow_ = -1;
    }
    if (!choose(key) && list_->count() > 0)
        list_->setCurrentRow(0);
}

// Key 0 marks a program not yet stored and is never found. True means that the row was found, not
// that its program was loaded: the operator may refuse to drop edits, or the read may fail.
bool ProgramPage::choose(int key) {
    for (int i = 0; i < list_->count(); ++i)
        if (key != 0 && list_->item(i)->data(Qt::UserRole).toInt() == key) {
            // The handler is called directly because setCurrentRow emits nothing when the row is
            // already current. Resetting listRow_ gets past the handler's same-row test, so the
            // program is read afresh.
            const QSignalBlocker block(list_);
            list_->setCurrentRow(i);
            listRow_ = -1;
            listRowChanged(i);
            return true;
        }
    return false;
}

int ProgramPage::currentKey() const {
    return table_->program().PIndex;
}

bool ProgramPage::mayLeave() {
    return !table_->isModified() ||
           ui_.askYesNo(QStringLiteral("Программа \"%1\" изменена. Отменить изменения?")
                            .arg(table_->program().PNameTable),
                        kQuestionCaption, session::MessageIcon::Question);
}

// The order matters: ask about edits, read, and only then replace the form. A refusal or a failed
// read leaves the model, the line edits and listRow_ unchanged.
void ProgramPage::listRowChanged(int row) {
    if (row < 0 || row == listRow_)
        return;
    if (!mayLeave()) {
        const QSignalBlocker block(list_);
        // Returns the highlight to the row whose program is still shown: going from row 2 to 5 and
        // refusing leads back to 2. With listRow_ at -1, as after New, no row is current.
        list_->setCurrentRow(listRow_);
        return;
    }
    const int key = list_->item(row)->data(Qt::UserRole).toInt();
    QString error;
    const auto program =
        catalog::ProgramStore(QSqlDatabase::database(connection_)).load(key, &error);
    if (!program) {
        ui_.showError(error, kErrorCaption);
        return;
    }
    listRow_ = row;
    table_->setProgram(*program);
    name_->setText(program->PNameTable);
    description_->setText(program->PDescription);
    if (table_->rowCount() > 0)
        selectRow(0);
}

void ProgramPage::modifiedChanged(bool modified) {
    state_->setText(modified ? QStringLiteral("Изменена, не сохранена") : QString());
}

int ProgramPage::selectedRow() const {
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Rows out of range are ignored, so callers can pass a computed row without testing it.
void ProgramPage::selectRow(int row) {
    if (row < 0 || row >= table_->rowCount())
        return;
    const QModelIndex i = table_->index(row, int(PointColumn::PPersentU));
    grid_->setCurrentIndex(i);
    grid_->scrollTo(i);
}

// The edited name and description live in the line edits, while the table's program keeps the
// loaded ones. Code that needs the program as edited must therefore call this and not
// table_->program().
catalog::TestProgram ProgramPage::formProgram() const {
    catalog::TestProgram t = table_->program();
    t.PNameTable = name_->text();
    t.PDescription = description_->text();
    return t;
}

bool ProgramPage::check() {
    const QStringList problems =
        catalog::ProgramValidator::Check(formProgram(), chosenInstrument());
    if (problems.isEmpty()) {
        ui_.showMessage(QStringLiteral("Программа соответствует правилам испытаний."),
                        QStringLiteral("Проверка"), session::MessageIcon::Information);
        return true;
    }
    ui_.showMessage(problems.join(QLatin1Char('\n')), QStringLiteral("Проверка"),
                    session::MessageIcon::Warning);
    return false;
}

bool ProgramPage::save() {
    if (user_ && !user_->permit(data::Action::EditPrograms, ui_))
        return false;
    QString error;
    const catalog::TestProgram t = formProgram();
    catalog::ProgramStore store(QSqlDatabase::database(connection_));
    store.setActor(actor());
    const int key = store.save(t, &error, chosenInstrument());
    if (key == 0) {
        ui_.showError(QStringLiteral("Программа не сохранена:\n") + error, kErrorCaption);
        return false;
    }
    // Both lines must come before refresh. The key lets it find the saved program, which matters
    // for a new one whose key was 0; the cleared flag keeps mayLeave from asking about edits
    // already saved.
    table_->programForEdit().PIndex = key;
    table_->setModified(false);
    refresh();
    emit saved(QStringLiteral("Программа «%1» сохранена").arg(t.PNameTable));
    return true;
}

// Only fills the form; nothing is stored until save. The program starts with one default point and
// is marked modified at once, so leaving it raises the question even before any typing.
void ProgramPage::newProgram() {
    if (!mayLeave())
        return;
    catalog::TestProgram t;
    t.PNameTable = QStringLiteral("Новая программа");
    t.Points.append(catalog::TestProgram::DefaultPoint());
    table_->setProgram(t);
    table_->setModified(true);
    name_->setText(t.PNameTable);
    description_->clear();
    const QSignalBlocker block(list_);
    list_->clearSelection();
    listRow_ = -1;
    name_->setFocus();
    name_->selectAll();
}

// The store copies by key, so the program must have been saved once, and unsaved edits do not go
// into the copy; mayLeave asks about them first.
bool ProgramPage::copyProgram() {
    if (user_ && !user_->permit(data::Action::EditPrograms, ui_))
        return false;
    if (currentKey() == 0 || !mayLeave())
        return false;
    QString error;
    catalog::ProgramStore store(QSqlDatabase::database(connection_));
    store.setActor(actor());
    const QString name =
        store.freeName(table_->program().PNameTable + QStringLiteral(" копия"), &error);
    const int key = store.copy(currentKey(), name, &error);
    if (key == 0) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    // The operator has already agreed to drop the edits, and with the flag still set refresh would
    // ask again. The new key makes refresh open the copy.
    table_->setModified(false);
    table_->programForEdit().PIndex = key;
    refresh();
    return true;
}

bool ProgramPage::removeProgram() {
    if (user_ && !user_->permit(data::Action::EditPrograms, ui_))
        return false;
    const int key = currentKey();
    if (key == 0)
        return false;
    catalog::ProgramStore store(QSqlDatabase::database(connection_));
    store.setActor(actor());
    QString error;
    // The count only adds a sentence to the question and does not stop the removal: 3 references
    // are named there, 0 leave the question short.
    const int archived = store.archiveReferences(key, &error);
    QString question = QStringLiteral("Удалить программу \"%1\" со всеми точками?")
                           .arg(table_->program().PNameTable);
    if (archived > 0)
        question += QStringLiteral("\nНа нее ссылаются испытания архива: %1. Они останутся в "
                                   "архиве с копией программы.")
                        .arg(archived);
    if (!ui_.askYesNo(question, kQuestionCaption, session::MessageIcon::Question))
        return false;
    if (!store.remove(key, &error)) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    // The empty program has no key, so refresh does not look for the removed one and opens the
    // first that is left. When none is left, the form stays blank.
    table_->setProgram({});
    name_->clear();
    description_->clear();
    refresh();
    return true;
}

bool ProgramPage::exportProgram(const QString& path) {
    QString error;
    if (!catalog::ProgramExchange::Export(formProgram(), path, &error)) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    return true;
}

// The file is read before anything on the page changes, so a failed import keeps the current
// program. The store is asked only for a free name; save, with its permission test, is a separate
// step.
bool ProgramPage::importProgram(const QString& path) {
    if (!mayLeave())
        return false;
    QString error;
    const std::optional<catalog::TestProgram> t = catalog::ProgramExchange::Import(path, &error);
    if (!t) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    // The imported program is shown unsaved: the operator checks it and saves it as a new one,
    // under a name no other program has.
    const QString name =
        catalog::ProgramStore(QSqlDatabase::database(connection_)).freeName(t->PNameTable, &error);
    table_->setProgram(*t);
    table_->setModified(true);
    // Only the line edit gets the free name; the table keeps the one from the file. formProgram
    // takes the name from the edit, so save uses the free one.
    name_->setText(name);
    description_->setText(t->PDescription);
    {
        const QSignalBlocker block(list_);
        list_->clearSelection();
        listRow_ = -1;
    }
    if (name != t->PNameTable.trimmed())
        ui_.showMessage(QStringLiteral("Программа \"%1\" уже есть. Импортированной программе "
                                       "дано название \"%2\"; его можно изменить до сохранения.")
                            .arg(t->PNameTable.trimmed(), name),
                        QStringLiteral("Импорт"), session::MessageIcon::Information);
    return true;
}

} // namespace provixm::base
