/*
 * Reads and writes the PostCode table with bound parameters. The suburb is always cut to its
 * column's size and then upper-cased, and the post code is cut to its own column's size, so reads
 * and writes use the same key form. LookupPostCode strings FindSuburb, AddPostCode and
 * UpdatePostCode together by the rules in the header. Each step is wrapped so that a RuntimeError
 * goes to the caller's `failed` callback or, without one, is thrown again.
 */
#include "ui/modPostCodeMgr.h"

#include "core/RuntimeError.h"
#include "database/Database.h"

namespace {
const QString kTable = QStringLiteral("PostCode");
const QString kSuburb = QStringLiteral("Suburb");
const QString kPostCode = QStringLiteral("Postcode");
} // namespace

// Falls back to 255 when the table definition gives no positive size. With a Suburb size of 40, a
// 50-character suburb keeps its first 40 characters.
int modPostCodeMgr::fieldSize(const QString& field) const {
    const int size = m_db.TableDefs(kTable).Field(field).Size;
    return size > 0 ? size : 255;
}

std::optional<QString> modPostCodeMgr::FindSuburb(const QString& suburb) {
    // Only the first matching row is read, so with duplicate suburbs the first one the query
    // returns wins.
    Recordset rs =
        m_db.OpenRecordset(QStringLiteral("SELECT Postcode FROM PostCode WHERE Suburb = ?"),
                           RecordsetType::ForwardOnly, {suburb.left(fieldSize(kSuburb)).toUpper()});
    if (rs.IsEOF())
        return std::nullopt;
    return rs.Fields(0).Value().toString();
}

void modPostCodeMgr::UpdatePostCode(const QString& suburb, const QString& postCode) {
    // Commit is reached only when Execute returns; a RuntimeError from Execute passes out before
    // it.
    Transaction transaction = m_db.BeginTransaction();
    m_db.Execute(QStringLiteral("UPDATE PostCode SET Postcode = ? WHERE Suburb = ?"),
                 {postCode.left(fieldSize(kPostCode)), suburb.left(fieldSize(kSuburb)).toUpper()});
    transaction.Commit();
}

void modPostCodeMgr::AddPostCode(const QString& suburb, const QString& postCode) {
    Transaction transaction = m_db.BeginTransaction();
    m_db.Execute(QStringLiteral("INSERT INTO PostCode (Suburb, Postcode) VALUES (?, ?)"),
                 {suburb.left(fieldSize(kSuburb)).toUpper(), postCode.left(fieldSize(kPostCode))});
    transaction.Commit();
}

QString modPostCodeMgr::ChangeQuestionText(const QString& suburb, const QString& stored,
                                           const QString& given) {
    return QStringLiteral("The postcode stored in your database for the suburb '") + suburb +
           QStringLiteral("' is '") + stored + QStringLiteral("'.") + QLatin1Char('\n') +
           QStringLiteral("Would you like to change this to '") + given + QStringLiteral("' ?");
}

QString modPostCodeMgr::LookupPostCode(const QString& suburb, const QString& postCode,
                                       bool lookupOnly, const ChangeQuestion& change,
                                       const Failure& failed) {
    // With a callback, a failure is reported and the lookup goes on. For example, a failed
    // FindSuburb leaves `stored` empty, so a given post code is then treated as new and an add is
    // tried.
    const auto trap = [&failed](const QString& handler, const std::function<void()>& step) {
        try {
            step();
        } catch (const RuntimeError& err) {
            if (!failed)
                throw;
            failed(handler, err);
        }
    };
    if (suburb.isEmpty())
        return postCode;
    std::optional<QString> stored;
    trap(QStringLiteral("FindSuburb"), [&] { stored = FindSuburb(suburb); });
    if (postCode.isEmpty())
        return stored.value_or(QString());
    if (lookupOnly)
        return postCode;
    // Stored "2000" and given "2001": the change callback is asked with "2000", and only a true
    // answer updates. Equal values, or no callback, leave the row alone.
    if (!stored)
        trap(QStringLiteral("AddPostCode:ErrorHandler"), [&] { AddPostCode(suburb, postCode); });
    else if (*stored != postCode && change && change(*stored))
        trap(QStringLiteral("UpdatePostCode:ErrorHandler"),
             [&] { UpdatePostCode(suburb, postCode); });
    return postCode;
}
