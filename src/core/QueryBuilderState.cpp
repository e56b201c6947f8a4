/*
 * Builds a query condition step by step: a field, an operator and a value, then AND or OR before
 * the next field. m_step holds the choice expected next, each choose or add method refuses a call
 * out of turn, and advance moves through the cycle. m_query gathers the text and finishedQuery
 * trims it. A fixed-value field entry carries its own value, so choosing its operator completes
 * the condition at once.
 */
#include "core/QueryBuilderState.h"

#include "core/QueryText.h"

namespace {

constexpr int kDateTimeType = 8;

// A fixed-value entry names its value after a label in brackets.
bool isFixedValueEntry(const QString& entry) {
    // Only a ')' anywhere in the entry is tested for.
    return entry.contains(QLatin1Char(')'));
}

} // namespace

QueryBuilderState::QueryBuilderState() {
    // The first advance moves from Start to ChooseField.
    advance();
}

void QueryBuilderState::advance() {
    switch (m_step) {
    case Start:
    // Start and ChooseLogical both lead to a field, closing the cycle.
    case ChooseLogical:
        m_step = ChooseField;
        break;
    case ChooseField:
        m_step = ChooseOperator;
        break;
    case ChooseOperator:
        m_step = EnterValue;
        break;
    case EnterValue:
        m_step = ChooseLogical;
        break;
    }
}

bool QueryBuilderState::chooseField(const QString& entry, int fieldType) {
    // Entries that begin with "<----" are refused as fields.
    if (m_step != ChooseField || entry.startsWith(QStringLiteral("<----")))
        return false;
    m_entry = entry;
    m_type = fieldType;
    // Only the text before " =" goes into the query, so "Quote.Status = (Open) 1" adds
    // "Quote.Status ".
    const qsizetype fixed = entry.indexOf(QStringLiteral(" ="));
    m_query += (fixed >= 0 ? entry.left(fixed) : entry) + QLatin1Char(' ');
    advance();
    return true;
}

bool QueryBuilderState::chooseOperator(const QString& operatorEntry) {
    if (m_step != ChooseOperator)
        return false;
    // Trailing blanks are cut down to one, so the operator follows exactly one space.
    if (!m_query.isEmpty()) {
        while (m_query.endsWith(QLatin1Char(' ')))
            m_query.chop(1);
        m_query += QLatin1Char(' ');
    }
    // operatorOf keeps the blank after the symbol: "<> (not equal to)" adds "<> ".
    m_query += operatorOf(operatorEntry);
    if (isFixedValueEntry(m_entry)) {
        // The value is the trimmed text after the first ')': "Quote.Status = (Open) 1" gives "1".
        m_value += m_entry.mid(m_entry.indexOf(QLatin1Char(')')) + 1).trimmed();
        m_step = EnterValue;
        // If the value cannot be formatted, the step stays at EnterValue with the value kept, and
        // this method still returns true.
        updateQuery();
        m_entry.clear();
    } else {
        advance();
    }
    return true;
}

bool QueryBuilderState::updateQuery() {
    if (m_step != EnterValue)
        return false;
    // The value is formatted by field type. If it is refused, the step and the value stay as they
    // were, so the value can be corrected and tried again.
    const auto literal = TryFormatDataFieldValue(m_type, m_value);
    if (!literal)
        return false;
    m_query += *literal;
    m_value.clear();
    advance();
    return true;
}

bool QueryBuilderState::addLogical(bool isAnd) {
    if (m_step != ChooseLogical)
        return false;
    m_query += isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    advance();
    return true;
}

void QueryBuilderState::insertBracket(bool open) {
    // A bracket may be added at any step, and the brackets are not checked for balance.
    m_query += open ? QLatin1Char('(') : QLatin1Char(')');
}

void QueryBuilderState::clear() {
    m_value.clear();
    m_query.clear();
    m_entry.clear();
    m_type = 0;
    m_step = Start;
    advance();
}

QString QueryBuilderState::finishedQuery() const {
    // Only one trailing blank is dropped, and a query of a single character is returned as it is.
    if (m_query.size() > 1 && m_query.endsWith(QLatin1Char(' ')))
        return m_query.left(m_query.size() - 1);
    return m_query;
}

QStringList QueryBuilderState::operatorList() {
    return {QStringLiteral("= (equal to)"),
            QStringLiteral("<> (not equal to)"),
            QStringLiteral("> (greater than)"),
            QStringLiteral("< (less than)"),
            QStringLiteral(">= (greater than or equal to)"),
            QStringLiteral("<= (less than or equal to)"),
            QStringLiteral("LIKE (match using '*' and '?'')")};
}

QString QueryBuilderState::operatorOf(const QString& operatorEntry) {
    const qsizetype blank = operatorEntry.indexOf(QLatin1Char(' '));
    // An entry without a blank is returned whole.
    return blank < 0 ? operatorEntry : operatorEntry.left(blank + 1);
}

QString QueryBuilderState::sampleValuesQuery(const QString& entry, int fieldType) {
    // Date-time fields leave out the date #01-01-1970#, and every other field leaves out empty
    // strings.
    const QString condition = fieldType == kDateTimeType ? QStringLiteral(" <> #01-01-1970#")
                                                         : QStringLiteral(" <> \"\" ");
    return QStringLiteral("SELECT DISTINCT ") + entry + QStringLiteral(" FROM ") +
           ExtractTableName(entry) + QStringLiteral(" WHERE ") + entry + condition +
           QStringLiteral(" ORDER BY ") + entry + QStringLiteral(" ASC");
}

QString QueryBuilderState::sampleValuesCaption(const QString& entry) {
    return QStringLiteral("Values for field '") + ExtractFieldName(entry) +
           QStringLiteral("' from table '") + ExtractTableName(entry) + QLatin1Char('\'');
}

QString QueryBuilderState::testQueryMessage(int count) {
    // A count of zero or less is still reported as a query without errors.
    if (count <= 0)
        return QStringLiteral("No errors detected in query, however query will return no "
                              "records when executed. Consider clearing the query, revising the "
                              "criteria and re-testing.");
    return QStringLiteral("No errors detected in query. Query will return ") +
           QString::number(count) + QStringLiteral(" records when executed.");
}
