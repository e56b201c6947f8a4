#pragma once

#include "database/Recordset.h"

#include <QString>
#include <QVariant>

class Database;

// The quotes whose status lies in a range, in number order, as the saved query
// QuoteGivenStatusRange lists them, moved through by number: each move reads the one quote it
// reaches and the database counts, so the end of a list of a hundred thousand quotes is as near
// as its start. Search conditions are in the program's SQL dialect on the list's columns.
class QuoteRangeList {
public:
    QuoteRangeList(Database& db, int loStatus, int hiStatus);

    qint64 Count();
    // The number of the first / last quote; null when the list is empty.
    QVariant First();
    QVariant Last();
    // The number of the quote after / before `quoteId`; null when there is none.
    QVariant Next(const QVariant& quoteId);
    QVariant Previous(const QVariant& quoteId);
    // The quote's place in the list, from 1.
    qint64 Position(const QVariant& quoteId);
    // The list's row of the quote, its columns carrying their source tables; it has no record
    // when the quote is not in the list.
    Recordset Row(const QVariant& quoteId);
    // The whole list, read as far as it is walked.
    Recordset Open();
    // The first quote matching the condition, or the first after / before `quoteId`; null when
    // none does.
    QVariant FindFirst(const QString& condition);
    QVariant FindNext(const QString& condition, const QVariant& quoteId);
    QVariant FindPrevious(const QString& condition, const QVariant& quoteId);
    qint64 CountMatching(const QString& condition);

private:
    QVariant Top(const QString& condition, const QVariantList& values, bool forward);
    QVariant Match(const QString& condition, const QVariant& quoteId, bool forward);

    Database& m_db;
    int m_lo;
    int m_hi;
};
