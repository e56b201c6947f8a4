#pragma once

#include "core/Currency.h"
#include "core/QuoteLine.h"
#include "core/QuoteTotals.h"
#include "database/Recordset.h"
#include "quote/QuoteSection.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class Database;
class RevisionPromptList;
class RevisionQuestion;

// One quote of the open quote database: its Quote record and its QuoteDetail lines, and every
// operation the quote window, the reports, the job workflow and later commands perform on them
// (a document below its windows; the quote window is one view of it).
//
// The contract:
// - The document works on the databases it is given: the quote database, and the configuration
//   database (may be null) for the GST percentage and the invoice text of a new quote. It never
//   shows anything and never asks the user except through RevisionQuestion.
// - Every operation that writes is one transaction that commits whole or rolls back whole: a
//   failure anywhere in it leaves the quote exactly as it was.
// - Database failures throw RuntimeError (the engine's number and description); values the rules
//   refuse, and the failure kinds of a line write, come back as results.
// - After a write the document reads its record again and signals what changed; windows listen.
// - "Now" is Clock::now(). Values are always bound, never pasted into SQL.
//
// Reading for reports: field() / fieldNames() for the record, lines() for the lines,
// sections() for the lines grouped as printed, UpdateTotals() for the totals as the window shows
// them.
class QuoteDocument : public QObject {
    Q_OBJECT
public:
    // Which columns a line write fills: a part or extra (ItemID when 0 or more, Attrib) or labour
    // (RateTypeID; ItemID and Attrib left as they are).
    enum class LineKind { Part, Labour };

    // How a line write ended. A failed attempt is tried once more; the kind is the second
    // attempt's. A lost server connection is not tried again: it throws (kConnectionLost).
    // Refused: a rule refused the values (refusal holds the text to show) and nothing was
    // written.
    enum class LineFailure {
        None = 0,
        Adding = 1,        // a database error adding the new line
        Editing = 2,       // a database error changing the line
        NameCorrupted = 3, // the stored Name is not the one written
        NotFound = 4,      // the line written cannot be found
        Refused = 5,
    };
    struct LineWrite {
        LineFailure failure = LineFailure::None;
        qint32 id = 0; // the line's QuoteDetailID (kind 4: the one looked for)
        QString refusal;
        bool ok() const { return failure == LineFailure::None; }
    };

    // The refusal of a labour line whose rate type changed at another workstation.
    static const QString kRateTypesChanged;

    QuoteDocument(Database& quotes, Database* config, QObject* parent = nullptr);
    ~QuoteDocument() override;

    // The quotes whose revision question was answered in this run of the editor, and who answers
    // it. Without a question no revision is raised and nothing is asked.
    void setRevisionPrompts(RevisionPromptList* prompts);
    void setRevisionQuestion(RevisionQuestion* question);

    // --- Creating and loading.

    // A new quote: Status Quoted, InvoiceNotes the configuration's InvoiceText, Date and
    // LastModifiedDate now. Loads it and returns its QuoteID.
    qint32 create();
    // Loads the quote; false (and nothing loaded) when there is none with that number.
    bool LoadQuote(qint32 quoteId);
    bool isLoaded() const;
    // Reads the record again (after a change made outside the document).
    void reload();

    // --- The record.

    // 0 when nothing is loaded.
    qint32 quoteId() const;
    int status() const;
    int revisionNumber() const;
    // The stored value; Null for a field the record lacks or when nothing is loaded.
    QVariant field(const QString& name) const;
    QStringList fieldNames() const;
    // Writes the fields whose stored value differs, in one transaction.
    void setFields(const QList<std::pair<QString, QVariant>>& values);
    // The files linked to the quote (Pic1 to Pic4), "" for an empty slot.
    static constexpr int kLinkedObjects = 4;
    QStringList linkedObjects() const;
    // Stores the links, one per slot ("" empties it), in one transaction.
    void setLinkedObjects(const QStringList& paths);
    // LastModifiedDate = now.
    void SetQuoteLastModifiedDateToNow();
    // Sets the job status and stamps its date (AuthDate, InvoiceDate, PaidDate; Date for Quoted)
    // with now, in one transaction. A valid status only.
    void SetJobStatus(int status);
    // Back to Quoted with revision 0, in one transaction; the status dates stay.
    void ResetJobStatusToQuoted();
    // A quote the client did not take up: it stays Quoted with the reason (cut to the field's
    // 50 characters) and LostDate now, and leaves the list of open quotes. Throws RuntimeError
    // for a quote that is not Quoted, is lost already, or an empty reason. SetJobStatus clears
    // both, as does Reopen.
    static constexpr int kLostReasonSize = 50;
    bool isLost() const;
    void CloseAsLost(const QString& reason);
    void Reopen();
    // The revision question: once the quote has left the Quoted status, the first change of its
    // lines in a run asks whether to raise Revision by one. Yes raises it, Yes and No both mark
    // the quote as asked, a cancelled question leaves it to be asked again.
    void IncrementQuoteRevisionNumber();

    // --- Lines.

