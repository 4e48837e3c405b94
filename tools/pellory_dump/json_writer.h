// Writes JSON to a stdio stream through a large buffer.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Appends the text as a JSON string, escaped where it must be.
void appendJsonString(std::string &out, std::string_view text);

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
    void string(std::string_view text)
    {
        appendJsonString(m_buffer, text);
        flushIfFull();
    }
    // Text formatted elsewhere, written after what is buffered.
    void write(std::string_view text);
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

