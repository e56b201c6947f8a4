#include "mailtransport/SmtpSendThread.h"

#include "mailtransport/SmtpProgress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <curl/curl.h>
#include <mutex>
#include <thread>

namespace {

// What the two threads share; it lives as long as either of them needs it.
struct Shared {
    std::mutex mutex;
    int percent = 0;
    QList<std::pair<QString, QString>> infos;
    bool done = false;
    SmtpResult result;
    std::atomic<bool> stop{false};
};

// The sending thread's side: records the progress and answers with the stop request.
class Relay : public SmtpProgress {
public:
    explicit Relay(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    void PercentDone(int percentDone, bool& abort) override {
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->percent = percentDone;
        }
        abort = m_shared->stop;
    }
    void ProgressInfo(const QString& name, const QString& value) override {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->infos.append({name, value});
    }

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace

SmtpResult SmtpSendThread::Run(std::unique_ptr<SmtpSender> sender, const MailMessage& message,
                               SmtpProgress* progress) {
    // The library's global set-up is not thread-safe: done here, before the thread starts.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto shared = std::make_shared<Shared>();
    auto relay = std::make_unique<Relay>(shared);
    sender->setProgress(relay.get());
    std::thread worker(
        [shared, sender = std::move(sender), relay = std::move(relay), message]() mutable {
            const SmtpResult result = sender->send(message);
            {
                const std::lock_guard lock(shared->mutex);
                shared->result = result;
                shared->done = true;
            }
            // Closes the connection, which may wait for the server's goodbye.
            sender.reset();
        });

    QEventLoop loop;
    QTimer poll;
    QElapsedTimer sinceStop;
    int shownPercent = 0;
    const auto pump = [&] {
        QList<std::pair<QString, QString>> infos;
        int percent = 0;
        bool done = false;
        {
            const std::lock_guard lock(shared->mutex);
            infos.swap(shared->infos);
            percent = shared->percent;
            done = shared->done;
        }
        if (progress) {
            for (const auto& [name, value] : infos)
                progress->ProgressInfo(name, value);
            // Also asked with an unchanged figure, so a stop is heard while nothing moves.
            bool abort = false;
            if (!shared->stop) {
                progress->PercentDone(std::max(shownPercent, percent), abort);
                shownPercent = std::max(shownPercent, percent);
            }
            if (abort && !shared->stop) {
                shared->stop = true;
                sinceStop.start();
            }
        }
        if (done || (shared->stop && sinceStop.elapsed() >= kStopGraceMs))
            loop.quit();
    };
    QObject::connect(&poll, &QTimer::timeout, &loop, pump);
    poll.start(50);
    pump();
    loop.exec();

    bool done = false;
    {
        const std::lock_guard lock(shared->mutex);
        done = shared->done;
    }
    // The thread owns all it uses; what is left of its work needs no one waiting for it.
    worker.detach();
    if (done) {
        const std::lock_guard lock(shared->mutex);
        if (progress && !shared->stop) {
            for (const auto& [name, value] : shared->infos)
                progress->ProgressInfo(name, value);
            bool ignored = false;
            if (shared->percent > shownPercent)
                progress->PercentDone(shared->percent, ignored);
        }
        return shared->result;
    }
    SmtpResult stopped;
    stopped.outcome = SmtpResult::Outcome::Failed;
    stopped.errorCode = CURLE_ABORTED_BY_CALLBACK;
    stopped.currentAction = QStringLiteral("send");
    stopped.errorLog = QStringLiteral("Stopped by the user. The connection is closed in the "
                                      "background.");
    return stopped;
}