    // Every line of the quote, by QuoteDetailID; or those of one view.
    QList<QuoteLine> lines() const;
    QList<QuoteLine> lines(int view) const;
    // The number of lines in a view.
    int lineCount(int view) const;
    // Why the line cannot be stored: LineRefusal, or totals that would pass the largest amount
    // with the line in place (replacing the line of the same QuoteDetailID). Empty: it can.
    QString checkLine(const QuoteLine& line) const;
    // Adds (isNewLine) or changes (the line of line.quoteDetailId) a line of line.revision's view,
    // then asks the revision question and stamps LastModifiedDate, all in one transaction. A new
    // line's QuoteDetailID is one more than the highest in the table (1 for an empty table); its
    // Name is cut to the field's size - 1 when it does not fit. A labour line names its rate type
    // as the user picked it (rateTypeName; empty for a RateTypeID no type has): when the stored
    // type of that RateTypeID has another name now, another workstation reordered or renamed the
    // rate types since they were read, so the line is refused (kRateTypesChanged) and nothing is
    // written. The rate type is held from the check to the write.
    LineWrite WriteLine(const QuoteLine& line, LineKind kind, bool isNewLine,
                        const QString& rateTypeName = QString());
    // How adding several lines ended: the number added, or why none was (a line the rules
    // refuse, its text; or a write that failed twice, its kind and the line's name).
    struct LinesInsert {
        int added = 0;
        LineFailure failure = LineFailure::None;
        QString refusal;
        QString name;
        bool ok() const { return failure == LineFailure::None; }
    };
    // Adds new lines, each as WriteLine adds one (parts and extras with their item, labour with
    // its rate type, checked as WriteLine checks it against rateTypeNames: the name of each
    // RateTypeID as the caller read it with the lines), then asks the revision question once and
    // stamps LastModifiedDate: all in one transaction, so a refusal or a failure leaves the quote
    // as it was. Every line must pass checkLine with the lines before it in place.
    LinesInsert InsertLines(const QList<QuoteLine>& lines,
                            const QHash<qint32, QString>& rateTypeNames = {});
    // Sets one field of a line, as a cell typed into the quote grid does: Name, Units,
    // AdjustedCharge, Markup or Freight (Null empties it). The line with the value in place must
    // pass checkLine: a refusal comes back (its text) and nothing is written. One transaction;
    // asks no revision question and leaves LastModifiedDate as it is. Throws RuntimeError for a
    // line that is not this quote's or another field.
    QString SetLineField(qint32 quoteDetailId, const QString& field, const QVariant& value);
    // The same for the line as a view shows it: when another workstation changed or deleted the
    // line after it was read, nothing is written, the reason comes back and linesChanged tells
    // every view to show the line as it now is. The line is held against other writers from the
    // check to the write.
    QString SetLineField(const QuoteLine& shown, const QString& field, const QVariant& value);
    // Deletes the lines of this quote with these ids; moves them to another view. Each asks the
    // revision question and stamps LastModifiedDate in the same transaction. Returns the number
    // of lines deleted or moved (0: nothing written, nothing asked).
    int DeleteLines(const QSet<qint32>& quoteDetailIds);
    // As DeleteLines, but asks nothing and leaves the record as it is.
    int RemoveLines(const QSet<qint32>& quoteDetailIds);
    // `moved` hears the number of lines moved before the revision question is asked.
    int MoveLines(const QSet<qint32>& quoteDetailIds, int view,
                  const std::function<void(int)>& moved = {});
    // Sets SectionPrintNumber and SectionPrintText of every line as PrintSection gives them.
    // Returns the lines as they now stand, by QuoteDetailID (a report prints them without
    // reading them again), and a report for each labour line whose rate type is missing (-40).
    struct NumberedLines {
        QList<QuoteLine> lines;
        QList<InternalFault> faults;
    };
    NumberedLines AssignSectionPrintFields();
    // The lines grouped as the documents print them (QuoteSection::group), each by QuoteDetailID.
    QList<QuoteSection> sections() const;

    // --- Totals.

    // The configuration's GST percentage; nothing when it is not set.
    std::optional<float> gstPercent() const;
    // The totals of a view (of the selected lines of it, when any), with the discount and excess
    // the window's boxes hold.
    QuoteTotals UpdateTotals(int view, const QSet<qint32>& selectedIds, Currency discount,
                             Currency excess) const;
    // The same with the stored Discount and Excess and no selection.
    QuoteTotals UpdateTotals(int view) const;

signals:
    // The record's fields changed (revision, last-modified date, header fields ...).
    void recordChanged();
    // Lines were added, changed, deleted, moved or given sections.
    void linesChanged();
    // Each write is also told to the database's QuoteChangeNotifier.

private:
    int DeleteLines(const QSet<qint32>& quoteDetailIds, bool markChanged);
    LineFailure TryWriteLine(const QuoteLine& line, LineKind kind, bool addNew, qint32& id);
    // The revision question inside an open transaction; true when the quote is to be marked as
    // asked once the transaction commits.
    bool AskAndRaiseRevision();
    void StampLastModified();
    void MarkAsked(bool asked);
    void UpdateRecordFields(const QList<std::pair<QString, QVariant>>& values);
    // Inside a write's transaction: holds the quote's record until it ends, so a deletion at
    // another workstation waits; throws 3167 when the quote is gone already.
    void HoldQuote();
    // The lines of this quote matching `where`.
    QList<QuoteLine> ReadLines(const QString& where, const QVariantList& values) const;
    // The lines with only the fields the totals read.
    QList<QuoteLine> AmountLines() const;
    int NameSize();
    // The PrintName of each RateTypeID.
    QHash<qint32, QString> RateTypePrintNames() const;
    // Inside a write's transaction: holds these rate types until the write ends, so a reorder at
    // another workstation waits. Returns those now stored under another name than the one given
    // (none for a RateTypeID no type has).
    QSet<qint32> HoldRateTypes(const QHash<qint32, QString>& names);

    Database& m_db;
    Database* m_config;
    RevisionPromptList* m_prompts = nullptr;
    RevisionQuestion* m_question = nullptr;
    qint32 m_quoteId = 0;
    Recordset m_record;
    int m_nameSize = 0;
    bool m_loading = false;
};
