#pragma once

#include "core/ProgramFolder.h"

#include <QList>
#include <QString>
#include <QStringList>

// The standard parts list: a dBASE III table MASTER beside the program with one character field
// DESC holding a part name. Names may repeat in the table; Names() gives each distinct non-empty
// one once. Every operation opens the file, does its work and closes it again; failures throw
// RuntimeError.
class MasterPartsList {
public:
    static constexpr int kDescWidth = 50;
    static inline const QString kFileName = QStringLiteral("MASTER.DBF");

    // The list in the program folder.
    MasterPartsList();
    explicit MasterPartsList(const QString& path);

    const QString& path() const { return m_path; }
    // The width of DESC as the file defines it.
    int FieldWidth() const;

    // Distinct non-empty names, sorted without regard to case (equal names in another case are
    // one name).
    QStringList Names() const;
    bool Contains(const QString& name) const;
    // Adds a row; a name wider than DESC is cut to its width.
    void Add(const QString& name);
    // Every row whose DESC equals `from` (without regard to case) takes `to`, so the listed
    // name changes; false when there is none.
    bool Rename(const QString& from, const QString& to);
    // Deletes every row whose DESC equals the name; false when there is none.
    bool Remove(const QString& name);

    // Writes a new table holding the names.
    static bool Create(const QString& path, const QStringList& names, QString* error);
    // Common panel and trim part names a new program folder starts with.
    static QStringList StandardNames();
    static ProgramFolder::DeliveredFile DeliveredFile();

private:
    QList<int> rowsOf(const QString& name) const;
    QString m_path;
};
