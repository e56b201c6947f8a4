#pragma once

#include "ui/Prompter.h"

#include <QString>
#include <functional>
#include <memory>

class Database;
class MailPassword;
class ProcessRunner;
class QWidget;
class UrlOpener;

// What the e-mail commands work with, handed over by the program when a command runs.
struct MailSession {
    std::shared_ptr<Database> QuoteDB;
    std::shared_ptr<Database> ConfigDB;
    QString QuoteDBName;
    QString ConfigDBName;
    // Where export files and the connection log are written.
    QString ProgramFolder;
    Prompter* prompter = nullptr; // null: the installed one
    // The e-mail password for this run of the program (owned by the caller, wiped at exit).
    MailPassword* Password = nullptr;
    // Opens the database browser on a tab as an address picker and gives the e-mail address of
    // the record the user left it on ("" when none); empty when there is no browser.
    std::function<QString(int tab, QWidget* parent)> PickEmailAddress;
    // The desktop helpers; null: the system's own.
    ProcessRunner* Runner = nullptr;
    UrlOpener* Opener = nullptr;
    // Certificates (PEM) trusted besides the system's store for the mail server.
    QString TrustedCaFile;

    Prompter& prompts() const { return prompter ? *prompter : Prompter::instance(); }
};
