/*
 * Keeps one loaded quote's Quote record as a snapshot and reads and writes its QuoteDetail lines.
 * Each write runs in a transaction that first holds the quote's row through HoldQuote. Labour
 * writes also hold the rate type rows, so that a deletion or a rename made at another workstation
 * is seen rather than overwritten. Line writes follow a fixed order: check, begin, hold, write,
 * ask about the revision, stamp LastModifiedDate, commit, MarkAsked, reload, then emit. The
 * constructor connects recordChanged and linesChanged to the change notifier and to association
 * learning. The m_loading flag keeps those slots quiet while a quote is being loaded. Line checks
 * and totals use AmountLines together with the GST taken from business details or from config.
 */
#include "quote/QuoteDocument.h"

#include "core/Clock.h"
#include "core/PrintSection.h"
#include "core/QuoteCodes.h"
#include "core/RevisionPromptList.h"
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "database/EngineError.h"
#include "database/LineAssociations.h"
#include "quote/BusinessDetails.h"
#include "quote/QuoteChangeNotifier.h"
#include "quote/RevisionQuestion.h"

#include <QHash>
#include <QScopedValueRollback>
#include <map>

namespace {

// The lines of one quote with every field a line carries; the fields left out read as Null.
QString LineSelect(const QStringList& leftOut) {
    // Each left-out field is replaced in place by the literal NULL, so the column count and order
    // stay the same as with nothing left out.
    QStringList columns = QuoteLineFields();
    for (const QString& field : leftOut)
        columns[columns.indexOf(field)] = QStringLiteral("NULL");
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM QuoteDetail WHERE QuoteID = ?");
}

// Example: with size 30, a 29-character name is kept whole, while a name of 30 or more characters
// is cut to 29. A size of 0 or less leaves every name whole.
QString CutName(const QString& name, int size) {
    if (size <= 0 || name.size() < size)
        return name;
    return name.left(size - 1);
}

// Gives one placeholder per id. Callers bind the ids by iterating the same set, so the count
// always matches.
QString IdList(const QSet<qint32>& ids) {
    QStringList marks;
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// The record's field of a linked object's slot.
QString linkField(int slot) {
    // Slot 0 maps to Pic1, slot 1 to Pic2, and so on.
    return QStringLiteral("Pic") + QString::number(slot + 1);
}

} // namespace

// This is the refusal that WriteLine and InsertLines return when HoldRateTypes finds that a rate
// type's stored name differs from the name the user picked.
const QString QuoteDocument::kRateTypesChanged = QStringLiteral(
    "The rate types were reordered or renamed at another workstation after this labour's type "
    "was picked, so this labour line was not saved. The quote now shows its lines as they are; "
    "enter the labour again.");

QuoteDocument::QuoteDocument(Database& quotes, Database* config, QObject* parent)
    : QObject(parent), m_db(quotes), m_config(config) {
    // Every write signals one of these; loading a quote signals them too but changes nothing.
    const auto written = [this] {
        // LoadQuote sets m_loading while it emits, so that loading does not broadcast a change.
        if (!m_loading)
            QuoteChangeNotifier::of(m_db).notifyQuoteChanged(m_quoteId);
    };
    connect(this, &QuoteDocument::recordChanged, this, written);
    connect(this, &QuoteDocument::linesChanged, this, written);
    // What the quotes hold together is learned again from the lines as saved; a failure here
    // leaves the lines saved, and the quote's next save learns it again.
    connect(this, &QuoteDocument::linesChanged, this, [this] {
        // A quote id of 0 means no quote is loaded, so there is nothing to learn from.
        if (m_loading || m_quoteId == 0)
            return;
        try {
            LineAssociations(m_db).Learn(m_quoteId);
        } catch (const RuntimeError& e) {
            qWarning("Learning the lines of quote %d: %s", m_quoteId, qPrintable(e.description()));
        }
    });
}

QuoteDocument::~QuoteDocument() = default;

void QuoteDocument::setRevisionPrompts(RevisionPromptList* prompts) {
    m_prompts = prompts;
}

void QuoteDocument::setRevisionQuestion(RevisionQuestion* question) {
    m_question = question;
}

// The config text is read before the transaction begins. The new record is committed, then loaded.
// The notification is sent explicitly because LoadQuote's own signals stay quiet while m_loading
// is set.
qint32 QuoteDocument::create() {
    QString invoiceText;
    if (m_config)
        invoiceText = ConfigStore(*m_config).Text(QStringLiteral("InvoiceText"));
    qint32 id = 0;
    {
        Transaction t = m_db.BeginTransaction();
        Recordset table = m_db.OpenRecordset(QStringLiteral("Quote"), RecordsetType::Table);
        const QDateTime now = Clock::now();
        table.AddNew();
        table.Fields(QStringLiteral("Status")).SetValue(JobStatus::Quoted);
        table.Fields(QStringLiteral("InvoiceNotes")).SetValue(invoiceText);
        table.Fields(QStringLiteral("Date")).SetValue(now);
        table.Fields(QStringLiteral("LastModifiedDate")).SetValue(now);
        table.Update();
        // Moves to the row just added so that its engine-assigned QuoteID can be read back.
        table.SetBookmark(table.LastModified());
        id = table.Fields(QStringLiteral("QuoteID")).Value().toInt();
        table.Close();
        t.Commit();
    }
    LoadQuote(id);
    QuoteChangeNotifier::of(m_db).notifyQuoteChanged(id);
    return id;
}

// When no quote has that number, returns false and leaves the current quote, its record and
// m_quoteId untouched.
bool QuoteDocument::LoadQuote(qint32 quoteId) {
    Recordset record = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                          RecordsetType::Snapshot, {quoteId});
    if (record.IsEOF())
        return false;
    // Read to its end: a record still being read keeps this connection from seeing what other
    // connections write meanwhile.
    record.MoveLast();
    m_record = record;
    m_quoteId = quoteId;
    // Restores m_loading when the scope ends, even if a slot throws.
    const QScopedValueRollback loading(m_loading, true);
    emit recordChanged();
    emit linesChanged();
    return true;
}

