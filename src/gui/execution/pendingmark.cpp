/*
 * Keeps a widget's look in step with whether its manual value is pending. MarkPending connects one
 * update function to the signals of the manual row, the window state and the session, and runs it
 * once for the start. The update asks HandPending and restyles the widget through show when the
 * answer differs from the last one.
 */
#include "gui/execution/pendingmark.h"

#include "core/data/dataset.h"
#include "core/execution/handpending.h"
#include "core/execution/standcontroller.h"

#include <QApplication>
#include <QWidget>

namespace provixm::gui {

namespace {

void show(QWidget* field, bool pending) {
    constexpr session::Rgb c = execution::HandPending::TextColour;
    const QColor pendingColour(c.r, c.g, c.b);
    // The application's palette for this kind of widget supplies the colours to go back to. Only
    // text roles are replaced, so a background set elsewhere, such as the current editors' colour,
    // survives.
    const QPalette normal = QApplication::palette(field);
    QPalette palette = field->palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role :
             {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(g, role, pending ? pendingColour : normal.color(g, role));
    field->setPalette(palette);
    QFont font = field->font();
    font.setItalic(pending);
    font.setBold(pending);
    field->setFont(font);
    field->setToolTip(pending ? execution::HandPending::Hint : QString());
}

} // namespace

void MarkPending(QWidget* field, execution::StandController& c, const QString& column) {
    // The column is copied because the lambda outlives this call; the controller is held by
    // reference and must outlive the widget.
    auto update = [field, &c, column] {
        const bool pending =
            execution::HandPending::Pending(c.Session(), c.Window(), c.Data().ADOHand(), column);
        // The property remembers the last answer. It is invalid before the first run, so the first
        // look is applied even when nothing is pending.
        const QVariant shown = field->property("pending");
        if (shown.isValid() && shown.toBool() == pending)
            return;
        field->setProperty("pending", pending);
        show(field, pending);
    };
    data::Dataset& hand = c.Data().ADOHand();
    QObject::connect(&hand, &QAbstractItemModel::dataChanged, field, update);
    QObject::connect(&hand, &QAbstractItemModel::modelReset, field, update);
    QObject::connect(&hand, &data::Dataset::posted, field, update);
    QObject::connect(&hand, &data::Dataset::currentRowChanged, field, update);
    QObject::connect(&c.Window(), &execution::TestWindowState::changed, field, update);
    QObject::connect(&c.Session().AStop, &session::ControlState::enabledChanged, field, update);
    QObject::connect(&c.Session(), &session::Session::fieldChanged, field, update);
    update();
}

} // namespace provixm::gui
