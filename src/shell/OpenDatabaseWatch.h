#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class Database;
class QuoteChangeNotifier;
struct Session;

// Follows the session's open quote database for a view of it (the job board, the dashboard): the
// database the view shows, and a signal whenever a quote or a record of it is saved.
class OpenDatabaseWatch : public QObject {
    Q_OBJECT
public:
    explicit OpenDatabaseWatch(Session& session, QObject* parent = nullptr);

    // Takes up the session's quote database (none when none is open) and listens to it; false
    // when it is the one shown already.
    bool follow();
    // The database shown; null before the first follow() and while none is open.
    Database* shown() const { return m_shown.get(); }

signals:
    // A quote was written, or a record the quotes show was saved, in the database shown.
    void saved();

private:
    Session& m_session;
    std::shared_ptr<Database> m_shown;
    QPointer<QuoteChangeNotifier> m_notifier;
};
