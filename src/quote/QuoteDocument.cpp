#include "quote/QuoteDocument.h"

#include "core/Clock.h"
#include "core/PrintSection.h"
#include "core/QuoteCodes.h"
#include "core/RevisionPromptList.h"
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "quote/RevisionQuestion.h"
#include "quote/SampleWorkshop.h"

#include <QHash>
#include <map>

namespace {

const QString kLineColumns =
    QStringLiteral("SELECT QuoteDetailID, QuoteID, ItemID, Name, Type, Revision, AdjustedCharge, "
                   "Units, Markup, Freight, Attrib, RateTypeID, SectionPrintNumber, "
                   "SectionPrintText FROM QuoteDetail WHERE QuoteID = ?");

QString CutName(const QString& name, int size) {
    if (size <= 0 || name.size() < size)
        return name;
    return name.left(size - 1);
}

QuoteLine LineOf(const Recordset& rs) {
    auto value = [&](int i) { return rs.Fields(i).Value(); };
    QuoteLine line;
    line.quoteDetailId = value(0).toInt();
    line.quoteId = value(1).toInt();
    line.itemId = value(2).isNull() ? -1 : value(2).toInt();
    line.name = value(3).toString();
    line.type = value(4).toInt();
    line.revision = value(5).toInt();
    line.adjustedCharge = value(6).value<Currency>();
    line.units = value(7).toFloat();
    line.markup = value(8).toFloat();
    line.freight = value(9).toFloat();
    line.attrib = value(10).toInt();
    line.rateTypeId = value(11).toInt();
    line.sectionPrintNumber = value(12).isNull() ? -1 : value(12).toInt();
    line.sectionPrintText = value(13).toString();
    return line;
}

QString IdList(const QSet<qint32>& ids) {
    QStringList marks;
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// The record's field of a linked object's slot.
QString linkField(int slot) {
    return QStringLiteral("Pic") + QString::number(slot + 1);
}

} // namespace

QuoteDocument::QuoteDocument(Database& quotes, Database* config, QObject* parent)
    : QObject(parent), m_db(quotes), m_config(config) {}

QuoteDocument::~QuoteDocument() = default;

void QuoteDocument::setRevisionPrompts(RevisionPromptList* prompts) {
    m_prompts = prompts;
}

void QuoteDocument::setRevisionQuestion(RevisionQuestion* question) {
    m_question = question;
}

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
        table.SetBookmark(table.LastModified());
        id = table.Fields(QStringLiteral("QuoteID")).Value().toInt();
        table.Close();
        t.Commit();
    }
    LoadQuote(id);
    return id;
}

bool QuoteDocument::LoadQuote(qint32 quoteId) {
    Recordset record = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                          RecordsetType::Snapshot, {quoteId});
    if (record.IsEOF())
        return false;
    m_record = record;
    m_quoteId = quoteId;
    emit recordChanged();
    emit linesChanged();
    return true;
}

bool QuoteDocument::isLoaded() const {
    return m_quoteId != 0;
}

void QuoteDocument::reload() {
    if (!isLoaded())
        return;
    m_record = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                  RecordsetType::Snapshot, {m_quoteId});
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

void QuoteDocument::UpdateRecordFields(const QList<std::pair<QString, QVariant>>& values) {
    Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                      RecordsetType::Dynaset, {m_quoteId});
    if (rs.IsEOF())
        throw RuntimeError(3021, QStringLiteral("No current record."), QStringLiteral("Quote"));
    rs.Edit();
    for (const auto& [name, value] : values)
        rs.Fields(name).SetValue(value);
    rs.Update();
}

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

void QuoteDocument::setLinkedObjects(const QStringList& paths) {
    QList<std::pair<QString, QVariant>> values;
    for (int i = 0; i < kLinkedObjects; ++i)
        values.append({linkField(i), i < paths.size() ? paths.at(i) : QString()});
    setFields(values);
}

void QuoteDocument::StampLastModified() {
    UpdateRecordFields({{QStringLiteral("LastModifiedDate"), Clock::now()}});
}

