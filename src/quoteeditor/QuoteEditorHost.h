#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class mdiQuoteEd;
struct Session;

// The quote editor as the rest of the program opens it. The editor frame exists once: this
// object opens it on the session, keeps it, and closes it when it goes itself; it is handed to
// every part that opens the editor or adds commands to it.
class QuoteEditorHost : public QObject {
    Q_OBJECT
public:
    using SetUp = std::function<void(mdiQuoteEd&)>;

    explicit QuoteEditorHost(Session& session, QObject* parent = nullptr);
    ~QuoteEditorHost() override;

    Session& session() const { return m_session; }

    // The open editor frame, null when there is none.
    mdiQuoteEd* Current() const;
    // Opens the editor frame maximised, or brings the open one forward; null when it failed to
    // load.
    mdiQuoteEd* Show();
    // Opens the quote in the editor, or brings its open window forward; null when the editor
    // failed to load.
    mdiQuoteEd* OpenQuote(qint32 quoteId);

    // Runs on every editor frame as it is created, in the order added (other parts attach their
    // commands to it). A step added again under its name replaces the earlier one.
    void AddSetUp(const QString& name, SetUp setUp);

    // A list of quotes by status; the quote chosen opens in the editor.
    void ViewQuoteList(const QString& Caption, int LoStatus, int HiStatus, const QString& InfoText,
                       const QString& InfoField);
    // The list of one status with its caption, info text and info field.
    void ViewQuoteList(int status);

private:
    Session& m_session;
    QPointer<mdiQuoteEd> m_frame;
    // Named, so a part attaching its commands twice replaces its own step.
    std::vector<std::pair<QString, SetUp>> m_setUps;
};