bool QuoteDocument::isLoaded() const {
    return m_quoteId != 0;
}

// Emits nothing, so callers emit after it. If the quote has been deleted, m_record is left at EOF
// and field() returns Null.
void QuoteDocument::reload() {
    if (!isLoaded())
        return;
    m_record = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                  RecordsetType::Snapshot, {m_quoteId});
    if (!m_record.IsEOF())
        m_record.MoveLast();
}

qint32 QuoteDocument::quoteId() const {
    return m_quoteId;
}

int QuoteDocument::status() const {
    return field(QStringLiteral("Status")).toInt();
}

int QuoteDocument::revisionNumber() const {
    return field(QStringLiteral("Revision")).toInt();
}

// Returns a Null QVariant when there is no record, when it is past the end, or when the field name
// is unknown.
QVariant QuoteDocument::field(const QString& name) const {
    if (!m_record.isOpen() || m_record.IsEOF() || !m_record.HasField(name))
        return {};
    return m_record.Fields(name).Value();
}

QStringList QuoteDocument::fieldNames() const {
    QStringList names;
    if (m_record.isOpen())
        for (int i = 0; i < m_record.FieldCount(); ++i)
            names.append(m_record.Fields(i).Name());
    return names;
}

// Must run inside the caller's transaction. HoldQuote throws 3167 if the quote is gone, and 3021
// is thrown if the row vanishes between the hold and this read.
void QuoteDocument::UpdateRecordFields(const QList<std::pair<QString, QVariant>>& values) {
    HoldQuote();
    Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                      RecordsetType::Dynaset, {m_quoteId});
    if (rs.IsEOF())
        throw RuntimeError(3021, QStringLiteral("No current record."), QStringLiteral("Quote"));
    rs.Edit();
    for (const auto& [name, value] : values)
        rs.Fields(name).SetValue(value);
    rs.Update();
}

// Writes only the fields that differ: Null against Null counts as equal, and Null against a value
// counts as a change. Example: clearing a LostReason that is already Null writes nothing, opens no
// transaction and emits no signal.
void QuoteDocument::setFields(const QList<std::pair<QString, QVariant>>& values) {
    QList<std::pair<QString, QVariant>> changes;
    for (const auto& [name, value] : values) {
        const QVariant old = field(name);
        if (old.isNull() != value.isNull() || (!old.isNull() && old != value))
            changes.append({name, value});
    }
    if (changes.isEmpty())
        return;
    Transaction t = m_db.BeginTransaction();
    UpdateRecordFields(changes);
    t.Commit();
    reload();
    emit recordChanged();
}

QStringList QuoteDocument::linkedObjects() const {
    QStringList paths;
    for (int i = 0; i < kLinkedObjects; ++i)
        paths.append(field(linkField(i)).toString());
    return paths;
}

