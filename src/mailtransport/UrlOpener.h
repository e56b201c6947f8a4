#pragma once

#include <QString>

// Opens a link with the desktop's handler for its scheme. Tests install one that records the
// link.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // 0 when the handler took the link, else the handler's error code (-1: no handler started).
    virtual int openUrl(const QString& url) = 0;
};