void QuoteDocument::SetJobStatus(int status) {
    setFields({{QStringLiteral("Status"), status}, {ActionDateFieldName(status), Clock::now()}});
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

void QuoteDocument::MarkAsked(bool asked) {
    if (asked && m_prompts)
        m_prompts->MarkQuoteAsRevisionIncremented(m_quoteId);
}

void QuoteDocument::IncrementQuoteRevisionNumber() {
    Transaction t = m_db.BeginTransaction();
    const bool asked = AskAndRaiseRevision();
    t.Commit();
    MarkAsked(asked);
    reload();
    emit recordChanged();
}

QList<QuoteLine> QuoteDocument::ReadLines(const QString& where, const QVariantList& values) const {
    QList<QuoteLine> out;
    QVariantList bound{m_quoteId};
    bound.append(values);
    for (Recordset rs =
             m_db.OpenRecordset(kLineColumns + where + QStringLiteral(" ORDER BY QuoteDetailID"),
                                RecordsetType::ForwardOnly, bound);
         !rs.IsEOF(); rs.MoveNext())
        out.append(LineOf(rs));
    return out;
}

QList<QuoteLine> QuoteDocument::lines() const {
    return ReadLines(QString(), {});
}

QList<QuoteLine> QuoteDocument::lines(int view) const {
    return ReadLines(QStringLiteral(" AND Revision = ?"), {view});
}

int QuoteDocument::lineCount(int view) const {
    Recordset rs = m_db.OpenRecordset(
        QStringLiteral("SELECT Count(*) FROM QuoteDetail WHERE QuoteID = ? AND Revision = ?"),
        RecordsetType::Snapshot, {m_quoteId, view});
    return rs.Fields(0).Value().toInt();
}

QList<QuoteLine> QuoteDocument::TotalsLines(bool withIds) const {
    // The line's id only when it is needed.
    QList<QuoteLine> out;
    for (RowReader rows = m_db.ReadRows(
             QStringLiteral("SELECT Type, Revision, AdjustedCharge, Units, Markup, Freight") +
                 (withIds ? QStringLiteral(", QuoteDetailID") : QString()) +
                 QStringLiteral(" FROM QuoteDetail WHERE QuoteID = ?"),
             {m_quoteId});
         rows.next();) {
        QuoteLine& line = out.emplaceBack();
        line.type = int(rows.integer(0));
        line.revision = int(rows.integer(1));
        line.adjustedCharge = rows.currency(2);
        line.units = float(rows.real(3));
        line.markup = float(rows.real(4));
        line.freight = float(rows.real(5));
        if (withIds)
            line.quoteDetailId = qint32(rows.integer(6));
    }
    return out;
}

QString QuoteDocument::checkLine(const QuoteLine& line) const {
    if (const QString refusal = LineRefusal(line); !refusal.isEmpty())
        return refusal;
    return QuoteTotals::lineRefusal(TotalsLines(line.quoteDetailId != 0), line, gstPercent());
}

int QuoteDocument::NameSize() {
    if (m_nameSize == 0) {
        Recordset rs = m_db.OpenRecordset(
            QStringLiteral("SELECT Name FROM QuoteDetail WHERE QuoteDetailID = -1"),
            RecordsetType::Snapshot);
        m_nameSize = rs.Fields(0).Size();
    }
    return m_nameSize;
}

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
            values.append(id);
            values.append(m_quoteId);
            if (m_db.Execute(QStringLiteral("UPDATE QuoteDetail SET ") +
                                 sets.join(QStringLiteral(", ")) +
                                 QStringLiteral(" WHERE QuoteDetailID = ? AND QuoteID = ?"),
                             values) == 0)
                return LineFailure::NotFound;
        }
    } catch (const RuntimeError&) {
        return addNew ? LineFailure::Adding : LineFailure::Editing;
    }
    try {
        Recordset check = m_db.OpenRecordset(
            QStringLiteral("SELECT Name FROM QuoteDetail WHERE QuoteDetailID = ?"),
            RecordsetType::Snapshot, {id});
        if (check.IsEOF())
            return LineFailure::NotFound;
        return check.Fields(0).Value().toString() == name ? LineFailure::None
                                                          : LineFailure::NameCorrupted;
    } catch (const RuntimeError&) {
        return LineFailure::NotFound;
    }
}

QuoteDocument::LineWrite QuoteDocument::WriteLine(const QuoteLine& line, LineKind kind,
                                                  bool isNewLine) {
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
    bool addNew = isNewLine;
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
    const bool asked = AskAndRaiseRevision();
    StampLastModified();
    t.Commit();
    MarkAsked(asked);
    reload();
    emit recordChanged();
    emit linesChanged();
    return result;
}

int QuoteDocument::DeleteLines(const QSet<qint32>& quoteDetailIds) {
    return DeleteLines(quoteDetailIds, true);
}

int QuoteDocument::RemoveLines(const QSet<qint32>& quoteDetailIds) {
    return DeleteLines(quoteDetailIds, false);
}