// Pads missing slots with empty strings. A single setFields call means only the slots that changed
// are written.
void QuoteDocument::setLinkedObjects(const QStringList& paths) {
    QList<std::pair<QString, QVariant>> values;
    for (int i = 0; i < kLinkedObjects; ++i)
        values.append({linkField(i), i < paths.size() ? paths.at(i) : QString()});
    setFields(values);
}

void QuoteDocument::StampLastModified() {
    UpdateRecordFields({{QStringLiteral("LastModifiedDate"), Clock::now()}});
}

// All four fields go through one setFields call, so they commit together and raise one
// recordChanged.
void QuoteDocument::SetJobStatus(int status) {
    // A job that goes ahead was not lost after all.
    setFields({{QStringLiteral("Status"), status},
               {ActionDateFieldName(status), Clock::now()},
               {QStringLiteral("LostReason"), QVariant()},
               {QStringLiteral("LostDate"), QVariant()}});
}

bool QuoteDocument::isLost() const {
    return !field(QStringLiteral("LostDate")).isNull();
}

// The reason is trimmed before the check and cut to kLostReasonSize characters. A blank reason, a
// quote not in Quoted status, or one already lost throws error 5.
void QuoteDocument::CloseAsLost(const QString& reason) {
    const QString text = reason.trimmed();
    if (status() != JobStatus::Quoted || isLost() || text.isEmpty())
        throw RuntimeError(
            5, QStringLiteral("Only a quote still quoted closes as lost, with a reason."),
            QStringLiteral("Quote"));
    setFields({{QStringLiteral("LostReason"), text.left(kLostReasonSize)},
               {QStringLiteral("LostDate"), Clock::now()}});
}

// Clears only the lost fields; the status is left as it is.
void QuoteDocument::Reopen() {
    setFields(
        {{QStringLiteral("LostReason"), QVariant()}, {QStringLiteral("LostDate"), QVariant()}});
}

void QuoteDocument::ResetJobStatusToQuoted() {
    setFields({{QStringLiteral("Status"), JobStatus::Quoted}, {QStringLiteral("Revision"), 0}});
}

void QuoteDocument::SetQuoteLastModifiedDateToNow() {
    Transaction t = m_db.BeginTransaction();
    StampLastModified();
    t.Commit();
    reload();
    emit recordChanged();
}

// Returns true only when the question was asked and answered Yes or No. It returns false when
// there is no question or prompt list, when no prompt is needed, or when the question is
// cancelled. The revision is written within the caller's transaction.
bool QuoteDocument::AskAndRaiseRevision() {
    if (!m_question || !m_prompts || !m_prompts->promptNeeded(m_quoteId, status()))
        return false;
    const int revision = revisionNumber();
    const RevisionQuestion::Answer answer = m_question->askToIncrementRevision(
        RevisionPromptList::promptText(m_quoteId, status(), revision));
    if (answer == RevisionQuestion::Answer::Cancelled)
        return false;
    if (answer == RevisionQuestion::Answer::Yes)
        UpdateRecordFields({{QStringLiteral("Revision"), revision + 1}});
    return true;
}

// Callers invoke this after their commit, so the prompt list records a quote only once the write
// it belongs to has been stored.
void QuoteDocument::MarkAsked(bool asked) {
    if (asked && m_prompts)
        m_prompts->MarkQuoteAsRevisionIncremented(m_quoteId);
}

// Unlike the line writes, this does not stamp LastModifiedDate.
void QuoteDocument::IncrementQuoteRevisionNumber() {
    Transaction t = m_db.BeginTransaction();
    const bool asked = AskAndRaiseRevision();
    t.Commit();
    MarkAsked(asked);
    reload();
    emit recordChanged();
}

// The where text is appended after "WHERE QuoteID = ?", so its placeholders bind after the quote
// id in values.
QList<QuoteLine> QuoteDocument::ReadLines(const QString& where, const QVariantList& values) const {
    QList<QuoteLine> out;
    QVariantList bound{m_quoteId};
    bound.append(values);
    for (RowReader rows = m_db.ReadRows(
             LineSelect({}) + where + QStringLiteral(" ORDER BY QuoteDetailID"), bound);
         rows.next();)
        out.append(QuoteLineOf(rows));
    return out;
}

