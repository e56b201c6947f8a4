#pragma once

#include "database/FieldType.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

struct pg_result;

// The rows a server statement gave, read first to last; values in the adapter's stored form
// (integers as qint64, floating point as double, text as QString, bytes as QByteArray).
class ServerResult {
public:
    ServerResult() = default;
    explicit ServerResult(pg_result* result);

    bool isValid() const { return m_result != nullptr; }
    // Moves to the next row, the first on the first call; false once past the last.
    bool next();
    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    QVariant stored(int column) const;
    // The value read as the type (as ValueCodec::fromStorage converts the stored one).
    QVariant read(int column, std::optional<FieldType> type) const;
    qint64 integer(int column) const;
    // Rows changed by an INSERT, UPDATE or DELETE.
    qint64 affected() const;

private:
    std::shared_ptr<pg_result> m_result;
    int m_rows = 0;
    int m_row = -1;
};
