#pragma once

#include "mailtransport/UrlOpener.h"

class ProcessRunner;

// Opens links with xdg-open, the link passed as one argument exactly as built.
class DesktopUrlOpener : public UrlOpener {
public:
    explicit DesktopUrlOpener(ProcessRunner& runner) : m_runner(runner) {}
    int openUrl(const QString& url) override;

private:
    ProcessRunner& m_runner;
};