// Fields unused by the totals are read as Null through LineSelect.
QList<QuoteLine> QuoteDocument::AmountLines() const {
    // In the engine's order: the totals need none.
    QList<QuoteLine> out;
    for (RowReader rows = m_db.ReadRows(
             LineSelect({QStringLiteral("QuoteID"), QStringLiteral("ItemID"),
                         QStringLiteral("Name"), QStringLiteral("Attrib"),
                         QStringLiteral("RateTypeID"), QStringLiteral("SectionPrintNumber"),
                         QStringLiteral("SectionPrintText")}),
             {m_quoteId});
         rows.next();)
        out.append(QuoteLineOf(rows));
    return out;
}

QList<QuoteLine> QuoteDocument::lines() const {
    return ReadLines(QString(), {});
}

QList<QuoteLine> QuoteDocument::lines(int view) const {
    return ReadLines(QStringLiteral(" AND Revision = ?"), {view});
}

// The view is matched against the line's Revision column.
int QuoteDocument::lineCount(int view) const {
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT Count(*) FROM QuoteDetail WHERE QuoteID = ? AND Revision = ?"),
        RecordsetType::Snapshot, {m_quoteId, view});
    return rs.Fields(0).Value().toInt();
}

// The line's own checks run first; the totals check then runs against every stored amount line.
QString QuoteDocument::checkLine(const QuoteLine& line) const {
    if (const QString refusal = LineRefusal(line); !refusal.isEmpty())
        return refusal;
    return QuoteTotals::lineRefusal(AmountLines(), line, gstPercent());
}

// Reads the column's declared size from a query that matches no row. A cached value of 0 means not
// yet read, so a size of 0 is read again on each call.
int QuoteDocument::NameSize() {
    if (m_nameSize == 0) {
        Recordset rs = m_db.OpenRecordset(
            QStringLiteral("SELECT Name FROM QuoteDetail WHERE QuoteDetailID = -1"),
            RecordsetType::Snapshot);
        m_nameSize = rs.Fields(0).Size();
    }
    return m_nameSize;
}

// The id is in and out: when adding, it is set to the new QuoteDetailID; when editing, it is the
// key of the row to update. Labour lines store zero markup and freight, and ItemID is written only
// when it is 0 or more.
QuoteDocument::LineFailure QuoteDocument::TryWriteLine(const QuoteLine& line, LineKind kind,
                                                       bool addNew, qint32& id) {
    const bool part = kind == LineKind::Part;
    const QString name = CutName(line.name, NameSize());
    try {
        QStringList columns = {QStringLiteral("QuoteID"), QStringLiteral("Name"),
                               QStringLiteral("Units"),   QStringLiteral("AdjustedCharge"),
                               QStringLiteral("Type"),    QStringLiteral("Markup"),
                               QStringLiteral("Freight"), QStringLiteral("Revision")};
        QVariantList values = {m_quoteId,
                               name,
                               line.units,
                               QVariant::fromValue(line.adjustedCharge),
                               line.type,
                               part ? line.markup : 0.0f,
                               part ? line.freight : 0.0f,
                               line.revision};
        if (part) {
            columns.append(QStringLiteral("Attrib"));
            values.append(line.attrib);
            if (line.itemId >= 0) {
                columns.append(QStringLiteral("ItemID"));
                values.append(line.itemId);
            }
        } else {
            columns.append(QStringLiteral("RateTypeID"));
            values.append(line.rateTypeId);
        }
        if (addNew) {
            Recordset max = m_db.OpenRecordset(
                QStringLiteral("SELECT Max(QuoteDetailID) AS LastID FROM QuoteDetail"),
                RecordsetType::Snapshot);
            // Example: a highest id of 41 gives 42, and an empty table gives 1. Callers first hold
            // the Info row, so two workstations cannot take the same number.
            id = max.IsEOF() || max.Fields(0).IsNull() ? 1 : max.Fields(0).Value().toInt() + 1;
            columns.prepend(QStringLiteral("QuoteDetailID"));
            values.prepend(id);
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks.append(QStringLiteral("?"));
            m_db.Execute(QStringLiteral("INSERT INTO QuoteDetail (") +
                             columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                             marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                         values);
        } else {
            QStringList sets;
            for (const QString& c : columns)
                sets.append(c + QStringLiteral(" = ?"));
            // The line id and the quote id bind after the SET values, for the WHERE clause. No
            // match means the line is gone or belongs to another quote.
            values.append(id);
            values.append(m_quoteId);
            if (m_db.Execute(QStringLiteral("UPDATE QuoteDetail SET ") +
                                 sets.join(QStringLiteral(", ")) +
                                 QStringLiteral(" WHERE QuoteDetailID = ? AND QuoteID = ?"),
                             values) == 0)
                return LineFailure::NotFound;
        }
    } catch (const RuntimeError& e) {
        // Trying again cannot help: the window tells the user why.
        if (e.number() == EngineError::kConnectionLost)
            throw;
        // Any other engine error is reported as Adding or Editing, which lets the caller try once
        // more.
        return addNew ? LineFailure::Adding : LineFailure::Editing;
    }
    // Reads the row back and compares its Name with the cut name that was written, to confirm the
    // write landed as intended.
    try {
        Recordset check = m_db.OpenRecordset(
            QStringLiteral("SELECT Name FROM QuoteDetail WHERE QuoteDetailID = ?"),
            RecordsetType::Snapshot, {id});
        if (check.IsEOF())
            return LineFailure::NotFound;
        return check.Fields(0).Value().toString() == name ? LineFailure::None
                                                          : LineFailure::NameCorrupted;
    } catch (const RuntimeError& e) {
        if (e.number() == EngineError::kConnectionLost)
            throw;
        // A failure of this read, other than a lost connection, is reported as NotFound.
        return LineFailure::NotFound;
    }
}

