#pragma once

#include "catalogue/LineCompletions.h"
#include "core/Currency.h"

#include <QWidget>
#include <functional>
#include <optional>

class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
struct Session;

// The row under the quote grid where a line is typed: a description completed from the rate
// class's rates and the catalogue as it is typed, then quantity or hours, charge or rate and
// markup (Tab between them); Enter checks the boxes as the charge-item dialogs do and hands the
// line to the writer, Esc empties the row.
class QuoteEntryRow : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        bool labour = false;
        qint32 itemId = -1;
        QString name;
        float units = 0;
        Currency price;
        float markup = 0; // a fraction
        int itemType = 0;
        qint32 rateTypeId = 0;
        QString rateTypeName; // as read with the rate
    };
    // Writes the line; true when it was written (the row is then emptied for the next one).
    using Writer = std::function<bool(const Entry&)>;

    explicit QuoteEntryRow(Session& session, QWidget* parent = nullptr);
    ~QuoteEntryRow() override;

    void setWriter(Writer writer) { m_writer = std::move(writer); }
    // What is offered: the catalogue's parts and extras for the vehicle (only with `parts`) and the
    // rates of the class ("": none).
    void setSources(bool parts, const QString& rateClass, const QString& make,
                    const QString& model);
    // Empties the boxes and forgets the line picked.
    void clear();
    // Checks the boxes and writes the line, as Enter does.
    void addLine();
    // Forgets the line picked and offers the lines for the description again, as they are now
    // (a rate's type changed at another workstation after it was offered).
    void offerAgain();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void offerCompletions(const QString& typed);
    void pick(int candidate);
    void showKind();
    std::optional<Entry> enteredLine();

    Session& m_session;
    bool m_parts = false;
    QString m_rateClass;
    QString m_make;
    QString m_model;
    QList<LineCompletion> m_candidates;
    std::optional<LineCompletion> m_picked;
    Writer m_writer;
    QStandardItemModel* m_offered;
    QCompleter* m_completer;

    QLabel* lblEntryType;
    QLineEdit* txtEntryName;
    QLineEdit* txtEntryQuantity;
    QLineEdit* txtEntryPrice;
    QLineEdit* txtEntryMarkup;
    QPushButton* cmdEntryAdd;
};
