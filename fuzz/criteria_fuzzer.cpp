// Feeds arbitrary text as the criteria of a find and as the condition of a query, as the browser
// and the finders run what users type. Each must work or throw RuntimeError; afterwards the
// connection must still write and read.

#include "FuzzDatabase.h"
#include "core/RuntimeError.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzDatabase fuzz;
    Database& db = fuzz.db();
    const QString criteria =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz.renewBudget();
    try {
        Recordset rs = db.OpenRecordset(QStringLiteral("Client"), RecordsetType::Dynaset);
        rs.FindFirst(criteria);
        if (!rs.NoMatch())
            rs.FindNext(criteria);
        rs.FindLast(criteria);
    } catch (const RuntimeError&) {
    }
    fuzz.renewBudget();
    try {
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Client WHERE ") + criteria,
                                        RecordsetType::Dynaset);
        while (!rs.IsEOF())
            rs.MoveNext();
    } catch (const RuntimeError&) {
    }
    fuzz.renewBudget();
    try {
        db.Execute(QStringLiteral("UPDATE Client SET Visits = Visits WHERE ClientID = 1"));
        if (db.OpenRecordset(QStringLiteral("Client"))
                .Fields(QStringLiteral("LastName"))
                .Value()
                .toString() != QStringLiteral("Smith")) {
            std::fprintf(stderr, "the first client changed\n");
            std::abort();
        }
    } catch (const RuntimeError& err) {
        std::fprintf(stderr, "the connection broke: %s\n", qPrintable(err.description()));
        std::abort();
    }
    return 0;
}
