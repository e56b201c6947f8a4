#pragma once

#include "catalogue/PartsCatalogue.h"

#include <QDialog>
#include <array>

struct Session;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Markup and freight of a part line: an option of the Markup table's percentages or a custom
// percentage for each. Markup and Freight are fractions (0.25 = 25 %). The dialog keeps its
// state across a series of lines; OK and Cancel only hide it.
class frmMarkup : public QDialog {
    Q_OBJECT
public:
    // Reads the percentages from the open quote database.
    explicit frmMarkup(Session& session, QWidget* parent = nullptr);

    float Markup = 0;
    float Freight = 0;

    void SetInterfaceData(float markup, float freight);
    void GetInterfaceData(float& markup, float& freight) const;

    // 0 none, 1 non-genuine, 2 second hand / exchange, 3 new.
    int MarkupOption() const;
    // 0 none, 1 standard rate, 2 interstate rate.
    int FreightOption() const;
    // Checks a markup option, emptying the custom markup box.
    void CheckMarkupOption(int index);
    const MarkupRates& Rates() const { return m_rates; }

public slots:
    void reject() override;

private:
    void cmdDone_Click();
    void optMarkupGroup_Click(int index);
    void optFreightGroup_Click(int index);
    double markupPercentage(int index) const;
    double freightPercentage(int index) const;

    Session& m_session;
    MarkupRates m_rates;
    std::array<QRadioButton*, 4> optMarkupGroup;
    std::array<QRadioButton*, 3> optFreightGroup;
    QLineEdit* txtMarkup;
    QLineEdit* txtFreight;
    QPushButton* cmdDone;
    QPushButton* cmdCancel;
};