// For a new line, the check sees quoteDetailId 0. A refusal returns before any transaction is
// opened.
QuoteDocument::LineWrite QuoteDocument::WriteLine(const QuoteLine& line, LineKind kind,
                                                  bool isNewLine, const QString& rateTypeName) {
    LineWrite result;
    result.id = isNewLine ? 0 : line.quoteDetailId;
    QuoteLine checked = line;
    checked.quoteDetailId = result.id;
    result.refusal = checkLine(checked);
    if (!result.refusal.isEmpty()) {
        result.failure = LineFailure::Refused;
        return result;
    }
    Transaction t = m_db.BeginTransaction();
    HoldQuote();
    // On a changed rate type, the transaction is rolled back and linesChanged is emitted, so the
    // window shows the current lines.
    if (kind == LineKind::Labour && !HoldRateTypes({{line.rateTypeId, rateTypeName}}).isEmpty()) {
        t.Rollback();
        emit linesChanged();
        result.failure = LineFailure::Refused;
        result.refusal = kRateTypesChanged;
        return result;
    }
    // A new line's number follows the highest one: workstations take them one at a time.
    if (isNewLine)
        m_db.Execute(QStringLiteral("UPDATE Info SET Revision = Revision"));
    bool addNew = isNewLine;
    // At most two attempts are made. Example: a new line written as id 42 comes back with a wrong
    // name; the second attempt then updates row 42 instead of adding row 43.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        result.failure = TryWriteLine(line, kind, addNew, result.id);
        if (result.ok())
            break;
        // A new line whose name came back wrong is edited, not added again.
        if (isNewLine && result.failure == LineFailure::NameCorrupted)
            addNew = false;
    }
    if (!result.ok())
        return result; // rolled back whole
    // The revision is raised inside the same transaction, so it commits together with the line.
    const bool asked = AskAndRaiseRevision();
    StampLastModified();
    t.Commit();
    MarkAsked(asked);
    reload();
    emit recordChanged();
    emit linesChanged();
    return result;
}

