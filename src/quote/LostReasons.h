#pragma once

#include <QList>
#include <QString>

class Database;

// The reasons offered when a quote is closed as lost (table LostReason of the quote database), in
// the order they were added. A quote keeps the text of its reason, so renaming or deleting one
// here leaves the quotes closed with it as they are. Each change is one statement; database
// failures throw RuntimeError.
class LostReasons {
public:
    struct Entry {
        qint32 id = 0;
        QString name;
    };
    static constexpr int kNameSize = 50;

    explicit LostReasons(Database& db) : m_db(db) {}

    QList<Entry> List() const;
    // Why `name` cannot be stored as the reason `id` (0 for a new one): empty, too long, or
    // already in the list (letter case ignored). Empty when it can.
    QString Check(const QString& name, qint32 id = 0) const;

    // Each takes the name trimmed and passes Check first; a refused name throws RuntimeError with
    // Check's text. Add returns the new reason's LostReasonID.
    qint32 Add(const QString& name);
    void Rename(qint32 id, const QString& name);
    void Delete(qint32 id);

private:
    void Require(const QString& name, qint32 id) const;

    Database& m_db;
};
