#pragma once
// Pictures fetched from http and https addresses for the rich text bodies. Each address is
// fetched once and kept, as a picture or as a failure, for the life of this object. Replies
// are bounded in time and size and follow only redirects that are no less safe; bytes are
// decoded on a worker, so garbage costs the interface nothing. Interface thread.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class NetworkPictures : public QObject
{
    Q_OBJECT
public:
    enum class State { Unknown, Pending, Ready, Failed };

    static constexpr int kTransferTimeoutMs = 15'000;
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;

    explicit NetworkPictures(QObject *parent = nullptr);

    [[nodiscard]] State state(const QUrl &url) const;
    // A null image unless Ready.
    [[nodiscard]] QImage image(const QUrl &url) const;
    // Starts fetching an Unknown address; any other does nothing. An address that is not
    // http or https fails without a fetch. `settled` follows in every case, never within this call.
    void request(const QUrl &url);

signals:
    // The address is now Ready or Failed.
    void settled(const QUrl &url);

private:
    struct Entry {
        State state = State::Unknown;
        QImage image;
    };

    void received(const QUrl &url, QNetworkReply *reply);
    void settle(const QUrl &url, const QImage &image);

    QNetworkAccessManager *m_network;
    QHash<QUrl, Entry> m_entries;
};
