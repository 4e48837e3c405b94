/*
 * Keeps one entry for each requested address and moves it from Pending to Ready or Failed.
 * request() adds the entry and starts the fetch, received() checks the finished reply and passes
 * its bytes to a worker for decoding, and settle() stores the outcome and then announces it. Every
 * path ends in settle(), so an entry does not go back to Unknown.
 */
#include "view/doc/text/network_pictures.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

NetworkPictures::NetworkPictures(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

NetworkPictures::State NetworkPictures::state(const QUrl &url) const
{
    const auto it = m_entries.constFind(url);
    return it == m_entries.constEnd() ? State::Unknown : it->state;
}

QImage NetworkPictures::image(const QUrl &url) const
{
    const auto it = m_entries.constFind(url);
    return it == m_entries.constEnd() ? QImage() : it->image;
}

void NetworkPictures::request(const QUrl &url)
{
    if (m_entries.contains(url))
        return;
    // Entered before the fetch starts, so a second request for the address returns above. A failed
    // entry stays too, and is not tried again.
    m_entries.insert(url, {State::Pending, {}});
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Queued, so that a caller hears of the failure only after request() has returned.
        QMetaObject::invokeMethod(this, [this, url] { settle(url, {}); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    // Stopped as soon as the announced or the received size passes the cap.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        // Without a length header this reads 0 and passes; the count of received bytes below then
        // sets the limit.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes)
            reply->abort();
    });
    // An aborted reply finishes as well, with an error, and so settles as Failed.
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { received(url, reply); });
}

void NetworkPictures::received(const QUrl &url, QNetworkReply *reply)
{
    reply->deleteLater();
    // Without an HTTP status this is 0, which the range check turns down.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The last bytes can come with the end of the reply, too late to abort it.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || reply->bytesAvailable() > kMaxBytes) {
        settle(url, {});
        return;
    }
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, url, watcher] {
        settle(url, watcher->result());
        watcher->deleteLater();
    });
    // The bytes are read here, on this thread, while the reply still exists; the worker sees only
    // its own copy.
    watcher->setFuture(QtConcurrent::run([bytes = reply->readAll()] { return QImage::fromData(bytes); }));
}

void NetworkPictures::settle(const QUrl &url, const QImage &image)
{
    // Stored before the signal, so that a slot asking for state() or image() finds the result.
    // Bytes that do not decode give a null image and count as Failed.
    m_entries.insert(url, {image.isNull() ? State::Failed : State::Ready, image});
    emit settled(url);
}
