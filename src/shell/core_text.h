#pragma once
// Passing texts between Qt strings and the core's UTF-8 views.
#include <QString>
#include <QStringList>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

[[nodiscard]] inline QString fromCore(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A list of texts as UTF-8 views that live as long as this object.
class Utf8List
{
public:
    explicit Utf8List(const QStringList &texts)
    {
        m_storage.reserve(size_t(texts.size()));
        for (const QString &text : texts)
            m_storage.push_back(text.toStdString());
        m_views.assign(m_storage.begin(), m_storage.end());
    }
    [[nodiscard]] std::span<const std::string_view> views() const { return m_views; }

private:
    std::vector<std::string> m_storage;
    std::vector<std::string_view> m_views;
};

} // namespace shell
