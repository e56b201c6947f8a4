#pragma once

#include <QString>
#include <QStringList>

// The query builder's steps and the condition text they build, without the window: pick a field,
// a comparison operator, a value, then AND/OR and the next field. The window enables its lists
// and buttons by step() and shows queryText().
class QueryBuilderState {
public:
    enum Step {
        Start = -1,
        ChooseField = 0,
        ChooseOperator = 2,
        ChooseLogical = 3, // AND/OR, or finish
        EnterValue = 4,
    };

    QueryBuilderState();

    Step step() const { return m_step; }
    const QString& queryText() const { return m_query; }
    // The user may type into the query box.
    void setQueryText(const QString& text) { m_query = text; }
    const QString& valueText() const { return m_value; }
    void setValueText(const QString& text) { m_value = text; }
    // The field entry last chosen and its type code; empty once a fixed value was written.
    const QString& chosenEntry() const { return m_entry; }
    int chosenType() const { return m_type; }

    // A field entry of the list ("Client.LastName", "Client.Selected = (selected) True"). Header
    // entries ("<----...") and a choice out of step are ignored (false).
    bool chooseField(const QString& entry, int fieldType);
    // An entry of operatorList(). Out of step it changes nothing (false). A fixed-value field
    // writes its value at once and goes on to ChooseLogical.
    bool chooseOperator(const QString& operatorEntry);
    // Writes the value box as a literal of the chosen field's type and goes on to ChooseLogical.
    // A value that does not read as that type changes nothing (false).
    bool updateQuery();
    // " AND " / " OR "; out of step it changes nothing (false).
    bool addLogical(bool isAnd);
    void insertBracket(bool open);
    // Empties the value and the query and starts again at ChooseField.
    void clear();

    // OK and Test Query are offered only with a condition.
    bool hasQuery() const { return !m_query.isEmpty(); }
    // The condition OK hands back: the query box without one trailing blank.
    QString finishedQuery() const;

    static QStringList operatorList();
    // "= (equal to)" -> "= ": the text up to and including the first blank.
    static QString operatorOf(const QString& operatorEntry);
    // The statement listing the distinct values of a plain field entry.
    static QString sampleValuesQuery(const QString& entry, int fieldType);
    // The caption over the sample values of a field entry.
    static QString sampleValuesCaption(const QString& entry);
    // The message of Test Query for the number of records the condition returns.
    static QString testQueryMessage(int count);

private:
    void advance();

    Step m_step = Start;
    QString m_query;
    QString m_value;
    QString m_entry;
    int m_type = 0;
};
