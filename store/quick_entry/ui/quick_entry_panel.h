#pragma once
#include "core/settings.h"
#include "store/gauges.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QWebEngineView;

namespace qx::store {

class QuickEntryController;
enum class QuickEntryField;

// The roll-out side panel "간편접수하기" of the store's order board: a thin
// view over QuickEntryController.
class QuickEntryPanel : public QWidget {
    Q_OBJECT
public:
    QuickEntryPanel(QuickEntryController &controller, DeploymentSettings settings, QWidget *parent = nullptr);
    ~QuickEntryPanel() override;

    bool pinned() const;
    bool rolledOut() const;
    void rollOut();
    void rollIn();
    // As the board opens: rolled out, pinned and emptied, so the panel stays
    // while the pointer works on the board.
    void openPinned();

    // The main window's surcharge step writes these labels.
    void showSurcharges(const QuickEntrySurcharges &labels);

    // Refills the favourite areas and delivery areas from the session lists.
    void reloadLists();

signals:
    // "지도로 검색": the program's map search window takes it from here.
    void mapSearchRequested();

private:
    QWidget *buildHeader();
    QWidget *buildFields();
    QWidget *buildOptions();
    QWidget *buildSendButtons();
    QWidget *buildFavouritesTab();
    QWidget *buildAddressTab();
    QWidget *buildMemoPanel();
    QLineEdit *addEdit(const QString &objectName);
    void showFavourites(const QString &key);
    void chooseArea(const QString &area);
    void refreshFields();
    void focusField(QuickEntryField field);
    void showMemoPanel();
    void leaveEvent(QEvent *event) override;

    QuickEntryController &m_controller;
    DeploymentSettings m_settings;

    QWidget *m_body = nullptr;
    QPushButton *m_handle = nullptr;
    QToolButton *m_pin = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_distance = nullptr;
    QLineEdit *m_fee = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_memo = nullptr;
    QLineEdit *m_addr1 = nullptr;
    QLineEdit *m_addr3 = nullptr;
    QList<QLineEdit *> m_enterOrder;
    QLabel *m_lbOverTime = nullptr;
    QLabel *m_lbOverTime2 = nullptr;
    QTableWidget *m_favourites = nullptr;
    QListWidget *m_areas = nullptr;
    QWidget *m_addressPage = nullptr; // holds the browser, made on the first search
    QWebEngineView *m_addressView = nullptr;
    QFrame *m_memoPanel = nullptr;
    QList<QLineEdit *> m_memoEdits;
};

} // namespace qx::store
