// Drives the query builder's steps with the fuzzer's choices and texts (field entries, operators,
// values, brackets, typed query text), then runs what it built as the browser does: the sample
// values of the chosen field, the finished condition as a query and as a find. Each must work or
// throw RuntimeError.

#include "FuzzDatabase.h"
#include "core/QueryBuilderState.h"
#include "core/QueryText.h"
#include "core/RuntimeError.h"

namespace {

// Reads the fuzzer's bytes as a script of choices.
class Script {
public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    int byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A text of up to 255 bytes, its length first.
    QString text() {
        const size_t length = std::min<size_t>(size_t(byte()), m_size - m_at);
        const QString s =
            QString::fromUtf8(reinterpret_cast<const char*>(m_data + m_at), qsizetype(length));
        m_at += length;
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct Entry {
    const char* text;
    int type;
};

// The entries the browser lists for the two tables.
const Entry kEntries[] = {
    {"<---- Fields from 'AllClients' ---->", 0},
    {"Client.LastName", 10},
    {"Client.Selected = (selected) True", 1},
    {"Client.Selected = (not selected) False", 1},
    {"Client.Excess", 5},
    {"Client.Since", 8},
    {"Client.Units", 6},
    {"Client.Rate", 7},
    {"Client.Visits", 3},
    {"Client.Notes", 12},
    {"Item.Type = (extra) 1", 2},
    {"Item.Type = (part) 0", 2},
    {"Item.Name", 10},
};
const int kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12};

void run(FuzzDatabase& fuzz, const QString& sql) {
    fuzz.renewBudget();
    try {
        Recordset rs = fuzz.db().OpenRecordset(sql, RecordsetType::Snapshot);
        while (!rs.IsEOF())
            rs.MoveNext();
    } catch (const RuntimeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzDatabase fuzz;
    Script script(data, size);
    QueryBuilderState builder;
    builder.clear();
    const QStringList operators = QueryBuilderState::operatorList();
    for (int steps = 0; !script.atEnd() && steps < 64; ++steps) {
        switch (script.byte() % 8) {
        case 0: {
            const Entry& e = kEntries[size_t(script.byte()) % std::size(kEntries)];
            builder.chooseField(QString::fromLatin1(e.text), e.type);
            break;
        }
        case 1:
            builder.chooseField(script.text(), kTypes[size_t(script.byte()) % std::size(kTypes)]);
            break;
        case 2:
            builder.chooseOperator(operators.at(script.byte() % operators.size()));
            break;
        case 3:
            builder.setValueText(script.text());
            builder.updateQuery();
            break;
        case 4:
            builder.addLogical(script.byte() & 1);
            break;
        case 5:
            builder.insertBracket(script.byte() & 1);
            break;
        case 6:
            builder.setQueryText(builder.queryText() + script.text());
            break;
        default:
            builder.clear();
            break;
        }
        if (builder.step() == QueryBuilderState::EnterValue && !builder.chosenEntry().isEmpty()) {
            const QString entry = builder.chosenEntry();
            QueryBuilderState::sampleValuesCaption(entry);
            ExtractTableName(entry);
            ExtractFieldName(entry);
            run(fuzz, QueryBuilderState::sampleValuesQuery(entry, builder.chosenType()));
        }
    }
    for (int type : kTypes)
        TryFormatDataFieldValue(type, builder.valueText());
    if (!builder.hasQuery())
        return 0;
    const QString condition = builder.finishedQuery();
    run(fuzz, QStringLiteral("SELECT * FROM Client, Item WHERE Item.ClientID = Client.ClientID "
                             "AND (") +
                  condition + QStringLiteral(")"));
    fuzz.renewBudget();
    try {
        Recordset rs = fuzz.db().OpenRecordset(QStringLiteral("Client"));
        rs.FindFirst(condition);
        rs.FindNext(condition);
    } catch (const RuntimeError&) {
    }
    return 0;
}
