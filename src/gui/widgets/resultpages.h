#pragma once

#include <QWidget>
#include <array>

class QTableView;

namespace provixm::session {
class Session;
}

namespace provixm::gui {

class ResultTableModel;

// The page "Результат" of the test window: the channel tables "Канал 1", "Канал 2", "Канал 3"
// side by side with splitters between them, each a read-only view (DBGridEh1..DBGridEh3) of the
// channel's result table that follows its newest row.
class ResultPages : public QWidget {
    Q_OBJECT
public:
    explicit ResultPages(session::Session& session, QWidget* parent = nullptr);

    // Channel 1..3.
    QTableView* Table(int channel) const { return tables_.at(channel - 1); }
    ResultTableModel* Model(int channel) const { return models_.at(channel - 1); }

private:
    QWidget* BuildChannel(session::Session& session, int channel);

    std::array<QTableView*, 3> tables_{};
    std::array<ResultTableModel*, 3> models_{};
};

} // namespace provixm::gui
