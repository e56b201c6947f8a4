#pragma once

#include "database/Connection.h"
#include "database/ConnectionReader.h"
#include "database/RecordsetType.h"
#include "database/Statement.h"

#include <QHash>
#include <QList>
#include <QVector>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// The working part of a Recordset. Rows are read lazily through one live statement; a keyed
// recordset (over a single table) keeps only the row keys and reads a row's values when it
// becomes current, so its records stay current and updatable; the others keep every row read.
class RecordsetImpl final : public ConnectionReader {
public:
    struct Column {
        QString name;
        std::optional<FieldType> type;
        int size = 0;
        QString sourceField; // field of the base table; empty when computed
        QString sourceTable;
    };

    // What a recordset is opened on, ready to run.
    struct Source {
        QString name;
        RecordsetType type = RecordsetType::Dynaset;
        QString sql; // SELECT in SQLite SQL; when keyed its first column is the row key
        QVariantList parameters;
        QString table; // base table of a keyed recordset
        bool keyed = false;
        bool keyOrdered = false; // keyed, the whole table in row key order
        bool tableType = false;
        QList<Column> columns;         // empty: taken from the statement
        QString index;                 // table recordsets: the index ordering them
        QList<ColumnInfo> resultTypes; // types of computed columns, by position
        QStringList resultFields;      // per column: the base field, or "" when computed
        QStringList resultTables;      // per column: the base table, or ""
    };

    RecordsetImpl(std::shared_ptr<Connection> connection, Source source);
    ~RecordsetImpl();

    // A saved query's or an SQL text's SELECT. Each '?' of the statement takes the named value
    // when its parameter has a name found in `named` (lower-case keys), otherwise the next of
    // `positional`.
    static std::shared_ptr<RecordsetImpl> openSql(std::shared_ptr<Connection> connection,
                                                  const QString& name, const QString& dialectSql,
                                                  RecordsetType type,
                                                  const QVariantList& positional,
                                                  const QHash<QString, QVariant>& named);
    // The stored values for the statement's parameters (see openSql).
    static QVariantList bindParameters(const PreparedSql& statement, const QVariantList& positional,
                                       const QHash<QString, QVariant>& named);
    static std::shared_ptr<RecordsetImpl> openTable(std::shared_ptr<Connection> connection,
                                                    const QString& table, RecordsetType type,
                                                    const QString& index = QString());

    // Called by the connection.
    void finishReading() override;
    void detach() override;

    Connection& connection() const;
    bool isOpen() const { return m_connection != nullptr; }
    void close();

    const Source& source() const { return m_source; }
    const QList<Column>& columns() const { return m_source.columns; }
    int columnIndex(const QString& name) const;
    bool updatable() const;

    bool isBOF();
    bool isEOF();
    void moveFirst();
    void moveLast();
    void moveNext();
    // moveNext(), then whether there is a row: the step of reading first to last.
    bool moveNextRow();
    void movePrevious();
    void move(qint64 rows);
    qint64 recordCount();
    qint64 absolutePosition();

    QVariant value(int column);
    // The statement holding the current row while a forward-only recordset reads its rows live
    // (its columns are the recordset's, in order); null when value() holds them.
    sqlite3_stmt* liveRow() const { return m_keepsRows || !m_reader ? nullptr : m_reader->get(); }
    void setValue(int column, const QVariant& value);

    QByteArray bookmark();
    void setBookmark(const QByteArray& bookmark);
    QByteArray lastModified() const { return m_lastModified; }
    std::shared_ptr<RecordsetImpl> clone();

    enum class FindMode { First, Next, Previous, Last };
    void find(FindMode mode, const QString& criteria, const QVariantList& values);
    bool noMatch() const { return m_noMatch; }

    QString filter() const { return m_filter; }
    void setFilter(const QString& criteria, const QVariantList& values);
    QString sort() const { return m_sort; }
    void setSort(const QString& orderBy) { m_sort = orderBy; }
    std::shared_ptr<RecordsetImpl> openFiltered(RecordsetType type);
    void requery();

    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void deleteCurrent();
    EditModeType editMode() const { return m_mode; }

