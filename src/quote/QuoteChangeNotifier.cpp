/*
 * Keeps one notifier per open connection in a process-wide map; the map owns each notifier, and
 * of() hands it out by reference.
 */
#include "quote/QuoteChangeNotifier.h"

#include "database/Connection.h"
#include "database/Database.h"

#include <map>
#include <memory>

namespace {

struct Entry {
    std::weak_ptr<Connection> connection;
    std::unique_ptr<QuoteChangeNotifier> notifier;
};

// By connection; an entry whose connection has gone is dropped at the next look-up.
std::map<const Connection*, Entry>& Registry() {
    static std::map<const Connection*, Entry> registry;
    return registry;
}

} // namespace

QuoteChangeNotifier& QuoteChangeNotifier::of(const Database& quotes) {
    auto& registry = Registry();
    for (auto it = registry.begin(); it != registry.end();) {
        // Expired entries are dropped before the look-up, because a new connection can be
        // allocated at a dead one's address and would otherwise get that one's notifier.
        if (it->second.connection.expired()) {
            it = registry.erase(it);
        } else {
            ++it;
        }
    }
    const std::shared_ptr<Connection> connection = quotes.connection();
    auto found = registry.find(connection.get());
    if (found == registry.end())
        found = registry
                    .emplace(connection.get(),
                             Entry{connection,
                                   std::unique_ptr<QuoteChangeNotifier>(new QuoteChangeNotifier)})
                    .first;
    // The reference stays valid until its connection is gone and a later of() call drops the
    // entry.
    return *found->second.notifier;
}
