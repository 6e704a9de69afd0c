/*
 * Builds the editor's main window: seven pages in a tab widget over one named database connection,
 * with a menu, a toolbar and a status bar. The window holds the current user and hands its address
 * to the pages that take one. It also links the pages: a change of types on one renews the choices
 * of two others, and saves are reported in the status bar. F5 goes through refresh(), which passes
 * the request on to each page.
 */
#include "basewindow.h"

#include "archivepage.h"
#include "auditpage.h"
#include "gui/binding/binding.h"
#include "outboxpage.h"
#include "programpage.h"
#include "protocolpage.h"
#include "referencepage.h"
#include "tippage.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

namespace provixm::base {

using gui::named;

BaseWindow::BaseWindow(const QString& connection, const QString& workingDir,
                       session::OperatorInterface& ui, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("TFBase"));
    setWindowTitle(Title);
    pages_ = named(new QTabWidget, "PageControl");
    tips_ = new TipPage(connection, ui);
    programs_ = new ProgramPage(connection, ui);
    protocol_ = new ProtocolPage(connection, ui);
    references_ = new ReferencePage(connection, ui);
    archive_ = new ArchivePage(connection, workingDir, ui);
    // The order of the tabs is also a stored value: main() saves the current index and restores it
    // at the next start. The archive is index 4, so a page inserted before it would make a saved 4
    // open its neighbour.
    pages_->addTab(tips_, QStringLiteral("Типы приборов"));
    pages_->addTab(programs_, QStringLiteral("Программы испытаний"));
    pages_->addTab(protocol_, QStringLiteral("Данные для протокола"));
    pages_->addTab(references_, QStringLiteral("Эталоны"));
    pages_->addTab(archive_, QStringLiteral("Архив"));
    outbox_ = new OutboxPage(connection);
    pages_->addTab(outbox_, QStringLiteral("Отправка в архив лаборатории"));
    audit_ = new AuditPage(connection, ui);
    pages_->addTab(audit_, QStringLiteral("Журнал изменений"));
    // The rights of the user logged in by main() guard the pages' changes.
    user_.load(QSqlDatabase::database(connection, false));
    // The pages get a pointer, not a copy, because main() runs the login only after this
    // constructor; user_ must therefore stay the same object as long as the pages use it.
    tips_->setUser(&user_);
    programs_->setUser(&user_);
    protocol_->setUser(&user_);
    archive_->setUser(&user_);
    setCentralWidget(pages_);

    auto* update = named(new QAction(QStringLiteral("Обновить"), this), "AUpdate");
    update->setShortcut(QKeySequence(Qt::Key_F5));
    update->setToolTip(QStringLiteral("Прочитать базу данных заново (F5)"));
    auto* quit = named(new QAction(QStringLiteral("Выход"), this), "AExit");
    connect(update, &QAction::triggered, this, &BaseWindow::refresh);
    // Closing the last window ends the event loop, after which main() stores the geometry and the
    // page.
    connect(quit, &QAction::triggered, this, &QWidget::close);
    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(update);
    file->addSeparator();
    file->addAction(quit);
    QToolBar* bar = addToolBar(QStringLiteral("Панель"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->addAction(update);

    // A type changed here changes the choices of the other pages.
    connect(tips_, &TipPage::typesChanged, this, [this] {
        // Only the lists of types are renewed here, not the whole pages as F5 does.
        programs_->refreshTypes();
        archive_->refreshChoices();
    });
    // Each save says so in the status line until the next one.
    const auto said = [this](const QString& text) { statusBar()->showMessage(text); };
    connect(tips_, &TipPage::saved, this, said);
    connect(programs_, &ProgramPage::saved, this, said);
    connect(protocol_, &ProtocolPage::saved, this, said);
    connect(references_, &ReferencePage::saved, this, said);
    statusBar()->showMessage(QStringLiteral("Изменения записываются в базу данных сразу при "
                                            "сохранении; в основной программе нажмите F5"));
    resize(1240, 880);
}

// To be called once and after the login: the text is read at the call, and each call with a text
// adds one more label. A permanent widget stays visible beside the save messages; an empty text
// adds nothing.
void BaseWindow::showUser() {
    if (const QString text = user_.statusText(); !text.isEmpty())
        statusBar()->addPermanentWidget(named(new QLabel(text), "LUser"));
}

void BaseWindow::refresh() {
    tips_->refresh();
    // The program page needs both calls, one for its choice of types and one for its own content.
    programs_->refreshTypes();
    programs_->refresh();
    protocol_->refresh();
    references_->refresh();
    archive_->refresh();
    outbox_->refresh();
    audit_->refresh();
}

} // namespace provixm::base