    QString index() const { return m_source.index; }
    void setIndex(const QString& name);
    void seek(const QString& comparison, const QVariantList& keys);

private:
    struct CloneTag {};
    RecordsetImpl(CloneTag, const RecordsetImpl& from);
    qint64 count() const { return m_source.keyed ? qint64(m_keys.size()) : m_rowCount; }
    void startReading();
    void stopReading();
    bool fetchUpTo(qint64 index);
    bool forwardOnly() const { return m_source.type == RecordsetType::ForwardOnly; }
    void requireScrollable() const;
    void requireCurrent();
    // Makes the current position hold an existing row, skipping rows deleted meanwhile.
    void settle(int direction);
    bool loadRow(qint64 position);
    void buildPositions();
    qint64 positionOfKey(qint64 key);
    QString conditionSql(const QString& criteria, QVariantList& values) const;
    // The base table field a column shows (nullptr when computed), cached per catalog reading.
    struct FieldCache {
        std::optional<FieldDef> field;
        std::optional<QVariant> constantDefault; // stored form
        bool functionDefault = false;
        bool shared = false; // another column shows the same field (a query may)
    };
    const FieldDef* fieldOf(int column) const;
    const FieldCache& fieldCache(int column) const;
    void endEdit();
    void readColumnsFromStatement(Statement& statement);
    // The reader's column of a column, -1 when a narrowed reader does not read it.
    int readerColumn(int column) const {
        return m_readerColumns.empty() ? column + m_offset : m_readerColumns[size_t(column)];
    }
    // Reads on, after the last key read, only the columns asked for so far.
    void narrowReader();

    std::shared_ptr<Connection> m_connection;
    Source m_source;
    int m_offset = 0; // 1 when the statement's first column is the row key

    std::vector<qint64> m_keys;
    // A snapshot's rows, one after the other, from row m_valuesFrom on; in blocks, so that
    // reading more rows never moves those already read.
    std::deque<QVariant> m_values;
    qint64 m_valuesFrom = 0;
    // A forward-only recordset reads its current row from the statement until a write on the
    // connection makes it keep the rest.
    bool m_keepsRows = true;
    qint64 m_rowCount = 0;
    QHash<qint64, qint64> m_positions;
    bool m_positionsValid = false;

    std::optional<Statement> m_reader;
    qint64 m_readerRow = -1;
    // A key-ordered walk reads on with only the columns asked for once it has read a few rows;
    // a column asked for later widens it again.
    qint64 m_readerSteps = 0;
    qint64 m_lastKeyRead = 0;
    std::vector<int> m_readerColumns; // per column; empty while the reader reads them all
    std::vector<bool> m_asked;
    bool m_mayNarrow = false;
    bool m_narrowed = false;
    bool m_limited = false; // the reader reads only the first rows (a server's walk)
    bool m_complete = false;

    qint64 m_pos = -1;
    bool m_currentDeleted = false;
    QVector<QVariant> m_current; // keyed: the values of the current row when not live
    qint64 m_currentLoadedFor = -1;

    EditModeType m_mode = EditModeType::None;
    QVector<QVariant> m_buffer; // values being edited
    QVector<QVariant> m_stored; // their stored form
    QVector<bool> m_dirty;
    int m_pendingKeyColumn = -1; // the auto-increment column of a new record
    mutable QVector<FieldCache> m_fieldCache;
    // Column of each name asked for, as written, for the columns there were then.
    mutable QHash<QString, int> m_columnOfName;
    mutable qsizetype m_columnOfNameFor = -1;
    mutable quint64 m_fieldGeneration = 0;
    QHash<QByteArray, QString> m_writeSql;
    struct FindStatement {
        QString sql;
        qsizetype marks = 0;
        bool withRow = false; // each match comes with its row, as the source reads it
    };
    QHash<QString, FindStatement> m_findSql; // by criteria text
    QString m_fetchSql;
    bool m_fetchDirect = false; // m_fetchSql reads the table itself, with no parameters
    QByteArray m_lastModified;
    bool m_noMatch = false;
    QString m_filter;
    QVariantList m_filterValues;
    QString m_sort;
};
