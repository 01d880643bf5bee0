#pragma once
#include "store/board/board_controller.h"
#include "store/board/board_model.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;
class QHBoxLayout;

namespace qx {
class ProgramSounds;
} // namespace qx

namespace qx::store {

// `Tfrm_JON` "접수현황": the store's order board, a thin view over
// BoardController. The quick-entry panel is docked on its right.
class Tfrm_JON : public QWidget {
    Q_OBJECT
public:
    Tfrm_JON(BoardController *controller, ProgramSounds &sounds, IniFile &settings, QWidget *parent = nullptr);

    BoardController *controller() const { return m_controller; }
    BoardModel *model() const { return m_model; }
    QTableView *grid() const { return sg_counsel; }
    // The side panel (the quick entry) placed right of the grid.
    void setSidePanel(QWidget *panel);
    // Applies the stored band layout; called once at start.
    void restoreBands();
    // The mute box shows the program's one mute flag.
    void showMute(bool muted);
    // Writes the grid to an .xlsx file; returns an error text, empty on success.
    QString exportTo(const QString &path) const;

    QLabel *messagePane() const { return m_message; }
    QList<QLabel *> statusPanes() const { return m_panes; }

private:
    QWidget *buildFilterBar();
    QWidget *buildStatusBar();
    void syncDates();
    void applyFilters();
    void reload();
    void showColourPanel();
    void exportExcel();
    void saveBands();
    void settleAt(const QModelIndex &index);
    void selectCurrent(const QModelIndex &current);
    void restoreSelection();
    void updatePanes();
    QLineEdit *textFilter(const QString &placeholder, QString BoardController::*field);

    BoardController *m_controller;
    ProgramSounds &m_sounds;
    IniFile &m_settings; // the band layout and the row colours
    BoardModel *m_model;
    QSortFilterProxyModel *m_sorted;
    QTableView *sg_counsel;
    QHBoxLayout *m_body;
    std::array<QToolButton *, orderdesk::StateCount> m_stateButtons{};
    QToolButton *rb_chk_All;
    QCheckBox *chk_IngSearch;
    QCheckBox *chk_Mute;
    QCheckBox *m_cash;
    QCheckBox *m_card;
    QCheckBox *m_online;
    QDateEdit *de_stDate;
    QDateEdit *de_edDate;
    QComboBox *dtSTime;
    QComboBox *dtETime;
    QComboBox *cb_UpDate;
    QList<QLabel *> m_panes;
    QLabel *m_message;
    bool m_restoring = false;
};

} // namespace qx::store
