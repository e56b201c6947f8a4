/*
 * Tracks which quote database the session has open and turns that database's two change signals
 * into one saved() signal. follow() has to be called again to notice a switch of database.
 */
#include "shell/OpenDatabaseWatch.h"

#include "quote/QuoteChangeNotifier.h"
#include "ui/Session.h"

OpenDatabaseWatch::OpenDatabaseWatch(Session& session, QObject* parent)
    : QObject(parent), m_session(session) {}

bool OpenDatabaseWatch::follow() {
    if (m_session.TavrinDB == m_shown)
        return false;
    // Removes only this watch's connections to the old notifier, so the notifier's other listeners
    // keep theirs.
    if (m_notifier)
        disconnect(m_notifier, nullptr, this, nullptr);
    m_notifier = nullptr;
    m_shown = m_session.TavrinDB;
    if (m_shown) {
        m_notifier = &QuoteChangeNotifier::of(*m_shown);
        connect(m_notifier, &QuoteChangeNotifier::quoteChanged, this, &OpenDatabaseWatch::saved);
        connect(m_notifier, &QuoteChangeNotifier::recordsChanged, this, &OpenDatabaseWatch::saved);
    }
    return true;
}
