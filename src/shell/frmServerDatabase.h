#pragma once

#include "database/ServerAddress.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Server Database": where a quote database on a PostgreSQL server is (server computer, port,
// database, user, TLS mode), to open it or to make a new one there. No password is asked here:
// the server asks for it when it wants one. For a copy to the server only a new database is made:
// then Open is not offered.
class frmServerDatabase : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Cancelled, Open, New };
    enum class Mode { OpenOrNew, NewOnly };

    explicit frmServerDatabase(QWidget* parent = nullptr, Mode mode = Mode::OpenOrNew);

    void SetInterfaceData(const ServerAddress& address);
    ServerAddress GetInterfaceData() const;
    Choice GetChoice() const { return m_choice; }

private:
    void Finish(Choice choice);
    void txtHost_Changed(const QString& host);

    Choice m_choice = Choice::Cancelled;
    // True once the user picked a TLS mode: the server's name no longer chooses it.
    bool m_tlsChosen = false;

    QLineEdit* txtHost;
    QLineEdit* txtPort;
    QLineEdit* txtDatabase;
    QLineEdit* txtUser;
    QComboBox* cboTlsMode;
    QPushButton* cmdOpen;
    QPushButton* cmdNew;
    QPushButton* cmdCancel;
};
