#pragma once

#include <functional>
#include <memory>

class Database;

// The open databases an editor command works on, as the caller hands them over (null when one
// is not open).
struct QuoteEditorDatabases {
    std::function<std::shared_ptr<Database>()> Quotes;
    std::function<std::shared_ptr<Database>()> Config;
};