// Every line is checked before anything is written. Each accepted line is added to the amounts, so
// the next line is checked with the earlier ones counted. Any failure writes nothing, and
// result.name names the line that failed.
QuoteDocument::LinesInsert QuoteDocument::InsertLines(const QList<QuoteLine>& lines,
                                                      const QHash<qint32, QString>& rateTypeNames) {
    LinesInsert result;
    if (lines.isEmpty())
        return result;
    QList<QuoteLine> amounts = AmountLines();
    const std::optional<float> gst = gstPercent();
    for (const QuoteLine& line : lines) {
        QuoteLine checked = line;
        checked.quoteDetailId = 0;
        result.refusal = QuoteTotals::lineRefusal(amounts, checked, gst);
        if (!result.refusal.isEmpty()) {
            result.failure = LineFailure::Refused;
            result.name = line.name;
            return result;
        }
        amounts.append(checked);
    }
    Transaction t = m_db.BeginTransaction();
    HoldQuote();
    // Lines that share a rate type collapse into one entry. An id missing from rateTypeNames is
    // compared as an empty name.
    QHash<qint32, QString> labourTypes;
    for (const QuoteLine& line : lines)
        if (IsLabourItemType(line.type))
            labourTypes.insert(line.rateTypeId, rateTypeNames.value(line.rateTypeId));
    // HoldRateTypes is skipped when there are no labour lines, which also avoids an empty IN list.
    if (const QSet<qint32> changed =
            labourTypes.isEmpty() ? QSet<qint32>() : HoldRateTypes(labourTypes);
        !changed.isEmpty()) {
        t.Rollback();
        emit linesChanged();
        result.failure = LineFailure::Refused;
        result.refusal = kRateTypesChanged;
        for (const QuoteLine& line : lines)
            if (IsLabourItemType(line.type) && changed.contains(line.rateTypeId)) {
                result.name = line.name;
                break;
            }
        return result;
    }
    // This is the same Info hold that WriteLine takes, so new line numbers are taken one
    // workstation at a time.
    m_db.Execute(QStringLiteral("UPDATE Info SET Revision = Revision"));
    for (const QuoteLine& line : lines) {
        const LineKind kind = IsLabourItemType(line.type) ? LineKind::Labour : LineKind::Part;
        qint32 id = 0;
        bool addNew = true;
        LineFailure failure = LineFailure::None;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            failure = TryWriteLine(line, kind, addNew, id);
            if (failure == LineFailure::None)
                break;
            if (failure == LineFailure::NameCorrupted)
                addNew = false;
        }
        if (failure != LineFailure::None) {
            result.failure = failure;
            result.name = line.name;
            return result; // rolled back whole
        }
    }
    const bool asked = AskAndRaiseRevision();
    StampLastModified();
    t.Commit();
    MarkAsked(asked);
    // Every line was written at this point, since any failure returned earlier.
    result.added = int(lines.size());
    reload();
    emit recordChanged();
    emit linesChanged();
    return result;
}

// Accepts only the grid fields, matched case-insensitively; any other field throws 3265. The new
// value is checked on a copy of the stored line, and only that one field is written. No hold,
// stamp, revision question or recordChanged is involved; only linesChanged is emitted.
QString QuoteDocument::SetLineField(qint32 quoteDetailId, const QString& field,
                                    const QVariant& value) {
    static const QStringList kGridFields = {QStringLiteral("Name"), QStringLiteral("Units"),
                                            QStringLiteral("AdjustedCharge"),
                                            QStringLiteral("Markup"), QStringLiteral("Freight")};
    if (!kGridFields.contains(field, Qt::CaseInsensitive))
        throw RuntimeError(3265, QStringLiteral("Item not found in this collection."),
                           QStringLiteral("QuoteDetail"));
    const QList<QuoteLine> found =
        ReadLines(QStringLiteral(" AND QuoteDetailID = ?"), {quoteDetailId});
    if (found.isEmpty())
        throw RuntimeError(3021, QStringLiteral("No current record."),
                           QStringLiteral("QuoteDetail"));
    QuoteLine line = found.first();
    SetQuoteLineValue(line, field, value);
    if (const QString refusal = checkLine(line); !refusal.isEmpty())
        return refusal;
    Transaction t = m_db.BeginTransaction();
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT * FROM QuoteDetail WHERE QuoteDetailID = ? AND QuoteID = ?"),
        RecordsetType::Dynaset, {quoteDetailId, m_quoteId});
    rs.Edit();
    rs.Fields(field).SetValue(value);
    rs.Update();
    t.Commit();
    emit linesChanged();
    return {};
}

// An update that changes nothing locks the quote's row until the transaction ends. No matched row
// means the quote was deleted.
void QuoteDocument::HoldQuote() {
    if (m_db.Execute(QStringLiteral("UPDATE Quote SET QuoteID = QuoteID WHERE QuoteID = ?"),
                     {m_quoteId}) == 0)
        throw RuntimeError(3167,
                           QStringLiteral("Quote %1 was deleted at another workstation; its "
                                          "window can no longer change it.")
                               .arg(m_quoteId),
                           QStringLiteral("Quote"));
}

namespace {
// The values a user sees and types of a line; its report section is left out (printing at
// another workstation sets it).
bool sameLine(const QuoteLine& a, const QuoteLine& b) {
    // The comparison covers every column the user sees, except the two section print fields.
    return a.quoteDetailId == b.quoteDetailId && a.quoteId == b.quoteId && a.itemId == b.itemId &&
           a.name == b.name && a.type == b.type && a.revision == b.revision &&
           a.adjustedCharge == b.adjustedCharge && a.units == b.units && a.markup == b.markup &&
           a.freight == b.freight && a.attrib == b.attrib && a.rateTypeId == b.rateTypeId;
}
} // namespace

