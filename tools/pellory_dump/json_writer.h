// Writes JSON to a stdio stream through a large buffer.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class JsonWriter
{
public:
    explicit JsonWriter(std::FILE *out) : m_out(out) { m_buffer.reserve(kFlushBytes + kFlushBytes / 4); }
    ~JsonWriter() { flush(); }
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    void raw(std::string_view text)
    {
        m_buffer += text;
        flushIfFull();
    }
    // A JSON string of the text, escaped where it must be.
    void string(std::string_view text);
    // A JSON string that `appendText(std::string &)` writes; it must need no escaping.
    template<typename AppendText>
    void plainString(AppendText &&appendText)
    {
        m_buffer += '"';
        appendText(m_buffer);
        m_buffer += '"';
        flushIfFull();
    }
    void flush();

private:
    static constexpr std::size_t kFlushBytes = std::size_t{4} << 20;

    void flushIfFull()
    {
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }

    std::FILE *m_out;
    std::string m_buffer;
};
