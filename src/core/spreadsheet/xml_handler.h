// Receives the events of one streamed XML part. Element and attribute names
// arrive without their namespace prefix ("x:c" arrives as "c"). A handler
// may stop the parse with fail(). Used on one thread.
#pragma once

#include <string>
#include <string_view>

namespace core {

class XmlHandler
{
public:
    virtual ~XmlHandler() = default;

    virtual void startElement(std::string_view name, const char **attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    virtual void characters(std::string_view) {}

    [[nodiscard]] bool failed() const { return !m_error.empty(); }
    [[nodiscard]] const std::string &error() const { return m_error; }
    void fail(std::string message) { if (m_error.empty()) m_error = std::move(message); }

    // The value of the attribute with this local name, or empty.
    [[nodiscard]] static std::string_view attribute(const char **attributes, std::string_view name);
    [[nodiscard]] static bool hasAttribute(const char **attributes, std::string_view name);
    [[nodiscard]] static std::string_view localName(const char *qualified);

protected:
    void clearError() { m_error.clear(); }

private:
    std::string m_error;
};

} // namespace core