// Compares the line as it was shown with the line as it is now stored, under the hold, and refuses
// the change if the two differ. The field itself is written through the overload above.
QString QuoteDocument::SetLineField(const QuoteLine& shown, const QString& field,
                                    const QVariant& value) {
    Transaction t = m_db.BeginTransaction();
    HoldQuote();
    // Holds the line (a write to it waits for this transaction) before it is compared.
    m_db.Execute(QStringLiteral("UPDATE QuoteDetail SET QuoteDetailID = QuoteDetailID WHERE "
                                "QuoteDetailID = ? AND QuoteID = ?"),
                 {shown.quoteDetailId, m_quoteId});
    const QList<QuoteLine> found =
        ReadLines(QStringLiteral(" AND QuoteDetailID = ?"), {shown.quoteDetailId});
    if (found.isEmpty() || !sameLine(found.first(), shown)) {
        t.Rollback();
        emit linesChanged();
        return found.isEmpty()
                   ? QStringLiteral("This line was deleted at another workstation after it was "
                                    "shown here, so your change was not saved.")
                   : QStringLiteral("This line was changed at another workstation after it was "
                                    "shown here, so your change was not saved. The line now "
                                    "shows its current values.");
    }
    // On a refusal, the outer transaction is not committed.
    const QString refusal = SetLineField(shown.quoteDetailId, field, value);
    if (refusal.isEmpty())
        t.Commit();
    return refusal;
}

// Deleting counts as a change to the quote: the revision question, the LastModifiedDate stamp and
// recordChanged all follow.
int QuoteDocument::DeleteLines(const QSet<qint32>& quoteDetailIds) {
    return DeleteLines(quoteDetailIds, true);
}

// Removes lines without asking about the revision, stamping the date, or emitting recordChanged.
int QuoteDocument::RemoveLines(const QSet<qint32>& quoteDetailIds) {
    return DeleteLines(quoteDetailIds, false);
}

int QuoteDocument::DeleteLines(const QSet<qint32>& quoteDetailIds, bool markChanged) {
    if (quoteDetailIds.isEmpty())
        return 0;
    // The quote id binds first, followed by the ids in the same set order that IdList uses for the
    // placeholders.
    QVariantList values{m_quoteId};
    for (qint32 id : quoteDetailIds)
        values.append(id);
    Transaction t = m_db.BeginTransaction();
    const qint64 n =
        m_db.Execute(QStringLiteral("DELETE FROM QuoteDetail WHERE QuoteID = ? AND QuoteDetailID "
                                    "IN (") +
                         IdList(quoteDetailIds) + QLatin1Char(')'),
                     values);
    // When no line matched, returns without committing and without emitting any signal.
    if (n == 0)
        return 0;
    if (!markChanged) {
        t.Commit();
        emit linesChanged();
        return int(n);
    }
    const bool asked = AskAndRaiseRevision();
    StampLastModified();
    t.Commit();
    MarkAsked(asked);
    reload();
    emit recordChanged();
    emit linesChanged();
    return int(n);
}

// A view is stored as the line's Revision. An empty set or an invalid view returns 0 without
// writing anything.
int QuoteDocument::MoveLines(const QSet<qint32>& quoteDetailIds, int view,
                             const std::function<void(int)>& moved) {
    if (quoteDetailIds.isEmpty() || !IsValidView(view))
        return 0;
    QVariantList values{view, m_quoteId};
    for (qint32 id : quoteDetailIds)
        values.append(id);
    Transaction t = m_db.BeginTransaction();
    const qint64 n = m_db.Execute(QStringLiteral("UPDATE QuoteDetail SET Revision = ? WHERE "
                                                 "QuoteID = ? AND QuoteDetailID IN (") +
                                      IdList(quoteDetailIds) + QLatin1Char(')'),
                                  values);
    if (n == 0)
        return 0;
    // The callback gets the moved count inside the transaction, before the revision question is
    // asked.
    if (moved)
        moved(int(n));
    const bool asked = AskAndRaiseRevision();
    StampLastModified();
    t.Commit();
    MarkAsked(asked);
    reload();
    emit recordChanged();
    emit linesChanged();
    return int(n);
}

QHash<qint32, QString> QuoteDocument::RateTypePrintNames() const {
    QHash<qint32, QString> printNames;
    for (Recordset types = m_db.OpenRecordset(
             QStringLiteral("SELECT RateTypeID, PrintName FROM RateType"), RecordsetType::Snapshot);
         !types.IsEOF(); types.MoveNext())
        printNames.insert(types.Fields(0).Value().toInt(), types.Fields(1).Value().toString());
    return printNames;
}