int QuoteDocument::DeleteLines(const QSet<qint32>& quoteDetailIds, bool markChanged) {
    if (quoteDetailIds.isEmpty())
        return 0;
    QVariantList values{m_quoteId};
    for (qint32 id : quoteDetailIds)
        values.append(id);
    Transaction t = m_db.BeginTransaction();
    const qint64 n =
        m_db.Execute(QStringLiteral("DELETE FROM QuoteDetail WHERE QuoteID = ? AND QuoteDetailID "
                                    "IN (") +
                         IdList(quoteDetailIds) + QLatin1Char(')'),
                     values);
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

void QuoteDocument::AssignSectionPrintFields() {
    QHash<qint32, QString> printNames;
    for (Recordset types = m_db.OpenRecordset(
             QStringLiteral("SELECT RateTypeID, PrintName FROM RateType"), RecordsetType::Snapshot);
         !types.IsEOF(); types.MoveNext())
        printNames.insert(types.Fields(0).Value().toInt(), types.Fields(1).Value().toString());

    // The lines of each section, so that one statement writes a whole section.
    std::map<std::pair<int, QString>, QVariantList> changes;
    {
        Recordset rs = m_db.OpenRecordset(
            QStringLiteral("SELECT QuoteDetailID, Type, Attrib, RateTypeID, SectionPrintNumber, "
                           "SectionPrintText FROM QuoteDetail WHERE QuoteID = ? ORDER BY "
                           "QuoteDetailID"),
            RecordsetType::ForwardOnly, {m_quoteId});
        const ::Field id = rs.Fields(0), type = rs.Fields(1), attrib = rs.Fields(2),
                      rateType = rs.Fields(3), number = rs.Fields(4), text = rs.Fields(5);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QuoteLine line;
            line.type = type.Value().toInt();
            line.attrib = attrib.Value().toInt();
            line.rateTypeId = rateType.Value().toInt();
            const auto section = PrintSection::forLine(line, printNames);
            if (!section)
                continue;
            const QVariant storedNumber = number.Value();
            if (!storedNumber.isNull() && storedNumber.toInt() == section->number &&
                text.Value().toString() == section->text)
                continue;
            changes[{section->number, section->text}].append(id.Value());
        }
    }
    if (changes.empty())
        return;
    Transaction t = m_db.BeginTransaction();
    for (const auto& [section, ids] : changes) {
        // In slices, well inside the engine's limit on bound values.
        for (qsizetype from = 0; from < ids.size(); from += 500) {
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
}

QList<QuoteSection> QuoteDocument::sections() const {
    QList<QuoteSection> out;
    for (const QuoteLine& line : lines()) {
        auto it = std::find_if(out.begin(), out.end(), [&](const QuoteSection& s) {
            return s.number == line.sectionPrintNumber && s.text == line.sectionPrintText;
        });
        if (it == out.end()) {
            out.append(QuoteSection{line.sectionPrintNumber, line.sectionPrintText, {}});
            it = out.end() - 1;
        }
        it->lines.append(line);
    }
    std::stable_sort(out.begin(), out.end(), [](const QuoteSection& a, const QuoteSection& b) {
        return a.number != b.number ? a.number < b.number : a.text < b.text;
    });
    return out;
}

std::optional<float> QuoteDocument::gstPercent() const {
    // A quote database with its own business details (the sample workshop) has its own GST.
    if (m_db.connection()->table(SampleWorkshop::businessTable()) == nullptr)
        return m_config ? ConfigStore(*m_config).Gst() : std::nullopt;
    try {
        RowReader business =
            m_db.ReadRows(QStringLiteral("SELECT GST FROM ") + SampleWorkshop::businessTable());
        if (!business.next() || business.isNull(0))
            return std::nullopt;
        return float(business.real(0));
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

QuoteTotals QuoteDocument::UpdateTotals(int view, const QSet<qint32>& selectedIds,
                                        Currency discount, Currency excess) const {
    return QuoteTotals::calculate(TotalsLines(!selectedIds.isEmpty()), view, selectedIds,
                                  gstPercent(), discount, excess);
}

QuoteTotals QuoteDocument::UpdateTotals(int view) const {
    const QVariant discount = field(QStringLiteral("Discount"));
    const QVariant excess = field(QStringLiteral("Excess"));
    return UpdateTotals(view, {}, discount.isNull() ? Currency() : discount.value<Currency>(),
                        excess.isNull() ? Currency() : excess.value<Currency>());
}
