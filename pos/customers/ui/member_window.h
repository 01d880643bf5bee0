/*
 * A customer editing widget. It holds its own MemberController and a copy of the deployment
 * settings, with line edits for the customer's fields, a search field and a table view over the
 * list. controller() and grid() hand the controller and the table to outside callers. The address
 * finder is kept through a QPointer, so it reads as null once that widget has been destroyed.
 */
#pragma once
// `TfrmMember` ("고객관리"): the edit fields and buttons over the list of the
// store's customers. A thin view over MemberController.
#include "pos/customers/member_controller.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QTableView;

namespace qx::orderdesk {
class TfrmDaumZipcode;
}

namespace qx::pos {

class TfrmMember : public QWidget {
    Q_OBJECT
public:
    TfrmMember(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding, const DeploymentSettings &settings,
               QWidget *parent = nullptr);

    MemberController &controller() { return m_controller; }
    QTableView *grid() const { return ngMember; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildFields();
    void showForm();
    void takeForm();
    void openAddressSearch();

    MemberController m_controller;
    DeploymentSettings m_settings;
    QLineEdit *edTel = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edAddr1 = nullptr;
    QLineEdit *edAddr2 = nullptr;
    QLineEdit *edZip = nullptr;
    QLineEdit *edLAT = nullptr;
    QLineEdit *edLON = nullptr;
    QLineEdit *edPoint = nullptr;
    QLineEdit *edSearch = nullptr;
    QTableView *ngMember = nullptr;
    // Null until an address finder exists, and null again after that finder is destroyed; test it
    // before use.
    QPointer<orderdesk::TfrmDaumZipcode> m_addressFinder;
};

} // namespace qx::pos