// Holds the named rate type rows, then reads their stored names. It returns every id whose stored
// name differs from the given one, including ids no longer stored. Example: given {3: "Labour"}
// while row 3 is now named "Labour A", it returns {3}.
QSet<qint32> QuoteDocument::HoldRateTypes(const QHash<qint32, QString>& names) {
    QVariantList ids;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        ids.append(it.key());
    const QString in = QStringLiteral(" WHERE RateTypeID IN (") +
                       QStringList(ids.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                       QLatin1Char(')');
    m_db.Execute(QStringLiteral("UPDATE RateType SET RateTypeID = RateTypeID") + in, ids);
    QHash<qint32, QString> stored;
    for (RowReader rows =
             m_db.ReadRows(QStringLiteral("SELECT RateTypeID, Name FROM RateType") + in, ids);
         rows.next();)
        stored.insert(qint32(rows.integer(0)), rows.text(1));
    QSet<qint32> changed;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (stored.value(it.key()) != it.value())
            changed.insert(it.key());
    return changed;
}

// Works out each line's print section and collects any faults. Lines whose section changed are
// grouped by section number and text, and each group is written in one statement. The returned
// lines already carry the new section values.
QuoteDocument::NumberedLines QuoteDocument::AssignSectionPrintFields() {
    const QHash<qint32, QString> printNames = RateTypePrintNames();
    NumberedLines numbered{lines(), {}};
    // The lines of each section, so that one statement writes a whole section.
    std::map<std::pair<int, QString>, QVariantList> changes;
    for (QuoteLine& line : numbered.lines) {
        if (auto fault = PrintSection::fault(line, printNames))
            numbered.faults.append(*fault);
        const auto section = PrintSection::forLine(line, printNames);
        if (!section ||
            (line.sectionPrintNumber == section->number && line.sectionPrintText == section->text))
            continue;
        changes[{section->number, section->text}].append(line.quoteDetailId);
        line.sectionPrintNumber = section->number;
        line.sectionPrintText = section->text;
    }
    if (changes.empty())
        return numbered;
    Transaction t = m_db.BeginTransaction();
    for (const auto& [section, ids] : changes) {
        // In slices, well inside the engine's limit on bound values.
        for (qsizetype from = 0; from < ids.size(); from += 500) {
            // Example: 1200 ids are written in slices of 500, 500 and 200.
            const QVariantList slice = ids.mid(from, 500);
            QStringList marks;
            for (qsizetype i = 0; i < slice.size(); ++i)
                marks.append(QStringLiteral("?"));
            m_db.Execute(QStringLiteral("UPDATE QuoteDetail SET SectionPrintNumber = ?, "
                                        "SectionPrintText = ? WHERE QuoteDetailID IN (") +
                             marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                         QVariantList{section.first, section.second} + slice);
        }
    }
    t.Commit();
    emit linesChanged();
    return numbered;
}

// Groups the lines as they are stored now; it does not renumber them first.
QList<QuoteSection> QuoteDocument::sections() const {
    return QuoteSection::group(lines(), RateTypePrintNames());
}

// GST comes from the business details table when the quote database holds one; otherwise it comes
// from config. A missing row, a Null value or a read error gives no GST.
std::optional<float> QuoteDocument::gstPercent() const {
    // A quote database with its own business details (the sample workshop) has its own GST.
    if (!BusinessDetails::keptIn(m_db))
        return m_config ? ConfigStore(*m_config).Gst() : std::nullopt;
    try {
        RowReader business =
            m_db.ReadRows(QStringLiteral("SELECT GST FROM ") + BusinessDetails::tableName());
        if (!business.next() || business.isNull(0))
            return std::nullopt;
        return float(business.real(0));
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

QuoteTotals QuoteDocument::UpdateTotals(int view, const QSet<qint32>& selectedIds,
                                        Currency discount, Currency excess) const {
    return QuoteTotals::calculate(AmountLines(), view, selectedIds, gstPercent(), discount, excess);
}

// A Null discount or excess is treated as a default Currency, and no lines are marked as selected.
QuoteTotals QuoteDocument::UpdateTotals(int view) const {
    const QVariant discount = field(QStringLiteral("Discount"));
    const QVariant excess = field(QStringLiteral("Excess"));
    return UpdateTotals(view, {}, discount.isNull() ? Currency() : discount.value<Currency>(),
                        excess.isNull() ? Currency() : excess.value<Currency>());
}
